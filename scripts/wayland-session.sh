# Sourced after x-session.sh by the tests that run the game on Wayland: a private sway
# (headless, software rendering, no input devices) in the scratch folder, wayvnc beside it for
# a virtual pointer and keyboard, driven through vnc-input, and helpers that read the
# compositor's tree. Everything lives in $work: the runtime folder, the sockets, the logs.
# Needs: work set by the caller, vnc_input (the path of the vnc-input program).

# sway refuses to run as root: as root the compositor and wayvnc run as nobody, in folders
# nobody owns; anyone else runs them as themselves.
as_user=()
if ((EUID == 0)); then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# Starts sway on a headless output of 1280x1024 with every window floating (placed as on a
# stacking desktop), then wayvnc, and connects vnc-input to it. Sets WAYLAND_DISPLAY (a path,
# so that clients need no runtime folder of the compositor's) and SWAYSOCK.
start_sway() {
    local run=$work/sway-run
    chmod 711 "$work" # nobody passes through to its own folders, and no further
    mkdir -p "$run" "$work/sway-home"
    chmod 700 "$run"
    cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 position 0 0
for_window [app_id=".*"] floating enable
default_border none
default_floating_border none
focus_follows_mouse no
xwayland disable
CONF
    chmod 644 "$work/sway.conf"
    ((EUID == 0)) && chown 65534:65534 "$run" "$work/sway-home"
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/sway-home" XDG_RUNTIME_DIR="$run" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    pids+=($!)
    wait_until test -S "$run/wayland-1" || fail "sway did not start: $(tail -5 "$work/sway.log")"
    export WAYLAND_DISPLAY=$run/wayland-1
    sway_ipc() { compgen -G "$run/sway-ipc.*.sock" >/dev/null; }
    wait_until sway_ipc || fail "sway opened no IPC socket"
    SWAYSOCK=$(compgen -G "$run/sway-ipc.*.sock" | head -n1)
    export SWAYSOCK

    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/sway-home" XDG_RUNTIME_DIR="$run" \
        WAYLAND_DISPLAY=wayland-1 wayvnc -u "$run/vnc.sock" >"$work/wayvnc.log" 2>&1 &
    pids+=($!)
    wait_until test -S "$run/vnc.sock" || fail "wayvnc did not start: $(cat "$work/wayvnc.log")"
    seat_has_pointer() { swaymsg -t get_inputs | grep -q '"type": "pointer"'; }
    wait_until seat_has_pointer || fail "wayvnc gave sway no pointer"

    coproc VNC { exec "$vnc_input" "$run/vnc.sock" 2>"$work/vnc-input.log"; }
    pids+=($VNC_PID)
}

# Sends one command to vnc-input ("move X Y", "press", "release", "key NAME") and waits until
# it has gone out.
vnc() {
    local reply
    echo "$*" >&"${VNC[1]}"
    read -r -t 10 reply <&"${VNC[0]}" || fail "vnc-input did not answer '$*': $(cat "$work/vnc-input.log")"
    [[ $reply == ok ]] || fail "vnc-input: '$*': $reply"
}
pointer_click() {
    vnc move "$1" "$2"
    sleep 0.1
    vnc press
    sleep 0.05
    vnc release
}
# Presses at ($1, $2), moves by ($3, $4) in ten steps and lets go.
pointer_drag() {
    local i
    vnc move "$1" "$2"
    sleep 0.1
    vnc press
    sleep 0.3 # the press reaches the game, which asks the compositor to move its window
    for i in $(seq 10); do
        vnc move $(($1 + $3 * i / 10)) $(($2 + $4 * i / 10))
        sleep 0.03
    done
    vnc release
}

# The compositor's windows, one a line: "app_id x y width height focused name", the top of the
# stacking order last.
sway_windows() {
    swaymsg -t get_tree | jq -r '.. | objects | select(has("app_id") and .app_id != null) |
        "\(.app_id) \(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height) \(.focused) \(.name)"'
}
# Succeeds when the compositor shows a window of size $1 (e.g. 413x286); sets `found` to its
# line of sway_windows.
sway_window() {
    found=$(sway_windows | awk -v size="$1" '$4 "x" $5 == size' | tail -n1)
    [[ -n $found ]]
}
