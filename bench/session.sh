# Sourced by the window benchmarks: a scratch folder, a private X server and PulseAudio null
# sink, the clean-up of what was started, and the few measures they share.
# After sourcing: $work is a fresh scratch folder, removed on exit with every process in pids.

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a free display and exports DISPLAY; the game then runs on X, silent.
start_x() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
    export DISPLAY=:$(head -n1 "$work/display")
    unset PULSE_SERVER
    export QT_QPA_PLATFORM=xcb
}

# Starts a private PulseAudio server with a null sink named $1 and points PULSE_SERVER at it.
start_null_sink() {
    export PULSE_RUNTIME_PATH=$work/pulse HOME=$work
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
        -L module-native-protocol-unix -L "module-null-sink sink_name=$1" >"$work/pulse.log" 2>&1 &
    pids+=($!)
    export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
}

# Milliseconds since midnight now, and of an "HH:mm:ss.zzz" time of day.
now_ms() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }'; }
to_ms() { awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }' <<<"$1"; }
# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Starts program $1 in folder $2 and prints "<ms to its first paint> <peak KiB>", the peak read
# $3 ms after the start (default 0: at the paint). Qt's platform plugin logs the moment it makes
# the buffer of the first paint.
first_paint() {
    local log=$work/paint.log start line pid peak
    : >"$log"
    start=$(now_ms)
    (cd "$2" && QT_LOGGING_RULES='qt.qpa.xcb.debug=true' \
        QT_MESSAGE_PATTERN='%{time HH:mm:ss.zzz} %{message}' exec "$1") 2>"$log" &
    pid=$!
    line=
    for _ in $(seq 1000); do
        line=$(grep -m1 'creating shared memory' "$log" || true)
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

# Prints "x y" of the game's visible window of size $1 (e.g. 413x286) once it is there; waits
# at most $2 tries of 50 ms (default 200).
window_at() {
    local id geometry
    for _ in $(seq "${2:-200}"); do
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
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; }
