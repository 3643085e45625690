#!/usr/bin/env bash
# From the click on a list row to the fight window's first paint, on the real game under a
# private Xvfb with the bundled pack's 120 x 110 PNG opponent (the mutant, third row): median of
# 10 starts, for a pointer that rests 300 ms on the row before the click (as a player's does;
# the game reads the opponent ahead meanwhile) and for one that arrives with the click. Then,
# with the pointer arriving, every bundled sheet in turn (the zubastik's and the alien's bitmaps,
# the mutant's 480 x 3300 PNG), alternated, and the heaviest sheet's median (the mutant's) as a
# ratio to the fastest sheet's (goal: at most 1.3), with the spread of the three (slowest over
# fastest). The game marks the times itself (DUSTMIRE_TRACE): the press as
# the X server stamped it, and the turn of the event loop after the fight window's first paint
# and flush.
# Usage: bench/fight_window_at_once.sh [build-dir] [starts]   (needs Xvfb and xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
starts=${2:-10}
game=$build/bin/dustmire
[[ -x $game ]] || { echo "build the target dustmire first" >&2; exit 1; }

work=$(mktemp -d)
source scripts/x-session.sh
start_x
mkdir "$work/away" # no catalogue here: the game plays its bundled pack

# One start: wait for the selection window, click the mutant's row (or row $2), wait for the
# fight window's paint; prints "<from the X press> <from the press reaching the list>" in
# milliseconds. $1 is how long the pointer rests on the row before the click, in seconds (0: it
# arrives with it).
one_start() {
    local trace=$work/trace pid id geometry x y
    : >"$trace"
    (cd "$work/away" && DUSTMIRE_TRACE=$trace exec "$game") >"$work/game.log" 2>&1 &
    pid=$!
    id=
    for _ in $(seq 1000); do
        id=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1 || true)
        [[ -n $id ]] && break
        kill -0 "$pid" 2>/dev/null || break # the game has ended: no window will come
        sleep 0.02
    done
    [[ -n $id ]] || { echo "no selection window: $(cat "$work/game.log")" >&2; kill "$pid" 2>/dev/null; return 1; }
    sleep 0.3 # let it settle, as a player looks before clicking
    eval "$(xdotool getwindowgeometry --shell "$id")"
    x=$((X + 80)) y=$((Y + 56 + 48))
    [[ -n ${2:-} ]] && y=$((Y + 56 + 9 + 18 * $2)) # inside row $2 (rows are 17 to 20 pixels high)
    if [[ $1 == 0 ]]; then
        xdotool mousemove "$x" "$y" click 1
    else
        xdotool mousemove "$x" "$y"
        sleep "$1"
        xdotool click 1
    fi
    # The times come from the game's own marks, so the wait need not be prompt: a slow poll keeps
    # this script's processes off the two cores while the game works.
    for _ in $(seq 100); do
        sleep 0.2
        grep -q ' fight-painted$' "$trace" && break
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n ${TRACE_STEPS:-} ]] && awk '!t { t = $1 } { printf "%8.1f %s\n", $1 - t, $2 }' "$trace" >&2
    awk '$2 == "click" && !c { c = $1 } $2 == "click-handled" && !h { h = $1 }
         $2 == "fight-painted" && !p { p = $1 }
         END { if (!p || !h) exit 1; printf "%.1f %.1f\n", (c > h - 1000 && c <= h) ? p - c : p - h, p - h }' "$trace" ||
        { echo "no fight window paint" >&2; return 1; }
}

one_start 0.3 >/dev/null # warm the caches
for rest in 0.3 0; do
    from_press=() from_handled=()
    for _ in $(seq "$starts"); do
        read -r a b < <(one_start "$rest")
        from_press+=("$a") from_handled+=("$b")
    done
    echo "pointer resting ${rest} s: click on the mutant's row to the fight window's first paint," \
        "median of $starts: $(printf '%s\n' "${from_press[@]}" | median) ms from the X server's press" \
        "($(printf '%s\n' "${from_handled[@]}" | median) ms from the press reaching the list); goal under 40 ms"
    echo "  from the press: ${from_press[*]}"
    echo "  load: $(cat /proc/loadavg)"
done

# Every bundled sheet with the pointer arriving with the click, the rows alternated.
names=(zubastik alien mutant)
declare -A sheet_times
for _ in $(seq "$starts"); do
    for row in 0 1 2; do
        read -r a _ < <(one_start 0 "$row")
        sheet_times[$row]+="$a "
    done
done
fastest= slowest=
medians=()
for row in 0 1 2; do
    m=$(printf '%s\n' ${sheet_times[$row]} | median)
    medians[$row]=$m
    echo "pointer arriving, ${names[$row]}'s sheet: median of $starts: $m ms (${sheet_times[$row]% })"
    fastest=$(awk -v a="${fastest:-$m}" -v b="$m" 'BEGIN { print (b < a) ? b : a }')
    slowest=$(awk -v a="${slowest:-$m}" -v b="$m" 'BEGIN { print (b > a) ? b : a }')
done
# The goal's ratio: the heaviest sheet (the mutant's PNG) against whichever sheet was fastest.
# The spread of the three, slowest over fastest, shows what the noise alone does: the two bitmaps
# cost about the same.
echo "heaviest sheet (the mutant's) / fastest: $(awk -v h="${medians[2]}" -v l="$fastest" 'BEGIN { printf "%.2f", h / l }') (goal at most 1.3)"
echo "slowest sheet / fastest: $(awk -v h="$slowest" -v l="$fastest" 'BEGIN { printf "%.2f", h / l }')"
echo "  load: $(cat /proc/loadavg)"
