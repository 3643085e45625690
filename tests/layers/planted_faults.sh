#!/usr/bin/env bash
# The layer check must be able to fail: on a copy of the sources it passes, then catches each
# planted fault (an upward include, a sideways one, a loop inside a layer, a clock in the fight),
# naming the file, the line and the include.
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -r "$source_dir"/{src,tests,tools,fuzz,bench} "$work/tree/"
}

# plant FILE TEXT EXPECTED: appends TEXT to FILE in a fresh copy; the check must fail with a
# line that contains EXPECTED.
plant() {
    local file=$1 text=$2 expected=$3
    fresh_copy
    printf '%s\n' "$text" >>"$work/tree/$file"
    local output status=0
    output=$("$check" "$work/tree") || status=$?
    if [[ $status -ne 1 ]]; then
        echo "FAIL: $file with '$text': the check exited with $status"
        exit 1
    fi
    if ! grep -qF -- "$expected" <<<"$output"; then
        echo "FAIL: $file with '$text': expected a line with: $expected"
        echo "got: $output"
        exit 1
    fi
    echo "caught: $output"
}

fresh_copy
"$check" "$work/tree" || { echo "FAIL: the unchanged copy does not pass"; exit 1; }

plant src/fight/damage.cpp '#include "windows/forms.h"' \
    'src/fight/damage.cpp:'
plant src/fight/damage.cpp '#include "windows/forms.h"' \
    'includes "windows/forms.h" from windows/'
plant src/pixels/surface.h '#include "assets/assets.h"' \
    'src/pixels/surface.h:'
plant src/platform/controls.cpp '#include "fight/fight.h"' \
    'src/platform/controls.cpp:'
plant src/runtime/int16.h '#include "game/game_state.h"' \
    'src/runtime/int16.h:'
plant tests/pixels/surface_test.cpp '#include "windows/forms.h"' \
    'tests/pixels/surface_test.cpp:'
plant tools/check/pack_checker.cpp '#include "windows/forms.h"' \
    'tools/check/pack_checker.cpp:'
plant src/windows/drag.h '#include "windows/forms.h"' \
    'loop of includes:'
plant src/packfiles/pictures.cpp '#include "fight/fight.h"' \
    'src/packfiles/pictures.cpp:'
plant src/fight/fight_timers.cpp '#include <QTimer>' \
    'src/fight/fight_timers.cpp:'
echo "every planted fault was caught"
