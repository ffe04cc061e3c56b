#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The search and the platform layer stand without the toolkit: no file of
# src/search/ or src/platform/ includes an FL/ header or one of app/,
# viewer/ or toolkit/.  Usage: seam_test.sh SOURCE_DIR
set -u
src=${1:?usage: seam_test.sh SOURCE_DIR}
hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](FL/|(app|viewer|toolkit)/)' \
  "$src"/src/search/* "$src"/src/platform/* 2>/dev/null)
if [ -n "$hits" ]; then
  echo "FAIL: the search or the platform layer reaches across the seam:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "seam ok"
