#!/usr/bin/env bash
# Renders every dialog of the wizard, filled as the user sees it, to PNG files
# in BUILD/screenshots: scripts/screenshots.sh [BUILD] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANAFIX_WITH_UI=ON >/dev/null
fi
cmake --build "$dir" --target kanafix_screenshots --parallel "$(nproc)"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$dir/tests/app/kanafix_screenshots" "$dir/screenshots"
