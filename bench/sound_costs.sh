#!/usr/bin/env bash
# What sound costs, measured on the real game under Xvfb with a PulseAudio null sink:
#  1. key to sound: from Space sent to the fight window to the first sample of the shot's sound
#     at the sink, SHOTS times (first shot included), against a floor: the same sink fed by the
#     measuring program's own low-latency stream, alternated with the shots;
#  2. start-up of the selection window (process start to first paint) and its peak memory, for
#     this game and, when given, another build of it (before/after), against a bare Qt window;
#     alternated, medians of 10.
# Usage: bench/sound_costs.sh [build-dir] [other-game-binary]   (SHOTS=20 by default)
# SHOTS=0 leaves out the key-to-sound part.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
other=${2:+$(realpath "$2")}
game=$build/bin/dustmire
bare=$build/bin/dustmire-bare-window
meter=$build/bin/dustmire-key-to-sound
shots=${SHOTS:-20}
for f in "$game" "$bare" "$meter"; do
    [[ -x $f ]] || { echo "build $(basename "$f") first" >&2; exit 1; }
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
echo "load before: $(cat /proc/loadavg)"

pack=$work/pack
mkdir -p "$pack"
printf 'Bench,bench.txt\r\n' >"$pack/Vop_main.ini"
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =60\r\nFrames   =4\r\nHealth   =150\r\nPicture  =sheet.bmp\r\n' >"$pack/bench.txt"
convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' "BMP3:$pack/sheet.bmp"
# The shot: 80 ms of a loud tone, IMA ADPCM as packs of the time stored it (SHOT_ENCODING gives
# sox other options, e.g. "-e signed-integer -b 16" for a build that plays only PCM).
read -r -a encoding <<<"${SHOT_ENCODING:--e ima-adpcm}"
sox -n -r 22050 -c 1 "${encoding[@]}" "$pack/Pli4.wav" synth 0.08 sine 700 vol 0.6

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb

export PULSE_RUNTIME_PATH=$work/pulse HOME=$work
mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
    -L module-native-protocol-unix -L "module-null-sink sink_name=bench_sink" >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
# A silent stream keeps the sink running from the start, as a desktop's sink with other sounds;
# an idle null sink first sleeps for its longest latency.
pacat --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 </dev/zero &
pids+=($!)

window_at() {
    local id geometry
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null); do
            geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
            eval "$geometry"
            [[ "${WIDTH}x${HEIGHT}" == "$1" ]] && { echo "$X $Y"; return 0; }
        done
        sleep 0.05
    done
    return 1
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; }

# --- 1. key to sound ----------------------------------------------------------------------
key_to_sound() {
    echo "key to sound, $1:"
    (cd "$pack" && exec "$1") >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    read -r sx sy < <(window_at 413x286)
    click $((sx + 60)) $((sy + 68))
    read -r fx fy < <(window_at 725x541)
    click $((fx + 48)) $((fy + 510)) # a weapon; the opponent stays put, every Space is a miss
    # Without a window manager the keyboard follows the pointer: it rests on the fight window.
    xdotool mousemove $((fx + 300)) $((fy + 20))
    sleep 1
    "$meter" bench_sink "$shots" || true
    echo "load: $(cat /proc/loadavg)"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
}
if ((shots > 0)); then
    key_to_sound "$game"
    [[ -n $other ]] && key_to_sound "$other"
fi

# --- 2. start-up and peak memory of the selection window ----------------------------------
unset PULSE_SERVER
now_ms() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }'; }
to_ms() { awk -F: '{ printf "%.3f\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }' <<<"$1"; }
# "milliseconds-to-first-paint peak-kilobytes" of $1; the peak is read 300 ms after the paint.
start_and_peak() {
    local log=$work/paint.log start line pid peak
    : >"$log"
    start=$(now_ms)
    (cd "$pack" && QT_LOGGING_RULES='qt.qpa.xcb.debug=true' \
        QT_MESSAGE_PATTERN='%{time HH:mm:ss.zzz} %{message}' exec "$1") 2>"$log" &
    pid=$!
    for _ in $(seq 1000); do
        line=$(grep -m1 'creating shared memory' "$log" || true)
        [[ -n $line ]] && break
        sleep 0.01
    done
    sleep 0.3
    peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n $line ]] || { echo "no paint from $1" >&2; exit 1; }
    awk -v a="$(to_ms "${line%% *}")" -v b="$start" -v p="$peak" 'BEGIN { printf "%.1f %d\n", a - b, p }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
programs=("$game" "$bare")
[[ -n $other ]] && programs+=("$other")
for p in "${programs[@]}"; do start_and_peak "$p" >/dev/null; done # warm the caches
declare -A times peaks
for _ in $(seq 10); do
    for p in "${programs[@]}"; do
        read -r t k < <(start_and_peak "$p")
        times[$p]+="$t "
        peaks[$p]+="$k "
    done
done
floor_t=$(tr ' ' '\n' <<<"${times[$bare]}" | grep . | median)
for p in "${programs[@]}"; do
    t=$(tr ' ' '\n' <<<"${times[$p]}" | grep . | median)
    k=$(tr ' ' '\n' <<<"${peaks[$p]}" | grep . | median)
    name=$p
    [[ $p == "$game" ]] && name="this game"
    [[ $p == "$bare" ]] && name="bare Qt window"
    echo "selection window, $name: first paint ${t} ms (x$(awk -v a="$t" -v b="$floor_t" 'BEGIN { printf "%.2f", a / b }') the bare window), peak ${k} kB (medians of 10)"
done
echo "load after: $(cat /proc/loadavg)"
