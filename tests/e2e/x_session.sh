# Sourced by the end-to-end scripts: a private X server (and, on request, a window manager),
# helpers that wait for a condition with a time limit, and a clean-up of what was started.
# Needs: work (a scratch folder) set by the caller.

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed" >&2
            exit 77
        fi
    done
}

# Runs "$@" until it succeeds, for at most $limit seconds (default 10); fails otherwise.
limit=10
wait_until() {
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Starts Xvfb on a free display and exports DISPLAY.
start_x() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_until test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$work/display")
    export QT_QPA_PLATFORM=xcb # whatever the test run chose for the unit tests
}

# Starts openbox with its default key bindings (Alt+F4 closes the active window).
start_openbox() {
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# The ids of the visible windows named $1 whose size is $2 (e.g. 413x286).
windows_sized() {
    local id WIDTH HEIGHT
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
        [[ "${WIDTH:-}x${HEIGHT:-}" == "$2" ]] && echo "$id"
    done
    return 0
}
# Succeeds when a visible game window of size $1 exists; sets `found` to its id.
game_window() {
    found=$(windows_sized '^Form1$' "$1" | head -n1)
    [[ -n $found ]]
}
# Succeeds while the X window $1 exists (mapped or not).
window_exists() {
    xwininfo -id "$1" >/dev/null 2>&1
}
# "x y" of the X window $1.
window_place() {
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
    echo "$X $Y"
}
click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}
