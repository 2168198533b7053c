#!/usr/bin/env bash
# Lists the placeholder markers ("// placeholder: <owner>") under src/ as "file:line owner".
#   --counts          prints "owner count" per owner instead
#   --check           prints the counts and fails when an owner has more markers than the baseline
#                     (scripts/placeholders.txt) or is missing from it: the list only goes down
# Optional arguments after the mode: the tree to scan (default: the repository) and, for --check,
# the baseline file (default: scripts/placeholders.txt in that tree).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mode=list
case "${1:-}" in
--counts) mode=counts; shift ;;
--check) mode=check; shift ;;
esac
root="${1:-$here/..}"
baseline="${2:-$root/scripts/placeholders.txt}"
if [ ! -d "$root/src" ]; then
    echo "list_placeholders: no src/ under $root" >&2
    exit 2
fi

markers() {
    (cd "$root" && grep -rnE --include='*.h' --include='*.cpp' '//[[:space:]]*placeholder:' src) |
        sed -E 's|^([^:]+:[0-9]+):.*//[[:space:]]*placeholder:[[:space:]]*(.*[^[:space:]])[[:space:]]*$|\1 \2|' |
        sort -t: -k1,1 -k2,2n
}

counts() {
    markers | cut -d' ' -f2- | sort | uniq -c | awk '{n=$1; $1=""; sub(/^ /, ""); print $0 " " n}'
}

case "$mode" in
list) markers ;;
counts) counts ;;
check)
    if [ ! -f "$baseline" ]; then
        echo "list_placeholders: no baseline $baseline" >&2
        exit 2
    fi
    status=0
    echo "placeholders per owner (now / baseline):"
    while IFS= read -r line; do
        owner="${line% *}"
        n="${line##* }"
        base="$(awk -v o="$owner" '{c=$NF; $NF=""; sub(/ $/, ""); if ($0 == o) print c}' "$baseline")"
        if [ -z "$base" ]; then
            echo "  $owner: $n / none  <- an owner the baseline lacks"
            status=1
        elif [ "$n" -gt "$base" ]; then
            echo "  $owner: $n / $base  <- more than the baseline"
            status=1
        else
            echo "  $owner: $n / $base"
        fi
    done < <(counts)
    [ "$status" -eq 0 ] || echo "list_placeholders: placeholders may only go down; lower the baseline when one is built"
    exit "$status"
    ;;
esac
