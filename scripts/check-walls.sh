#!/usr/bin/env bash
# The walls between the layers: a module includes the common layers, the service library's header and
# its own files (its tests also the module test support), never another module; a common layer includes
# only the layers below it; nothing below the modules includes a module. Prints every include that
# crosses a wall and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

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

scan() {
while IFS= read -r file; do
  { grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" || true; } | sed -E 's/.*"([^"]+)"/\1/' |
  while IFS= read -r inc; do
    case "$inc" in common/*|modules/*|services/*|shell/*) ;; *) continue ;; esac
    is_test=0
    case "$file" in *_test.cpp|*/tests/*|*/testsupport/*) is_test=1 ;; esac
    IFS=/ read -r top sub _ <<<"$file"
    IFS=/ read -r itop isub _ <<<"$inc"
    case "$top" in
      common)
        [ "$itop" = common ] || { report "$file" "$inc" "a common layer includes only common layers"; continue; }
        [ "$isub" = "$sub" ] && continue
        [ "$isub" = testing ] && [ $is_test = 1 ] && continue
        [[ " ${below[$sub]-} " == *" $isub "* ]] || report "$file" "$inc" "common/$sub may not include common/$isub"
        ;;
      modules)
        case "$itop" in
          common) ;;
          services) [ "$inc" = services/vlmlib.h ] || report "$file" "$inc" "modules use the service library through services/vlmlib.h" ;;
          modules)
            [ "$isub" = "$sub" ] && continue
            [ "$isub" = testsupport ] && [ $is_test = 1 ] && continue
            report "$file" "$inc" "a module includes no other module" ;;
          *) report "$file" "$inc" "a module includes no program" ;;
        esac
        ;;
      services|shell)
        case "$itop" in
          common|"$top") ;;
          services) [ "$inc" = services/vlmlib.h ] || report "$file" "$inc" "only the service library's header" ;;
          *) report "$file" "$inc" "$top includes no module" ;;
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
