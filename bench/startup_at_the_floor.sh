#!/usr/bin/env bash
# Start-up at the floor: the game started in its bundled pack against the floor window (the
# selection window's size, frame, title label and list in the same fonts, nothing else).
# Medians of 10 alternating starts on a private
# Xvfb: the time from the start of the process to its window's first paint (Qt logs the moment
# it flushes the window's first picture), and the peak memory (VmHWM) over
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
source scripts/x-session.sh

start_x
mkdir "$work/away" # no catalogue here: the game plays its bundled pack
xdotool mousemove 0 0 # off every window: a pointer resting on a row would read its opponent ahead

# One start of $1: prints "<ms to the first paint> <peak KiB over the first 2 s>".
one_start() { first_paint "$1" "$work/away" 2000; }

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
