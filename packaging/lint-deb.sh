#!/usr/bin/env bash
# Makes the .deb (and the -dbgsym .ddeb) from a built tree with cpack, in a folder of its own,
# and judges them as Debian would: lintian with no error and no warning (the overrides the
# package ships are honoured), manual pages that man renders without a warning, no maintainer
# scripts, and the programs of the unpacked package finding their private helpers.
# Usage: lint-deb.sh BUILD_DIR BUILD_TYPE [SOURCE_DIR]
set -euo pipefail

build=$(realpath "$1")
build_type=$2
source_dir=$(realpath "${3:-$(dirname "$0")/..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
for tool in cpack lintian man dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(compgen -G "$work/dustmire_*.deb") || fail "cpack made no .deb"
ddeb=$(compgen -G "$work/dustmire-dbgsym_*.ddeb") || fail "cpack made no -dbgsym package"

# Without debug information (a Release build) the -dbgsym package holds the symbol tables only.
suppress=()
[[ $build_type == RelWithDebInfo || $build_type == Debug ]] ||
    suppress=(--suppress-tags debug-file-with-no-debug-symbols)
lintian --fail-on error,warning "${suppress[@]}" "$deb" "$ddeb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
echo "lintian: no error, no warning on $(basename "$deb") and $(basename "$ddeb")"

dpkg-deb -R "$deb" "$work/root"
for script in preinst postinst prerm postrm; do
    [[ ! -e $work/root/DEBIAN/$script ]] || fail "the package has a $script script"
done
for page in dustmire dustmire-check; do
    file=$work/root/usr/share/man/man6/$page.6.gz
    [[ -f $file ]] || fail "no manual page $page(6)"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page(6): $warnings"
done
echo "manual pages dustmire(6) and dustmire-check(6) render without a warning"

# The unpacked programs: their versions, and the checker drawing a metafile sheet through the
# reader in the game's private library folder.
games=$work/root/usr/games
[[ $("$games/dustmire" --version) == "dustmire "* ]] || fail "dustmire --version"
[[ $("$games/dustmire-check" --version) == "dustmire-check "* ]] || fail "dustmire-check --version"
reader=$(compgen -G "$work/root/usr/lib/*/dustmire/dustmire-metafile") ||
    fail "no metafile reader in the game's private library folder"
pack=$work/pack
mkdir "$pack"
cp "$source_dir/fuzz/corpus/wmf/plain" "$pack/sheet.wmf"
printf 'Plain,plain.txt\r\n' >"$pack/Vop_main.ini"
printf 'Width    =1\r\nHeight   =1\r\nSpeed    =60\r\nFrames   =1\r\nHealth   =1\r\nPicture  =sheet.wmf\r\n' \
    >"$pack/plain.txt"
cp "$source_dir/data/Pli4.wav" "$source_dir/data/end.wav" "$pack/"
"$games/dustmire-check" "$pack" >"$work/check.log" 2>&1 ||
    fail "the unpacked checker did not draw the metafile sheet: $(cat "$work/check.log")"
echo "the unpacked game finds ${reader#"$work/root"}"
