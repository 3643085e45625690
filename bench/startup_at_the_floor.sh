#!/usr/bin/env bash
# Start-up at the floor: the game started in its bundled pack against the floor window (the
# selection window's size, frame, title label and list in the same fonts, nothing else).
# Medians of 10 alternating starts on a private
# Xvfb: the time from the start of the process to its window's first paint (Qt's platform
# plugin logs the moment it makes the window's first buffer), and the peak memory (VmHWM) over
# the first 2 s. Goals: game within 1.15 x the floor's time and 1.10 x its memory.
# Usage: bench/startup_at_the_floor.sh [build-dir] [starts]   (needs Xvfb and xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
starts=${2:-10}
programs=("$build/bin/dustmire" "$build/bin/dustmire-floor-window")
for program in "${programs[@]}"; do
    [[ -x $program ]] || { echo "build $(basename "$program") first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/display")
unset PULSE_SERVER
export QT_QPA_PLATFORM=xcb
mkdir "$work/away" # no catalogue here: the game plays its bundled pack
xdotool mousemove 0 0 # off every window: a pointer resting on a row would read its opponent ahead

now_ms() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }'; }
to_ms() { awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }' <<<"$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of $1: prints "<ms to the first paint> <peak KiB over the first 2 s>".
one_start() {
    local log=$work/paint.log start line pid paint_ms peak
    : >"$log"
    start=$(now_ms)
    (cd "$work/away" && QT_LOGGING_RULES='qt.qpa.xcb.debug=true' \
        QT_MESSAGE_PATTERN='%{time HH:mm:ss.zzz} %{message}' exec "$1") 2>"$log" &
    pid=$!
    line=
    for _ in $(seq 1000); do
        line=$(grep -m1 'creating shared memory' "$log" || true)
        [[ -n $line ]] && break
        sleep 0.005
    done
    [[ -n $line ]] || { kill "$pid"; echo "no paint from $1" >&2; return 1; }
    paint_ms=$(awk -v a="$(to_ms "${line%% *}")" -v b="$start" 'BEGIN { printf "%.1f\n", a - b }')
    while awk -v a="$(now_ms)" -v b="$start" 'BEGIN { exit !(a - b < 2000) }'; do sleep 0.05; done
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$paint_ms $peak"
}

for program in "${programs[@]}"; do one_start "$program" >/dev/null; done # warm the caches
declare -A times peaks
for _ in $(seq "$starts"); do
    for program in "${programs[@]}"; do
        read -r t m < <(one_start "$program")
        times[$program]+="$t "
        peaks[$program]+="$m "
    done
done
med_t() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
med_m() { tr ' ' '\n' <<<"${peaks[$1]}" | grep . | median; }
game=${programs[0]} floor=${programs[1]}
for program in "${programs[@]}"; do
    echo "$(basename "$program"): first paint median $(med_t "$program") ms, peak memory median $(med_m "$program") KiB"
    echo "  times: ${times[$program]}"
done
awk -v gt="$(med_t "$game")" -v ft="$(med_t "$floor")" \
    -v gm="$(med_m "$game")" -v fm="$(med_m "$floor")" 'BEGIN {
    printf "game / floor: time %.2f (goal 1.15), memory %.2f (goal 1.10)\n", gt / ft, gm / fm }'
echo "load: $(cat /proc/loadavg)"
