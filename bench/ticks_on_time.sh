#!/usr/bin/env bash
# Ticks on time: the real fight window under a private Xvfb, an opponent walking for 10 s at each
# of the speeds 25, 35, 60 and 120 ms, the game marking every tick (DUSTMIRE_TRACE). Reports the
# median and 95th percentile of the intervals, the ticks in 10 s against 10000 / speed, and the
# game's CPU time as a share of one core; then the same for the player's firing animation
# (100 ms, five ticks a shot, a shot every 0.6 s). The start label is clicked again every 4 s,
# which puts the opponent back at the right edge without touching the timer's rhythm.
# Each speed's CPU share is also given against its floor, measured in turn with the game:
# dustmire-tick-floor-window, the least a Qt program pays to move a figure of that size at that
# interval (its pictures sent to the X server over the connection, as the game sends them). The CPU time is counted from 1 s after the fight window opens. With another build (e.g. the previous main), each speed runs it too, alternating.
# SCALE=2 (or 1.5, ...) runs everything at that screen scale (QT_SCALE_FACTOR).
# Usage: [SCALE=s] bench/ticks_on_time.sh [build-dir] [seconds] [other-build-dir]
#        (needs Xvfb, xdotool, ImageMagick, python3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-10}
other=${3:+$(realpath "$3")}
game=$build/bin/dustmire
floor=$build/bin/dustmire-tick-floor-window
for program in "$game" "$floor" ${other:+"$other/bin/dustmire"}; do
    [[ -x $program ]] || { echo "build $program first" >&2; exit 1; }
done
scale=${SCALE:-1}
export QT_SCALE_FACTOR=$scale
# Window sizes and places in the screen's pixels.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
size() { echo "$(px "$1")x$(px "$2")"; }

work=$(mktemp -d)
source scripts/x-session.sh

xvfb_screen=2400x1600x24 start_x

# A pack of one 64 x 80 opponent walking at the given speed; no sound files.
make_pack() {
    local pack=$work/pack$1
    mkdir -p "$pack"
    printf 'Bench,bench.txt\r\n' >"$pack/Vop_main.ini"
    printf 'Width    =64\r\nHeight   =80\r\nSpeed    =%s\r\nFrames   =4\r\nHealth   =150\r\nPicture  =sheet.bmp\r\n' "$1" >"$pack/bench.txt"
    convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' \
        -fill orange -draw 'rectangle 68,4 123,75' "BMP3:$pack/sheet.bmp"
    echo "$pack"
}

# The process's time on a processor so far, in nanoseconds: the sum over its threads (the
# scheduler's own count, finer than the 10 ms clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }

# The floor's CPU share over $seconds at interval $1, in % of a core.
floor_share() {
    local pid before after
    "$floor" "$1" >/dev/null 2>&1 &
    pid=$!
    sleep 0.5
    before=$(cpu_ns "$pid")
    sleep "$seconds"
    after=$(cpu_ns "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v t=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.2f", t / 1e7 / s }'
}

# One run: $1 speed, $2 "alien" or "player", $3 the game, $4 its name, $5 the floor's share;
# prints the statistics line.
run() {
    local pack trace=$work/trace.$1.$2 pid sx sy fx fy before after t0
    pack=$(make_pack "$1")
    : >"$trace"
    (cd "$pack" && DUSTMIRE_TRACE=$trace exec "$3") >/dev/null 2>&1 &
    pid=$!
    read -r sx sy < <(window_at "$(size 413 286)")
    click_at $((sx + $(px 80))) $((sy + $(px 66)))
    read -r fx fy < <(window_at "$(size 725 541)")
    click_at $((fx + $(px 48))) $((fy + $(px 510))) # the first weapon
    # The window's one-time work (pictures for the scale painted on a worker) is over by now:
    # what follows is the cost of the ticks alone.
    sleep 1
    before=$(cpu_ns "$pid")
    t0=$(date +%s.%N)
    if [[ $2 == alien ]]; then
        click_at $((fx + $(px 632))) $((fy + $(px 514))) # СТАРТ
        xdotool mousemove 5 5
        local next=4
        while awk -v a="$(date +%s.%N)" -v b="$t0" -v s="$seconds" 'BEGIN { exit !(a - b < s + 0.3) }'; do
            if awk -v a="$(date +%s.%N)" -v b="$t0" -v n="$next" 'BEGIN { exit !(a - b >= n) }'; then
                xdotool mousemove $((fx + $(px 632))) $((fy + $(px 514))) click 1 mousemove 5 5
                next=$((next + 4))
            fi
            sleep 0.1
        done
    else
        click_at $((fx + $(px 300))) $((fy + $(px 200))) # focus on the arena
        xdotool mousemove 5 5
        while awk -v a="$(date +%s.%N)" -v b="$t0" -v s="$seconds" 'BEGIN { exit !(a - b < s) }'; do
            xdotool key space
            sleep 0.6
        done
    fi
    after=$(cpu_ns "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    python3 - "$trace" "$1" "$2" "$seconds" $((after - before)) 1000000000 "$4" "$5" <<'PY'
import statistics, sys
path, speed, who, seconds, cpu, hz = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
name, floor = sys.argv[7], float(sys.argv[8]) if sys.argv[8] else None
mark = "tmrAlien" if who == "alien" else "tmrMy"
times = [float(l.split()[0]) for l in open(path) if l.split()[1:] == [mark]]
if who == "player":
    speed = 100.0
    # Intervals inside each shot's five ticks; a new shot starts a new rhythm.
    gaps = [b - a for a, b in zip(times, times[1:]) if b - a < 150]
else:
    times = [t for t in times if t - times[0] <= seconds * 1000 + 0.5 * speed] if times else []
    gaps = [b - a for a, b in zip(times, times[1:])]
if len(gaps) < 5:
    print(f"{name:6} {who} {speed:.0f} ms: too few ticks ({len(times)})"); sys.exit(0)
gaps.sort()
median = statistics.median(gaps)
p95 = gaps[min(len(gaps) - 1, int(0.95 * len(gaps)))]
worst = gaps[-1]
share = cpu * 100.0 / hz / seconds  # cpu in ns, hz 1e9
line = f"{name:6} {who:6} {speed:4.0f} ms: median {median:7.2f} ms (|d| {abs(median - speed):.2f}, goal 0.5; " \
       f"{median / speed:.3f} x the interval), p95 {p95:7.2f} (+{p95 - speed:.2f}, goal 2), worst {worst:7.2f}, " \
       f"CPU {share:.2f} % of a core (goal 2)"
if floor:
    line += f", {share / floor:.2f} x the floor's {floor:.2f} %"
if who == "alien":
    in_window = sum(1 for t in times if t - times[0] < seconds * 1000)
    line += f", ticks in {seconds:.0f} s {in_window} (expected {seconds * 1000 / speed:.0f} +- 1)"
print(line)
PY
}

echo "scale $scale; load before: $(cat /proc/loadavg)"
# SPEEDS="25" ROUNDS=3: only those speeds, each measured that many times in turn.
for speed in ${SPEEDS:-25 35 60 120}; do
    for _ in $(seq "${ROUNDS:-1}"); do
        share=$(floor_share "$speed")
        run "$speed" alien "$game" this "$share"
        [[ -z $other ]] || run "$speed" alien "$other/bin/dustmire" other "$share"
    done
done
run 100 player "$game" this ""
[[ -z $other ]] || run 100 player "$other/bin/dustmire" other ""
echo "load after: $(cat /proc/loadavg)"
