#!/usr/bin/env bash
# Plays the real game on a real Wayland compositor as a player would: sway (headless) started
# here, input only through the seat (wayvnc's virtual pointer and keyboard), windows placed and
# moved only by the compositor. Checks that the compositor knows the game by its desktop
# entry's id; drags the selection window by its title (the compositor's move) and sees it moved;
# picks a row, a weapon, СТАРТ, moves and fires (the shot animation runs, the arena changes),
# waits for the death message on top, clicks Ok and expects status 0. Then once more, closing
# the fight window from the compositor: the game unloads it and ends with status 0.
# Usage: wayland_play.sh path/to/dustmire path/to/vnc-input [folder-for-screenshots]
set -euo pipefail

game=$(realpath "$1")
vnc_input=$(realpath "$2")
keep=${3:-}
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
source "$(dirname "$0")/../../scripts/wayland-session.sh"
require_tools sway swaymsg wayvnc grim jq compare setpriv

# --- the opponent pack: one quick creature ----------------------------------------------------
pack=$work/pack
mkdir -p "$pack"
printf '"Чужой","alien1.txt"\r\n' | iconv -f UTF-8 -t CP1251 >"$pack/Vop_main.ini"
printf 'Width    =64\r\nHeight   =80\r\nSpeed    =10\r\nFrames   =4\r\nHealth   =150\r\nPicture  =alien.bmp\r\n' >"$pack/alien1.txt"
convert -size 256x960 xc:black -fill red -draw 'rectangle 4,4 59,75' \
    -fill orange -draw 'rectangle 68,4 123,75' -fill red -draw 'rectangle 132,4 187,75' \
    -fill orange -draw 'rectangle 196,4 251,75' "BMP3:$pack/alien.bmp"

start_sway
unset DISPLAY

# Starts the game in the pack on the compositor; sets game_pid. Silent: sound is tested elsewhere.
start_game() {
    mkdir -p -m 700 "$work/game-run"
    : >"$work/trace"
    (cd "$pack" && exec env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/game-run" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
        DUSTMIRE_TRACE="$work/trace" "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
}
# Waits for the game to end and expects status 0.
expect_exit_0() {
    game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }
    limit=5 wait_until game_gone || fail "the game did not end after $1"
    local status=0
    wait "$game_pid" || status=$?
    [[ $status -eq 0 ]] || fail "after $1 the game ended with status $status: $(cat "$work/game.log")"
}
grab() { grim -g "$1" "$2" || fail "grim could not take $2"; }

# --- 1. who the window is, and a drag by its title ----------------------------------------------
start_game
wait_until sway_window 413x286 || fail "no selection window: $(cat "$work/game.log")"
read -r app_id sx sy _ _ _ name <<<"$found"
[[ $app_id == org.dustmire.Dustmire ]] || fail "the compositor knows the game as '$app_id'"
[[ $name == Form1 ]] || fail "the selection window is titled '$name'"
echo "1. the compositor sees app id $app_id, title $name, at $sx,$sy"

# The compositor moves the window from the moment it takes the game's request, which comes with
# the press: by the whole drag, or (on a loaded machine) by the part after that moment.
pointer_drag $((sx + 100)) $((sy + 30)) 120 -70
moved() {
    sway_window 413x286 && read -r _ mx my _ <<<"$found" &&
        ((mx > sx && mx <= sx + 120 && my < sy && my >= sy - 70))
}
limit=3 wait_until moved || fail "the drag by the title moved the window from $sx,$sy to $(cut -d' ' -f2,3 <<<"$found")"
read -r _ sx sy _ <<<"$found"
echo "   dragged by its title to $sx,$sy"

# --- 2. a fight to its end ------------------------------------------------------------------------
pointer_click $((sx + 60)) $((sy + 68)) # the first row of the list
wait_until sway_window 725x541 || fail "no fight window after the choice: $(cat "$work/game.log")"
read -r _ fx fy _ _ focused _ <<<"$found"
[[ $focused == true ]] || fail "the fight window opened without the focus"
sleep 0.3
arena="$((fx + 42)),$((fy + 60)) 641x285"
grab "$arena" "$work/before.png"

pointer_click $((fx + 48)) $((fy + 510))  # weapon 0
pointer_click $((fx + 632)) $((fy + 514)) # СТАРТ
sleep 0.5
vnc key Up
vnc key Down
shots_before=$(grep -c ' tmrMy$' "$work/trace" || true)
vnc key space
sleep 0.3
vnc key space
shot_ran() { (($(grep -c ' tmrMy$' "$work/trace" || true) > shots_before)); }
limit=3 wait_until shot_ran || fail "Space fired no shot (the shot animation never ran)"
grab "$arena" "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
awk -v n="${changed%% *}" 'BEGIN { exit !(n > 500) }' || fail "the arena did not change: $changed"
echo "2. row, weapon, СТАРТ, Up, Down, two shots: the shot ran, $changed arena pixels changed"

# The creature walks on until it reaches the soldier: the message comes on top, focused.
limit=60 wait_until sway_window 274x366 || fail "no death message: $(cat "$work/game.log")"
read -r _ mx my _ _ focused _ <<<"$found"
top=$(sway_windows | tail -n1)
[[ $top == "$found" ]] || fail "the message is not on top: $(sway_windows)"
# On the screen, too: its black face (not the brown arena below) once its first frame is drawn.
message_seen() {
    grab "$mx,$my 274x366" "$work/message.png"
    awk -v m="$(convert "$work/message.png" -format '%[fx:mean]' info:)" 'BEGIN { exit !(m < 0.15) }'
}
limit=5 wait_until message_seen || fail "the message is not seen on top of the fight"
echo "   the death message is on top (focused: $focused)"
pointer_click $((mx + 138)) $((my + 334)) # Ok
expect_exit_0 "Ok on the death message"
echo "   Ok ended the game with status 0"

# --- 3. the compositor closes the fight window ----------------------------------------------------
start_game
wait_until sway_window 413x286 || fail "no selection window the second time"
read -r _ sx sy _ <<<"$found"
pointer_click $((sx + 60)) $((sy + 68))
wait_until sway_window 725x541 || fail "no fight window the second time"
swaymsg '[app_id="org.dustmire.Dustmire" title="Form1"] kill' >/dev/null ||
    fail "sway could not close the fight window"
expect_exit_0 "the compositor closed the fight window"
echo "3. the compositor's close unloaded the fight window; the game ended with status 0"

if [[ -n $keep ]]; then
    mkdir -p "$keep"
    cp "$work/before.png" "$work/after.png" "$work/message.png" "$keep/"
fi
echo "played on Wayland: app id, drag, fight, death message, Ok, compositor's close"
