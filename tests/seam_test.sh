#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layering, a second time beside the build's include folders: dependencies
# point down only.  No file of src/search/ or src/platform/ includes an FL/
# header or one of app/, viewer/ or toolkit/; none of the viewer's rows,
# loaders and version-control views (src/viewer/ in lower case, and
# src/viewer/vc/) includes an FL/ header or one of app/, toolkit/ or the
# widget (DiffView, DiffWalk, UIdiff); the toolkit includes none of app/,
# viewer/ or search/; nothing in src/viewer/ includes one of app/.
# Usage: seam_test.sh SOURCE_DIR
set -u
src=${1:?usage: seam_test.sh SOURCE_DIR}
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
status=0
# check NAME PATTERN FILES...: no file includes a header that PATTERN matches.
check() {
  local name=$1 pattern=$2
  shift 2
  local hits
  hits=$(grep -nE "$include($pattern)" "$@" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "FAIL: $name reaches across the seam:" >&2
    echo "$hits" >&2
    status=1
  fi
}
shopt -s nullglob
check "the search or the platform layer" 'FL/|(app|viewer|toolkit)/' \
  "$src"/src/search/* "$src"/src/platform/*
check "the viewer's rows or loaders" 'FL/|(app|toolkit)/|viewer/[A-Z]|[A-Z][A-Za-z]*\.h"' \
  "$src"/src/viewer/[a-z]* "$src"/src/viewer/vc/*
check "the toolkit" '(app|viewer|search)/' "$src"/src/toolkit/*
check "the viewer" 'app/' "$src"/src/viewer/* "$src"/src/viewer/vc/*
[ "$status" -eq 0 ] && echo "seam ok"
exit "$status"
