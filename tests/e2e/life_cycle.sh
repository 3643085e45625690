#!/usr/bin/env bash
# The game's life cycle under a real X server and window manager (Xvfb and openbox):
# 1. a run-time error in a timer tick: one report and one box, behind which nothing moves;
#    status 1 as soon as the box is closed;
# 2. Alt+F4 on the fight window while a message is open unloads the fight window; Alt+F4 on
#    the message then ends the game with status 0;
# 3. the same close of the fight window, then the message's "Ok": status 0 at once.
# Usage: life_cycle.sh path/to/dustmire
set -euo pipefail

game=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
require_tools Xvfb openbox xdotool xwininfo xprop import compare convert

# --- the packs -----------------------------------------------------------------------------
# A walker, and one so wide that its first step overflows (its health label's place).
make_pack() {
    mkdir -p "$1"
    printf 'Walker,walker.txt\r\n' >"$1/Vop_main.ini"
    printf 'Width    =%s\r\nHeight   =40\r\nSpeed    =%s\r\nFrames   =2\r\nHealth   =50\r\nPicture  =sheet.bmp\r\n' \
        "$2" "$3" >"$1/walker.txt"
    convert -size 64x200 xc:black -fill red -draw 'rectangle 2,2 29,37' \
        -fill orange -draw 'rectangle 34,2 61,37' "BMP3:$1/sheet.bmp"
}
make_pack "$work/walking" 32 10
make_pack "$work/overflowing" 32200 10

start_x
start_openbox

# Starts the game on pack $1 and leads it into the fight: sets game_pid, fx and fy.
start_fight() {
    "$game" "$1" >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    wait_until game_window 413x286 || fail "no selection window: $(cat "$work/game.log")
$(window_state)"
    read -r sx sy < <(window_place "$found")
    click_at $((sx + 60)) $((sy + 68)) # the first row of the list
    wait_until game_window 725x541 || fail "no fight window: $(cat "$work/game.log")"
    fight=$found
    read -r fx fy < <(window_place "$fight")
    # Clicks count once the window manager has handed the new window the focus.
    active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$fight" ]]; }
    wait_until active || fail "the fight window did not become active"
}
# Waits for the game to end and checks its status.
ends_with() {
    local status=0
    exited() { ! kill -0 "$game_pid" 2>/dev/null; }
    wait_until exited || fail "the game did not end: $(cat "$work/game.log")"
    wait "$game_pid" || status=$?
    [[ $status -eq $1 ]] || fail "the game ended with status $status, not $1: $(cat "$work/game.log")"
}
reports() { grep -c 'Run-time error' "$work/game.log" || true; }
# What the X server and the window manager hold, for a report when a window does not come.
window_state() {
    kill -0 "$game_pid" 2>/dev/null && echo "the game runs" || echo "the game has ended"
    echo "openbox: $(cat "$work/openbox.log")"
    xwininfo -root -tree 2>&1 | grep -E 'Form1|Dustmire' || echo "no window of the game"
}

# --- 1. a run-time error in a timer tick -----------------------------------------------------
start_fight "$work/overflowing"
click_at $((fx + 48)) $((fy + 510))  # weapon 0
xdotool key space                    # a shot: the player's animation runs for half a second
click_at $((fx + 632)) $((fy + 514)) # СТАРТ: the first step of the walk overflows
box_up() {
    box=$(xdotool search --onlyvisible --name '^Dustmire - ВОП!$' 2>/dev/null | head -n1)
    [[ -n $box ]]
}
wait_until box_up || fail "no report box: $(cat "$work/game.log")"
grep -q 'Run-time error 6: Overflow' "$work/game.log" || fail "not the overflow: $(cat "$work/game.log")"
arena="641x285+$((fx + 42))+$((fy + 60))"
import -window root -crop "$arena" "$work/behind1.png"
# Behind the box the shot's animation would go on if its timer still ran.
sleep 1
import -window root -crop "$arena" "$work/behind2.png"
[[ $(reports) -eq 1 ]] || fail "$(reports) reports: $(cat "$work/game.log")"
boxes=$(xdotool search --onlyvisible --name '^Dustmire - ВОП!$' | wc -l)
[[ $boxes -eq 1 ]] || fail "$boxes report boxes"
changed=$(compare -metric AE "$work/behind1.png" "$work/behind2.png" null: 2>&1 || true)
[[ ${changed%% *} == 0 ]] || fail "the arena changed behind the box ($changed pixels)"
kill -0 "$game_pid" || fail "the game ended before its box was closed"
xdotool windowactivate --sync "$box" key Return
ends_with 1
echo "1. one report in a box, nothing moved behind it, status 1 when it closed"

# --- 2. Alt+F4 on the fight, then on the message ---------------------------------------------
# Wake-ups of the game's main thread (the one that runs the timers) so far.
wakeups() {
    awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$game_pid/task/$game_pid/status"
}
close_fight_under_message() {
    start_fight "$work/walking"
    click_at $((fx + 48)) $((fy + 510)) # weapon 0
    click_at $((fx + 26)) $((fy + 24))  # the information picture: a message with "Ok"
    wait_until game_window 274x366 || fail "no message window"
    message=$found
    click_at $((fx + 632)) $((fy + 514)) # СТАРТ, in the fight window: the opponent walks
    xdotool key alt+F4
    gone() { ! window_exists "$fight"; }
    wait_until gone || fail "Alt+F4 left the fight window on the screen"
    window_exists "$message" || fail "the message went with the fight window"
    # The walk, 10 ms a step for some 3 seconds, went with the window: the game sleeps.
    sleep 0.3
    local before
    before=$(wakeups)
    sleep 1
    (($(wakeups) - before < 25)) || fail "the game woke $(($(wakeups) - before)) times in 1 s"
    kill -0 "$game_pid" || fail "the game ended with its message still open"
}
close_fight_under_message
xdotool windowactivate --sync "$message" key alt+F4
ends_with 0
echo "2. Alt+F4 unloaded the fight window; Alt+F4 on the last window ended the game with 0"

# --- 3. Alt+F4 on the fight, then the message's "Ok" --------------------------------------------
close_fight_under_message
read -r mx my < <(window_place "$message")
click_at $((mx + 138)) $((my + 334)) # "Ok"
ends_with 0
echo "3. after Alt+F4 on the fight window, Ok on the message ended the game with 0"
