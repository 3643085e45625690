#!/usr/bin/env bash
# The way in from a file manager: installs the game into a scratch root, registers the file
# type and the desktop entry there as the package's triggers would, checks that a pack's
# Vop_main.ini (in any letter case) has the game's type and the game as its default
# application, then opens it with `gio open` under Xvfb, as a double-click does. The game must
# start in that pack: its first list row names a data file that only this pack has, and which
# is broken on purpose, so choosing it ends with a report naming that file.
# Usage: open_from_file_manager.sh CMAKE BUILD_DIR
set -euo pipefail

cmake=$1
build=$(realpath "$2")
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x-session.sh"
require_tools Xvfb xdotool xwininfo xprop gio update-mime-database update-desktop-database \
    desktop-file-validate

# --- install and register ------------------------------------------------------------------
root=$work/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "install: $(cat "$work/install.log")"
share=$root/usr/share
[[ -f $share/mime/packages/org.dustmire.Dustmire.xml ]] || fail "no file type installed"
desktop-file-validate "$share/applications/org.dustmire.Dustmire.desktop" ||
    fail "the desktop entry is not valid"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$share/metainfo/org.dustmire.Dustmire.metainfo.xml" >/dev/null ||
        fail "the AppStream metainfo is not valid"
fi
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database refused the type"
update-desktop-database "$share/applications" || fail "update-desktop-database failed"

# A desktop with only this install and the system's own types, in databases of this test's own:
# a package install on the machine rebuilds the system's MIME and desktop databases under any
# program that reads them. The types come from their source, which a package install replaces
# whole; the compiled settings schemas are copied, for the GLib tools that look for them.
system=$work/system
mkdir -p "$system/mime/packages" "$system/glib-2.0/schemas"
cp /usr/share/mime/packages/freedesktop.org.xml "$system/mime/packages/"
update-mime-database "$system/mime" >/dev/null 2>&1 || fail "update-mime-database refused the system's types"
if [[ -f /usr/share/glib-2.0/schemas/gschemas.compiled ]]; then
    cp /usr/share/glib-2.0/schemas/gschemas.compiled "$system/glib-2.0/schemas/"
fi
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_DIRS=$share:$system XDG_CONFIG_DIRS=$work/etc-xdg
export PATH=$root/usr/games:$PATH
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

# --- the pack --------------------------------------------------------------------------------
pack="$work/My packs/Rat's nest \$(touch pwned)"
mkdir -p "$pack"
printf 'Крыса,gio_probe.txt\r\nМышь,gio_probe.txt\r\n' | iconv -f UTF-8 -t CP1251 >"$pack/Vop_main.ini"
printf 'Width    =10\r\nHeight   =10\r\nSpeed    =fast\r\nFrames   =1\r\nHealth   =10\r\nPicture  =x.bmp\r\n' \
    >"$pack/gio_probe.txt"
cp "$pack/Vop_main.ini" "$work/VOP_MAIN.INI"

for file in "$pack/Vop_main.ini" "$work/VOP_MAIN.INI"; do
    type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    [[ $type == application/x-dustmire-pack ]] || fail "$file has the type '$type'"
done
# Not "grep -q": it stops at the first match, and gio, writing on, dies of the closed pipe,
# which pipefail takes for a failure now and then.
gio mime application/x-dustmire-pack | grep 'Default application.*org.dustmire.Dustmire.desktop' \
    >/dev/null ||
    fail "the game is not the default application: $(gio mime application/x-dustmire-pack)"
echo "Vop_main.ini has the game's type, and the game opens it"

# --- the double-click --------------------------------------------------------------------------
start_x
(cd "$HOME" && exec gio open "$pack/Vop_main.ini") >"$work/game.log" 2>&1 || fail "gio open failed"
wait_until game_window 413x286 || fail "no selection window: $(cat "$work/game.log")"
selection=$found
game_pid=$(xdotool getwindowpid "$selection")
[[ $(readlink "/proc/$game_pid/cwd") == "$pack" ]] || fail "the game runs in $(readlink "/proc/$game_pid/cwd")"
pids+=("$game_pid")
read -r sx sy < <(window_place "$selection")
click_at $((sx + 60)) $((sy + 68)) # the first row of the list

# The pack's first opponent was chosen: its data file is reported, and no fight window opens.
reported() { grep -q 'Run-time error 13: Type mismatch: gio_probe.txt' "$work/game.log"; }
wait_until reported || fail "no report naming the pack's data file: $(cat "$work/game.log")"
game_window 725x541 && fail "a fight window opened"
[[ -e "$work/My packs/pwned" || -e $HOME/pwned ]] && fail "the pack's name was run as a command"
echo "gio open started the game in the pack: $(grep 'Run-time error' "$work/game.log")"
