# The Debian packages the game and its tests need (sourced by ./play and ./run-tests).
GAME_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins libqt6svg6 qt6-wayland
    qt6-svg-dev libwmf-dev libemf2svg-dev libseccomp-dev libpng-dev libdeflate-dev
    libsndfile1-dev libsdl2-dev
    libwebp-dev
    fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue
    pulseaudio
    scdoc
)
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth xdotool imagemagick pulseaudio-utils sox libxtst-dev
    appstream desktop-file-utils dpkg-dev file python3
    shared-mime-info libglib2.0-bin x11-utils openbox strace
    sway wayvnc grim jq libvncserver-dev lintian man-db
)
