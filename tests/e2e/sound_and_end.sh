#!/usr/bin/env bash
# The sound module and the end of the game, on the real game under Xvfb with a PulseAudio null
# sink:
#  1. while the selection window shows, no audio library is in the process (/proc/PID/maps);
#  2. once the fight window has loaded, the sound module and its libraries are;
#  3. "End" in the death message hides every window at once, end.wav is heard, and the game
#     exits within the sound's length + 250 ms;
#  4. without end.wav, "End" exits at once.
# Usage: sound_and_end.sh path/to/dustmire
set -euo pipefail

game=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
require_tools Xvfb xdotool convert pulseaudio parec pactl sox
epoch_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- a pack whose opponent reaches the player within a second or two ----------------------
pack=$work/pack
mkdir -p "$pack"
printf 'Fast,fast.txt\r\n' >"$pack/Vop_main.ini"
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =10\r\nFrames   =4\r\nHealth   =150\r\nPicture  =alien.bmp\r\n' >"$pack/fast.txt"
convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' "BMP3:$pack/alien.bmp"
sox -n -r 22050 -c 1 -e ima-adpcm "$pack/Pli4.wav" synth 0.2 sine 660 vol 0.5
end_ms=1000
sox -n -r 22050 -c 1 -e ms-adpcm "$pack/end.wav" synth $((end_ms / 1000)) sine 440 vol 0.5

# --- the servers --------------------------------------------------------------------------
start_x
start_null_sink test_sink
# A silent stream keeps the null sink running at a short latency, as a desktop's sink with
# other sounds would; an idle null sink first sleeps for its longest latency.
pacat --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 </dev/zero &
pids+=($!)

visible_windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
audio_libraries() { grep -o -E 'lib(Qt6Multimedia|pulse|sndfile|SDL2|dustmire-sound)[^/ ]*' "/proc/$1/maps" | sort -u; }

# Plays up to the death message and returns "x y" of its button in $message_button.
start_game_to_death() {
    (cd "$pack" && exec "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    read -r sx sy < <(window_at 413x286) || fail "no selection window: $(cat "$work/game.log")"
}
fight_to_death() {
    click_at $((sx + 60)) $((sy + 68))
    read -r fx fy < <(window_at 725x541) || fail "no fight window after the choice"
    click_at $((fx + 48)) $((fy + 510))  # weapon 0
    click_at $((fx + 632)) $((fy + 514)) # СТАРТ
    read -r mx my < <(window_at 274x366) || fail "no death message"
}
# Clicks at $1 $2 and prints the milliseconds until the game has exited (at most 30 s); with
# "look" as $3, notes in $work/hidden_before_exit whether all its windows were hidden while it
# still ran.
click_and_time() {
    local start hidden=no
    xdotool mousemove "$1" "$2"
    start=$(epoch_ms)
    xdotool click 1
    while kill -0 "$game_pid" 2>/dev/null && (($(epoch_ms) - start < 30000)); do
        if [[ ${3:-} == look && $hidden == no ]] && (($(visible_windows) == 0)) &&
            kill -0 "$game_pid" 2>/dev/null; then
            hidden=yes
        fi
        sleep 0.005
    done
    echo "$hidden" >"$work/hidden_before_exit"
    echo $(($(epoch_ms) - start))
}
# Clicks "End" in the death message and times the end as above.
end_and_time() { click_and_time $((mx + 138)) $((my + 334)) "${1:-}"; }
# The floor of every end: the game started afresh and ended at once by its close picture, with
# nothing to wait for, timed the same way on the machine as busy as it is now.
end_floor() {
    start_game_to_death
    click_and_time $((sx + 386)) $((sy + 22))
    check_ended
}
# The game has ended, with status 0.
check_ended() {
    local status=0
    kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 30 s after End"
    wait "$game_pid" || status=$?
    [[ $status -eq 0 ]] || fail "the game ended with status $status: $(cat "$work/game.log")"
}

# --- 1 and 2: the audio libraries come with the fight -------------------------------------
start_game_to_death
sleep 0.3
found=$(audio_libraries "$game_pid" || true)
[[ -z $found ]] || fail "the selection window's process holds $(echo $found)"
echo "selection window: no audio library in the process"

parec -d test_sink.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 \
    >"$work/end.raw" 2>"$work/parec.log" &
parec_pid=$!
pids+=($parec_pid)
fight_to_death
# The module loads on its own thread while the fight window opens.
module_loaded() {
    found=$(audio_libraries "$game_pid" || true)
    grep -q dustmire-sound <<<"$found" && grep -q sndfile <<<"$found" && grep -q SDL2 <<<"$found"
}
wait_until module_loaded || fail "the fight window's process lacks the sound module: $(echo $found)"
echo "fight window: $(echo $found)"

# --- 3: End with end.wav ------------------------------------------------------------------
elapsed=$(end_and_time look)
check_ended
[[ $(cat "$work/hidden_before_exit") == yes ]] || fail "the windows showed until the game exited"
kill "$parec_pid"
wait "$parec_pid" 2>/dev/null || true
floor=$(end_floor)
allowed=$((floor + end_ms + 250))
echo "End with a ${end_ms} ms end.wav: the game exited after ${elapsed} ms" \
    "(allowed ${allowed} ms: an end at once took ${floor} ms)"
((elapsed <= allowed)) || fail "the game lingered ${elapsed} ms after End"
((elapsed >= end_ms - 150)) || fail "the game ended after ${elapsed} ms, before its sound"
# end.wav was heard: about its length of loud samples after the shots' silence.
heard_ms=$(od -An -v -td2 -w2 "$work/end.raw" |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > 3000) n++ } END { printf "%d", n * 1000 / 44100 }')
echo "loud sound recorded: ${heard_ms} ms"
((heard_ms > end_ms / 2)) || fail "end.wav was not heard"

# --- 4: End without end.wav ---------------------------------------------------------------
rm "$pack/end.wav"
start_game_to_death
fight_to_death
elapsed=$(end_and_time)
check_ended
floor=$(end_floor)
echo "End without end.wav: the game exited after ${elapsed} ms (an end at once took ${floor} ms)"
((elapsed <= floor + 250)) || fail "the game took ${elapsed} ms to end in silence"
echo "the sound module comes with the fight; End ends on time"
