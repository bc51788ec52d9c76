#!/usr/bin/env bash
# Regenerates src/app/res/kanafix.ico (the program's icon at 16, 32 and 48
# pixels, drawn by src/app/res/icon.cpp) for the Windows resources. Run it
# after changing the drawing; a test checks that the file matches it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [[ ! -f "$dir/build.ninja" ]]; then
  scripts/build.sh "$dir"
fi
cmake --build "$dir" --target kanafix_make_icon
"$dir/src/app/kanafix_make_icon" src/app/res/kanafix.ico
echo "src/app/res/kanafix.ico"
