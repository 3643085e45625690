#!/usr/bin/env bash
# What the windows cost, measured on the real game under Xvfb:
#  1. start-up: from the start of the process to the first paint of the selection window,
#     against a bare Qt window of the same size (median of 10 starts each);
#  2. a running fight against an opponent that walks every 60 ms: the game's CPU time over
#     10 seconds, as a share of one core.
# Usage: bench/window_costs.sh [build-dir]   (needs Xvfb, xdotool and ImageMagick's convert)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
game=$build/bin/dustmire
bare=$build/bin/dustmire-bare-window
[[ -x $game && -x $bare ]] || { echo "build the targets dustmire and dustmire-bare-window first" >&2; exit 1; }

work=$(mktemp -d)
source scripts/x-session.sh

# An opponent pack: one opponent of 64 x 80 that walks every 60 ms, no sound files (the game is
# then silent apart from the system beep, which Xvfb ignores).
pack=$work/pack
mkdir -p "$pack"
printf 'Bench,bench.txt\r\n' >"$pack/Vop_main.ini"
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =60\r\nFrames   =4\r\nHealth   =150\r\nPicture  =sheet.bmp\r\n' >"$pack/bench.txt"
convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' \
    -fill orange -draw 'rectangle 68,4 123,75' "BMP3:$pack/sheet.bmp"

start_x

# Milliseconds from starting $1 until it flushes its first picture.
first_paint_ms() { first_paint "$1" "$pack" | cut -d" " -f1; }

for _ in 1 2; do first_paint_ms "$game" >/dev/null; first_paint_ms "$bare" >/dev/null; done # warm the caches
game_times=() bare_times=()
for _ in $(seq 10); do
    game_times+=("$(first_paint_ms "$game")")
    bare_times+=("$(first_paint_ms "$bare")")
done
game_start=$(printf '%s\n' "${game_times[@]}" | median)
bare_start=$(printf '%s\n' "${bare_times[@]}" | median)
echo "start-up to first paint, median of 10: game ${game_start} ms, bare Qt window ${bare_start} ms," \
    "ratio $(awk -v g="$game_start" -v b="$bare_start" 'BEGIN { printf "%.2f", g / b }')"
echo "  game: ${game_times[*]}"
echo "  bare: ${bare_times[*]}"

# A running fight: pick the opponent, choose a weapon, press СТАРТ, then measure.
(cd "$pack" && exec "$game") >/dev/null 2>&1 &
game_pid=$!
pids+=($game_pid)
read -r sx sy < <(window_at 413x286)
click_at $((sx + 60)) $((sy + 68))
read -r fx fy < <(window_at 725x541)
click_at $((fx + 48)) $((fy + 510))
click_at $((fx + 632)) $((fy + 514))
xdotool mousemove 5 5 # the pointer rests off the window
sleep 0.5

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=$(cpu_ticks "$game_pid")
sleep 10
after=$(cpu_ticks "$game_pid")
kill -0 "$game_pid" || { echo "the game ended during the fight" >&2; exit 1; }
awk -v t=$((after - before)) -v hz="$ticks" 'BEGIN {
    printf "running fight, 60 ms opponent: %.0f ms CPU in 10 s = %.2f %% of one core\n", t * 1000 / hz, t * 100 / hz / 10 }'
