#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what .clang-format at the root says, naming each
# file that does. Usage: check_format.sh [SOURCE_ROOT] (default: the checkout this script is in).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h')
fi
# clang-format names each differing file in its warnings; the files are checked in parallel.
mapfile -t failed < <(printf '%s\0' "${files[@]}" |
    xargs -0 -r -n 16 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#failed[@]} -ne 0 ]; then
    for f in "${failed[@]}"; do echo "check_format: $f differs from .clang-format" >&2; done
    echo "check_format: run clang-format -i on the files above" >&2
    exit 1
fi
