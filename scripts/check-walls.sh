#!/usr/bin/env bash
# The walls between the layers: a module includes the common layers, the service library's header and
# its own files (its tests also the module test support), never another module; a common layer includes
# only the layers below it; nothing below the modules includes a module. Every spelling of an include is
# taken to the file it names (quotes or angle brackets, from the tree's root or relative to the including
# file, with "." and ".." resolved), so that no spelling passes a wall. Prints every include that crosses a
# wall and fails when there is one.
#   bash scripts/check-walls.sh [TREE]     (default: this tree)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What each common layer may include besides itself (tests may also include common/testing).
declare -A below=(
  [text]=""
  [records]="text"
  [items]="text records"
  [print]="text records"
  [sheet]="text records"
  [data]="text records"
  [forms]="text records items sheet"
  [testing]="text records items sheet forms"
  [frame]="text records items print data forms"
  [register]="text records items data forms frame"
)

report() { echo "$1: includes \"$2\" ($3)"; }

# NORM: the path `$1` with "." and ".." taken out (relative to the tree's root). No subshell: a
# few thousand includes are resolved.
normalize() {
  local IFS=/ part
  local -a out=()
  for part in $1; do
    case "$part" in
      ""|.) ;;
      ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  NORM="${out[*]}"
}

# TARGET: the file of the tree that an include names, or nothing for a header of the system.
resolve() {
  local file=$1 inc=$2 quoted=$3
  TARGET=""
  case "$inc" in
    common/*|modules/*|services/*|shell/*|bench/*|fuzz/*) normalize "$inc"; TARGET=$NORM; return ;;
  esac
  if [ "$quoted" = 1 ]; then
    normalize "${file%/*}/$inc"
    case "$NORM" in
      common/*|modules/*|services/*|shell/*) [ -e "$NORM" ] && { TARGET=$NORM; return; } ;;
    esac
  fi
  normalize "$inc"
  case "$NORM" in
    common/*|modules/*|services/*|shell/*) [ -e "$NORM" ] && TARGET=$NORM ;;
  esac
  return 0
}

scan() {
while IFS= read -r file; do
  { grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" || true; } |
  while IFS= read -r line; do
    [[ "$line" =~ include[[:space:]]*([\"\<])([^\">]+) ]] || continue
    quoted=0
    [ "${BASH_REMATCH[1]}" = '"' ] && quoted=1
    inc=${BASH_REMATCH[2]}
    resolve "$file" "$inc" "$quoted"
    target=$TARGET
    [ -n "$target" ] || continue
    shown=$inc
    [ "$target" = "$inc" ] || shown="$inc\" = \"$target"
    is_test=0
    case "$file" in *_test.cpp|*/tests/*|*/testsupport/*) is_test=1 ;; esac
    IFS=/ read -r top sub _ <<<"$file"
    IFS=/ read -r itop isub _ <<<"$target"
    case "$top" in
      common)
        [ "$itop" = common ] || { report "$file" "$shown" "a common layer includes only common layers"; continue; }
        [ "$isub" = "$sub" ] && continue
        [ "$isub" = testing ] && [ $is_test = 1 ] && continue
        [[ " ${below[$sub]-} " == *" $isub "* ]] || report "$file" "$shown" "common/$sub may not include common/$isub"
        ;;
      modules)
        case "$itop" in
          common) ;;
          services) [ "$target" = services/vlmlib.h ] || report "$file" "$shown" "modules use the service library through services/vlmlib.h" ;;
          modules)
            [ "$isub" = "$sub" ] && continue
            [ "$isub" = testsupport ] && [ $is_test = 1 ] && continue
            report "$file" "$shown" "a module includes no other module" ;;
          *) report "$file" "$shown" "a module includes no program" ;;
        esac
        ;;
      services|shell)
        case "$itop" in
          common|"$top") ;;
          services) [ "$target" = services/vlmlib.h ] || report "$file" "$shown" "only the service library's header" ;;
          *) report "$file" "$shown" "$top includes no module" ;;
        esac
        ;;
    esac
  done
done < <(find common modules services shell -name '*.h' -o -name '*.cpp' | sort)
}
crossings=$(scan)
if [ -n "$crossings" ]; then
  echo "$crossings"
  exit 1
fi
echo "walls hold"
