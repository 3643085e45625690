#!/usr/bin/env bash
# Installs the .deb into a fresh Debian 12 chroot and starts the game from its desktop entry
# under Xvfb; leaves a screenshot of the selection window and of the fight in OUT_DIR.
# Usage (as root): packaging/check-deb.sh build/dustmire_1.0.0_amd64.deb CHROOT_DIR OUT_DIR
set -euo pipefail
deb=$(realpath "$1") root=$2 out=$(realpath -m "$3")
mkdir -p "$out"
if [[ ! -x "$root/usr/bin/apt-get" ]]; then
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$root/etc/"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/.X11-unix"
cp "$deb" "$root/tmp/dustmire.deb"
chroot "$root" bash -c 'export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --reinstall /tmp/dustmire.deb >/dev/null'
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.dustmire.Dustmire.desktop")
chroot "$root" /usr/games/dustmire-check --version
chroot "$root" /usr/games/dustmire-check /usr/share/dustmire

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; umount "$root/tmp/.X11-unix" 2>/dev/null || true' EXIT
sleep 1
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" env -i DISPLAY="$display" HOME=/root PATH=/usr/games:/usr/bin:/bin \
    bash -c "cd /root && exec $exec_line" &
game=$!
export DISPLAY=$display
for _ in $(seq 50); do
    window=$(xdotool search --name '^Form1$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.2
done
[[ -n "$window" ]] || { echo "the game did not open a window" >&2; exit 1; }
sleep 0.5
import -window root "$out/selection.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 60)) $((Y + 66)) click 1 # the first opponent in the list
sleep 1.5
import -window root "$out/fight.png"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
echo "installed and started; screenshots in $out"
