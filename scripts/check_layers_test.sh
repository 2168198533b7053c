#!/usr/bin/env bash
# Runs check_layers.sh over small source trees: a clean one passes, each kind of bad include fails.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
cases=0

# Makes a clean tree: every layer includes only itself and the layers below it.
make_tree() {
    local t="$1"
    mkdir -p "$t/src"/{platform,media,core,map,combat,ui,battle_scene}
    printf '#include <SDL.h>\n#include <ft2build.h>\n#include FT_FREETYPE_H\n#include <fontconfig/fontconfig.h>\n#include <iconv.h>\nextern "C" {\n#include <libavformat/avformat.h>\n#include <libswscale/swscale.h>\n}\n#include <SDL_mixer.h>\n#include "platform/window.h"\n' >"$t/src/platform/window.cpp"
    printf '#include "media/blit.h"\n#include "platform/window.h"\n#include <cstdint>\n' >"$t/src/media/blit.cpp"
    printf '#pragma once\n#include "platform/clock.h"\n' >"$t/src/media/blit.h"
    for d in core map combat ui battle_scene; do
        printf '#include "core/core.h"\n#include "map/map.h"\n#include "media/blit.h"\n#include "platform/files.h"\n' >"$t/src/$d/x.cpp"
    done
    printf '#include "core/shell.h"\n' >"$t/src/main.cpp"
}

# expect NAME WANTED_STATUS FILE LINE: a clean tree with LINE appended to FILE.
expect() {
    local name="$1" want="$2" file="$3" line="$4"
    cases=$((cases + 1))
    local t="$tmp/case$cases"
    make_tree "$t"
    [ -n "$file" ] && printf '%s\n' "$line" >>"$t/src/$file"
    "$here/check_layers.sh" "$t" >"$t.out" 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL $name ($file: $line): status $got, wanted $want"; cat "$t.out"; failures=$((failures + 1))
    fi
}

expect clean 0 "" ""
expect comment_mentions_sdl 0 media/blit.cpp '// drawn the way <SDL.h> would'
expect std_header_in_media 0 media/blit.h '#include <string>'
for g in core map combat ui battle_scene; do
    expect "media_includes_$g" 1 media/blit.cpp "#include \"$g/x.h\""
    expect "platform_includes_$g" 1 platform/window.cpp "#include \"$g/x.h\""
done
expect media_header_includes_game 1 media/blit.h '#include "core/core.h"'
expect indented_include 1 media/blit.cpp '  #  include "core/core.h"'
expect platform_includes_media 1 platform/window.cpp '#include "media/blit.h"'
for h in '<SDL.h>' '<SDL_mixer.h>' '<SDL2/SDL.h>' '<ft2build.h>' 'FT_FREETYPE_H' '<freetype/freetype.h>' \
         '<fontconfig/fontconfig.h>' '<iconv.h>' '<libavformat/avformat.h>' '<libavcodec/avcodec.h>' \
         '<libswscale/swscale.h>' '<libswresample/swresample.h>' '<libavutil/frame.h>'; do
    for d in media core map combat ui battle_scene; do
        expect "system_header_in_$d" 1 "$d/$( [ "$d" = media ] && echo blit.cpp || echo x.cpp)" "#include $h"
    done
done
expect system_in_main 1 main.cpp '#include <SDL.h>'
mkdir -p "$tmp/no_src"
"$here/check_layers.sh" "$tmp/no_src" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL no_src: a tree without src/ must be refused"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then echo "$failures layer check cases failed"; exit 1; fi
echo "$cases layer check cases passed"
