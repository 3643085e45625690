#!/usr/bin/env bash
# The memory promise, measured on the real game under Xvfb with a PulseAudio null sink: a sheet
# at the picture budget (4096 x 4096), Pli4.wav and end.wav each 60 s just under the decoded cap
# (mono at 262144 Hz, 31.5 MB decoded, 10.6 MB kept in the stream's format) and a catalogue of
# 100 names at the field limit. The game is played to the death message, shoots (Pli4.wav
# plays), and "End" plays end.wav; its peak resident memory (VmHWM) is read while end.wav plays.
# Prints the peak of each of RUNS runs (default 3) and their median, with the load. SECONDS
# (default 60) sets the sounds' length: 0.1 gives the floor of the same game and pack with
# sounds that cost nothing.
# Usage: bench/sounds_at_the_cap.sh path/to/dustmire [RUNS] [SECONDS]
set -euo pipefail

game=$(realpath "$1")
runs=${2:-3}
seconds=${3:-60}
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/x-session.sh"
require_tools Xvfb xdotool convert pulseaudio pactl sox python3

pack=$work/pack
mkdir -p "$pack"
# The first name is the opponent; 99 more of 64 000 bytes fill the list to its limit.
python3 - "$pack" <<'PY'
import sys
with open(sys.argv[1] + "/Vop_main.ini", "wb") as f:
    f.write(b"Fast,fast.txt\r\n")
    for i in range(99):
        f.write(b"N" * 64000 + str(i).encode() + b",fast.txt\r\n")
PY
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =10\r\nFrames   =4\r\nHealth   =150\r\nPicture  =alien.png\r\n' >"$pack/fast.txt"
convert -size 4096x4096 xc:black -fill red -draw 'rectangle 4,4 59,75' "PNG24:$pack/alien.png"
sox -n -r 262144 -c 1 -b 16 -e signed-integer "$pack/Pli4.wav" synth "$seconds" sine 660 vol 0.5
sox -n -r 262144 -c 1 -b 16 -e signed-integer "$pack/end.wav" synth "$seconds" sine 440 vol 0.5

start_x
start_null_sink test_sink

peaks=()
for run in $(seq "$runs"); do
    (cd "$pack" && exec "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    read -r sx sy < <(window_at 413x286) || fail "no selection window: $(cat "$work/game.log")"
    click_at $((sx + 60)) $((sy + 68))
    read -r fx fy < <(window_at 725x541) || fail "no fight window after the choice: $(cat "$work/game.log")"
    click_at $((fx + 48)) $((fy + 510))  # weapon 0
    click_at $((fx + 632)) $((fy + 514)) # СТАРТ
    sleep 0.3
    xdotool key space # a shot: Pli4.wav
    read -r mx my < <(window_at 274x366) || fail "no death message: $(cat "$work/game.log")"
    click_at $((mx + 138)) $((my + 334)) # End: end.wav
    # The peak so far, read until end.wav has been decoded and plays for a while (or the game
    # has ended after a short one).
    peak=0
    for _ in $(seq 40); do
        now=$(awk '/VmHWM/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null || true)
        [[ -n $now ]] || break
        peak=$now
        sleep 0.05
    done
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    echo "run $run: peak ${peak} KB, load $(cut -d' ' -f1-3 /proc/loadavg)"
    peaks+=("$peak")
done
median=$(printf '%s\n' "${peaks[@]}" | median)
echo "median peak: $((median / 1024)) MB (promise: under 200 MB)"
