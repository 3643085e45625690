#!/usr/bin/env bash
# Who the game's window is on X11: the class of WM_CLASS is the desktop entry's id, so that
# docks and task switchers match the window to org.dustmire.Dustmire.desktop (its icon and
# name), while the title stays "Form1"; and a launcher's start-up notification completes: the
# game started with DESKTOP_STARTUP_ID sends the message that ends the launch feedback, once
# its window is shown (and started without one, sends none). On Wayland the compositor's app
# id is checked by wayland_play.sh.
# Usage: window_identity.sh path/to/dustmire
set -euo pipefail

game=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
require_tools Xvfb xdotool xprop xev

start_x
# What reaches the root window: the start-up messages are client messages sent to it.
xev -root -event property >"$work/xev.log" 2>&1 &
pids+=($!)
sleep 0.3

# Starts the game with the launch id $1 (none when empty) and waits for its selection window;
# sets game_pid and window.
start_game() {
    (cd "$work" && if [[ -n $1 ]]; then export DESKTOP_STARTUP_ID=$1; fi && exec "$game") \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    wait_until game_window 413x286 || fail "no selection window: $(cat "$work/game.log")"
    window=$found
}
messages() { grep -c _NET_STARTUP_INFO_BEGIN "$work/xev.log" || true; }

start_game ""
class=$(xprop -id "$window" WM_CLASS)
[[ $class == 'WM_CLASS(STRING) = "dustmire", "org.dustmire.Dustmire"' ]] ||
    fail "the window's class is: $class"
name=$(xprop -id "$window" _NET_WM_NAME)
[[ $name == '_NET_WM_NAME(UTF8_STRING) = "Form1"' ]] || fail "the window's title is: $name"
echo "WM_CLASS \"dustmire\", \"org.dustmire.Dustmire\"; title Form1"
sleep 0.5
(($(messages) == 0)) || fail "the game sent a start-up message without being launched with an id"
kill "$game_pid"

start_game "dustmire-test-$$_TIME0"
sent() { (($(messages) == 1)); }
limit=5 wait_until sent || fail "no start-up message reached the root window: $(cat "$work/xev.log")"
echo "launched with a start-up id, the game ended the launch feedback once its window showed"
kill "$game_pid"
