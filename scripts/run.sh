#!/usr/bin/env bash
# Installs what is missing, builds build/ and opens the main window.
# Usage: scripts/run.sh [PATH1 [PATH2]]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
# "--": a path that begins with '-' stays a path.
exec build/trevalo -- "$@"
