#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds build/ and opens the main window.
# Usage: scripts/run.sh [PATH1 [PATH2]]
set -euo pipefail
# The paths are taken from where the command was given, not the checkout.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/deps.sh"
cmake -S "$repo" -B "$repo/build"
cmake --build "$repo/build" -j"$(nproc)"
# "--": a path that begins with '-' stays a path.
exec "$repo/build/trevalo" -- "$@"
