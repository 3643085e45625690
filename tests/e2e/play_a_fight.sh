#!/usr/bin/env bash
# Plays the real game under Xvfb with a PulseAudio null sink: picks an opponent in the list,
# chooses a weapon, presses СТАРТ, fires with Space, checks that the arena changed (its pictures
# sent over the X connection) and that sound reached the sink, then closes the game with its
# close picture and expects status 0.
# Usage: play_a_fight.sh path/to/dustmire [folder-for-screenshots]
set -euo pipefail

game=$(realpath "$1")
keep=${2:-}
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
require_tools Xvfb xdotool import compare pulseaudio parec pactl

# --- the opponent pack --------------------------------------------------------------------
pack=$work/pack
mkdir -p "$pack"
printf '"Чужой","alien1.txt"\r\nМонстр,monstr2.txt\r\n' | iconv -f UTF-8 -t CP1251 >"$pack/Vop_main.ini"
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =60\r\nFrames   =4\r\nHealth   =150\r\nPicture  =alien.bmp\r\n' >"$pack/alien1.txt"
cp "$pack/alien1.txt" "$pack/monstr2.txt"
convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' \
    -fill orange -draw 'rectangle 68,4 123,75' -fill red -draw 'rectangle 132,4 187,75' \
    -fill orange -draw 'rectangle 196,4 251,75' "BMP3:$pack/alien.bmp"

# A little-endian number of $2 bytes.
le() {
    local value=$1 bytes=$2 i
    for ((i = 0; i < bytes; i++)); do
        printf "\\x$(printf %02x $(((value >> (8 * i)) & 255)))"
    done
}
# A WAV file of $2 tenths of a second of noise, 16-bit mono at 22050 Hz.
make_wav() {
    local rate=22050 size=$((22050 * 2 * $2 / 10))
    {
        printf RIFF; le $((36 + size)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2
        le $rate 4; le $((rate * 2)) 4; le 2 2; le 16 2; printf data; le $size 4
        head -c "$size" /dev/urandom
    } >"$1"
}
make_wav "$pack/Pli4.wav" 8
make_wav "$pack/end.wav" 5

# --- the servers --------------------------------------------------------------------------
start_x
start_null_sink test_sink

parec -d test_sink.monitor --latency-msec=20 --format=s16le --rate=44100 --channels=2 \
    >"$work/sound.raw" 2>"$work/parec.log" &
parec_pid=$!
pids+=($parec_pid)

# --- the game -----------------------------------------------------------------------------
(cd "$pack" && exec "$game") >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)


read -r sx sy _ _ < <(window_at 413x286) || fail "no selection window: $(cat "$work/game.log")"
# The first row of the list (24, 56 in the window).
click_at $((sx + 60)) $((sy + 68))

read -r fx fy _ _ < <(window_at 725x541) || fail "no fight window after the choice"
sleep 0.3
arena="641x285+$((fx + 42))+$((fy + 60))"
import -window root -crop "$arena" "$work/before.png"

click_at $((fx + 48)) $((fy + 510))  # weapon 0
click_at $((fx + 632)) $((fy + 514)) # СТАРТ
sleep 1.5
xdotool key space
sleep 0.2
xdotool key space
sleep 0.6
import -window root -crop "$arena" "$work/after.png"

# The window's pictures go to the X server over the connection: the game maps none of the
# server's shared memory (whose reuse would wait on a round trip to the server at every tick).
if grep -E ' rw-s .*(/memfd:xorg|SYSV)' /proc/"$game_pid"/maps; then
    fail "the game paints through the X server's shared memory"
fi

changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
echo "arena pixels changed: $changed"
[[ ${changed%% *} =~ ^[0-9.e+]+$ ]] || fail "cannot compare screenshots: $changed"
awk -v n="${changed%% *}" 'BEGIN { exit !(n > 500) }' || fail "the arena did not change"

# The shot sound (and nothing else) has been played: the sink hears something loud, however
# long a busy machine takes to bring the samples through the server.
loudest() {
    od -An -v -td2 -w2 "$work/sound.raw" |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
heard() { (($(loudest) > 1000)); }
wait_until heard || true
kill "$parec_pid"
wait "$parec_pid" 2>/dev/null || true
echo "recorded $(stat -c %s "$work/sound.raw") bytes, loudest sample $(loudest)"
heard || fail "no sound reached the sink"

# The close picture ends the game at once with status 0.
click_at $((fx + 704)) $((fy + 20))
status=0
ended() { ! kill -0 "$game_pid" 2>/dev/null; }
wait_until ended || fail "the game did not end after the close picture"
wait "$game_pid" || status=$?
[[ $status -eq 0 ]] || fail "the game ended with status $status: $(cat "$work/game.log")"

if [[ -n $keep ]]; then
    mkdir -p "$keep"
    cp "$work/before.png" "$work/after.png" "$keep/"
fi
echo "played a fight: arena changed, sound heard, exit status 0"
