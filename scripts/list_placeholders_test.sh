#!/usr/bin/env bash
# Runs list_placeholders.sh over small source trees: the listing and the counts name every marker
# with its owner, and --check passes at or below the baseline and fails above it or on a new owner.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
cases=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

make_tree() {
    local t="$1"
    mkdir -p "$t/src/ui" "$t/src/core" "$t/scripts"
    printf 'void A();  // placeholder: ui save screens\nint B();\n' >"$t/src/ui/save_screens.h"
    printf 'void A() {\n    // placeholder: ui save screens\n}\n' >"$t/src/ui/save_screens_placeholders.cpp"
    printf 'extern int x;  //placeholder:   core scenario flow  \n' >"$t/src/core/scenario_flow.h"
    printf '// placeholder: not a source file\n' >"$t/src/core/notes.txt"
    printf 'ui save screens 2\ncore scenario flow 1\n' >"$t/scripts/placeholders.txt"
}

# check NAME WANTED_STATUS BASELINE_TEXT [EXTRA_FILE EXTRA_LINE]
check() {
    local name="$1" want="$2" base="$3" file="${4:-}" line="${5:-}"
    cases=$((cases + 1))
    local t="$tmp/case$cases"
    make_tree "$t"
    printf '%s' "$base" >"$t/scripts/placeholders.txt"
    [ -n "$file" ] && printf '%s\n' "$line" >>"$t/src/$file"
    "$here/list_placeholders.sh" --check "$t" >"$t.out" 2>&1
    local got=$?
    [ "$got" -eq "$want" ] || { fail "$name: status $got, wanted $want"; cat "$t.out"; }
    grep -q "placeholders per owner" "$t.out" || fail "$name: counts not printed"
}

make_tree "$tmp/list"
got="$("$here/list_placeholders.sh" "$tmp/list")"
want="src/core/scenario_flow.h:1 core scenario flow
src/ui/save_screens.h:1 ui save screens
src/ui/save_screens_placeholders.cpp:2 ui save screens"
cases=$((cases + 1))
[ "$got" = "$want" ] || fail "list: got
$got"
got="$("$here/list_placeholders.sh" --counts "$tmp/list")"
want="core scenario flow 1
ui save screens 2"
cases=$((cases + 1))
[ "$got" = "$want" ] || fail "counts: got
$got"

check at_baseline 0 $'ui save screens 2\ncore scenario flow 1\n'
check below_baseline 0 $'ui save screens 3\ncore scenario flow 1\n'
check owner_gone 0 $'ui save screens 2\ncore scenario flow 1\nui title menus 4\n'
check one_over 1 $'ui save screens 1\ncore scenario flow 1\n'
check added_marker 1 $'ui save screens 2\ncore scenario flow 1\n' ui/save_screens.h 'int C();  // placeholder: ui save screens'
check new_owner 1 $'ui save screens 2\ncore scenario flow 1\n' ui/title_menus.h 'int T();  // placeholder: ui title menus'
check owner_prefix_is_not_the_owner 1 $'ui save screens 2\ncore scenario flow 1\n' ui/x.h '// placeholder: ui save'
cases=$((cases + 1))
t="$tmp/over"; make_tree "$t"; printf 'ui save screens 1\ncore scenario flow 1\n' >"$t/scripts/placeholders.txt"
"$here/list_placeholders.sh" --check "$t" >"$t.out" 2>&1
grep -q "ui save screens: 2 / 1" "$t.out" || fail "over: the owner's count and baseline not shown"
mkdir -p "$tmp/no_src"
cases=$((cases + 1))
"$here/list_placeholders.sh" --check "$tmp/no_src" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no_src: a tree without src/ must be refused"
cases=$((cases + 1))
t="$tmp/no_base"; make_tree "$t"; rm "$t/scripts/placeholders.txt"
"$here/list_placeholders.sh" --check "$t" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no_base: a missing baseline must be refused"

if [ "$failures" -ne 0 ]; then echo "$failures placeholder check cases failed"; exit 1; fi
echo "$cases placeholder check cases passed"
