#!/usr/bin/env bash
# The walls check refuses every spelling of an include that crosses a wall (from the root, relative to
# the file, with "./" and "../", in angle brackets) and lets the allowed ones pass: it is run on a small
# tree made here.
set -euo pipefail
checker="$(cd "$(dirname "$0")" && pwd)/check-walls.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/common/{records,frame,text} "$tree"/modules/{items,recipes,units,postings} "$tree"/services "$tree"/shell
for f in common/frame/frame.h common/text/text.h modules/items/programs.h modules/postings/programs.h \
         modules/recipes/importing.h services/vlmlib.h services/other.h; do
  : > "$tree/$f"
done
cat > "$tree/modules/recipes/impexcel.cpp" <<'SRC'
#include "modules/recipes/importing.h"
#include "importing.h"
#include "common/text/text.h"
#include "../../common/frame/frame.h"
#include <vector>
#include "services/vlmlib.h"
#include "../items/programs.h"
#include <modules/postings/programs.h>
#include "./../../modules/items/programs.h"
#include "../../services/other.h"
SRC
cat > "$tree/common/records/records.cpp" <<'SRC'
#include "common/text/text.h"
#include "../text/text.h"
#include "../frame/frame.h"
#include <common/frame/frame.h>
SRC
set +e
out=$(bash "$checker" "$tree")
status=$?
set -e
expected='common/records/records.cpp: includes "../frame/frame.h" = "common/frame/frame.h" (common/records may not include common/frame)
common/records/records.cpp: includes "common/frame/frame.h" (common/records may not include common/frame)
modules/recipes/impexcel.cpp: includes "../items/programs.h" = "modules/items/programs.h" (a module includes no other module)
modules/recipes/impexcel.cpp: includes "modules/postings/programs.h" (a module includes no other module)
modules/recipes/impexcel.cpp: includes "./../../modules/items/programs.h" = "modules/items/programs.h" (a module includes no other module)
modules/recipes/impexcel.cpp: includes "../../services/other.h" = "services/other.h" (modules use the service library through services/vlmlib.h)'
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "the walls check answered $status:"
  echo "$out"
  echo "instead of 1:"
  echo "$expected"
  exit 1
fi
echo "the walls check refuses every spelling that crosses a wall"
