#!/usr/bin/env bash
# Every C++ file of the tree is in the style of .clang-format: prints the files that are not and fails.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
#   bash scripts/check-format.sh [TREE]     (default: this tree)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh installs it)"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
# One clang-format a file, as many at once as there are processors.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 1 sh -c '[ ! -f "$1" ] || clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' _ |
  sort)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "${#bad[@]} of ${#files[@]} C++ files differ from .clang-format"
  exit 1
fi
echo "format holds: ${#files[@]} C++ files"
