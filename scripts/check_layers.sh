#!/usr/bin/env bash
# Checks the include lines of src/ against the layers: game (core, map, combat, ui, battle_scene)
# -> media -> platform. media and platform include nothing of the game, platform nothing of
# media, and only platform includes the system libraries' headers (SDL, SDL_mixer, FreeType,
# fontconfig, iconv, FFmpeg). Prints one line per offending include and fails when there is one.
# Usage: check_layers.sh [SOURCE_ROOT] (default: the checkout this script is in).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
src="$root/src"
[ -d "$src" ] || { echo "check_layers: no src/ under $root" >&2; exit 2; }

game='core|map|combat|ui|battle_scene'
system='SDL[^"/>]*|SDL2/[^">]*|ft2build\.h|freetype2?/[^">]*|fontconfig/[^">]*|iconv\.h|libav[a-z]*/[^">]*|libsw[a-z]*/[^">]*|FT_[A-Z_]+_H'
failed=0
include_of='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]?'

# Prints the include lines of the files under a folder whose target matches a pattern.
offending() {
    local dir="$1" pattern="$2"
    [ -d "$src/$dir" ] || return 0
    grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
        "$include_of($pattern)" "$src/$dir" || true
}

report() {
    local rule="$1" lines="$2"
    [ -n "$lines" ] || return 0
    while IFS= read -r line; do
        echo "layer violation ($rule): ${line#"$root"/}"
    done <<<"$lines"
    failed=1
}

report "platform includes the game" "$(offending platform "($game)/")"
report "platform includes media" "$(offending platform 'media/')"
report "media includes the game" "$(offending media "($game)/")"
for dir in media core map combat ui battle_scene; do
    report "system header outside platform" "$(offending "$dir" "$system")"
done
# The files at the top of src/ (the program's entry) see no system header either.
report "system header outside platform" "$(grep -nHE "$include_of($system)" "$src"/*.cpp "$src"/*.h 2>/dev/null || true)"

if [ "$failed" -ne 0 ]; then
    echo "check_layers: includes break the layers (game -> media -> platform)" >&2
    exit 1
fi
echo "check_layers: ok"
