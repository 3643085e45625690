# Sourced by the end-to-end tests and the window benchmarks: a private X server (and, on
# request, a window manager or a PulseAudio null sink), helpers that wait for a condition with a
# time limit or find the game's windows, the few measures the benchmarks share, and a clean-up
# of what was started.
# Needs: work (a scratch folder, removed on exit) set by the caller.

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

# Runs "$@" until it succeeds, for at most $limit seconds (default 30); fails otherwise. The limit
# only ends a wait that will never succeed: a machine busy with other builds or a package install
# (whose triggers rebuild the font and desktop caches) may take many seconds to start a program.
limit=30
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
    # -noreset: an X server resets itself whenever its last client leaves, and a client that
    # connects meanwhile (a game started just after a short xdotool call) is turned away.
    # xvfb_screen: a larger screen for windows at a scale above 1 (e.g. 2400x1600x24).
    Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1280x1024x24}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_until test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$work/display")
    # The server has said its display; it must also take a client before the game is started.
    wait_until xdotool getdisplaygeometry >/dev/null 2>&1 ||
        fail "Xvfb on $DISPLAY takes no client: $(cat "$work/xvfb.log")"
    export QT_QPA_PLATFORM=xcb # whatever the test run chose for the unit tests
    unset PULSE_SERVER         # silent, unless start_null_sink gives it a server
}

# Starts a private PulseAudio server with a null sink named $1, its default, and points
# PULSE_SERVER at it.
start_null_sink() {
    export PULSE_RUNTIME_PATH=$work/pulse HOME=$work
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
        -L module-native-protocol-unix -L "module-null-sink sink_name=$1" >"$work/pulse.log" 2>&1 &
    pids+=($!)
    export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
    wait_until pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
    pactl set-default-sink "$1"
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

# Prints "x y" of the game's visible window of size $1 (e.g. 413x286) once it is there, waiting
# at most $limit seconds.
window_at() {
    local id geometry deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null); do
            # A window may go away between the search and this look (the selection window
            # unloads itself), so skip one that can no longer be read.
            geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
            eval "$geometry"
            [[ "${WIDTH}x${HEIGHT}" == "$1" ]] && { echo "$X $Y"; return 0; }
        done
        sleep 0.05
    done
    return 1
}

# Milliseconds since midnight now, and of an "HH:mm:ss.zzz" time of day.
now_ms() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }'; }
to_ms() { awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }' <<<"$1"; }
# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Starts program $1 in folder $2 and prints "<ms to its first paint> <peak KiB>", the peak read
# $3 ms after the start (default 0: at the paint). Qt's widget painting logs the moment it
# flushes the first picture of a window to the screen, however it sends it.
first_paint() {
    local log=$work/paint.log start line pid peak
    : >"$log"
    start=$(now_ms)
    (cd "$2" && QT_LOGGING_RULES='qt.widgets.painting=true' \
        QT_MESSAGE_PATTERN='%{time HH:mm:ss.zzz} %{message}' exec "$1") 2>"$log" &
    pid=$!
    line=
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        line=$(grep -m1 'Flushing top level' "$log" || true)
        [[ -n $line ]] && break
        sleep 0.005
    done
    [[ -n $line ]] || { kill "$pid"; echo "no paint from $1" >&2; return 1; }
    while awk -v a="$(now_ms)" -v b="$start" -v w="${3:-0}" 'BEGIN { exit !(a - b < w) }'; do
        sleep 0.05
    done
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$(to_ms "${line%% *}")" -v b="$start" -v p="$peak" 'BEGIN { printf "%.1f %d\n", a - b, p }'
}
