#!/usr/bin/env bash
# Renders every dialog of the wizard, filled as the user sees it, to PNG files
# in BUILD/screenshots: scripts/screenshots.sh [BUILD] (default: build).
# With the Windows build (build-win) the dialogs are real Win32 dialogs under
# wine, on a 1024x768 desktop of their own, in the Japanese locale, at 100 %
# and (in BUILD/screenshots/150 and /200) at 150 % and 200 % scaling; a
# window outside the desktop's work area, or a control cut off, fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [[ "$dir" == build-win* ]]; then
  source scripts/wine-ui-env.sh
  prefix=$PWD/$dir/wineprefix
  stop() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    wine_ui_env_stop
  }
  trap stop EXIT
  # The session starts again on the new display.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  wine_ui_env "$dir"
  scripts/wine-run.sh "$prefix" "$PWD" "$PWD/$dir"
  if [[ ! -f "$dir/build.ninja" ]]; then
    scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  fi
  cmake --build "$dir" --target kanafix_screenshots --parallel "$(nproc)"
  # At 100 %, 150 % and 200 % (96, 144 and 192 dots per inch) on the
  # 1024x768 desktop, into screenshots, screenshots/150 and screenshots/200;
  # the prefix goes back to 100 % afterwards. The setting is read when the
  # session starts. At every scale the program fails when a window does not
  # lie inside the work area or a control is cut off (the sizes it prints go
  # to windows.txt beside the pictures).
  set_dpi() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d "$1" /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  }
  trap 'set_dpi 96; stop' EXIT
  for scale in 100 150 200; do
    set_dpi $((96 * scale / 100))
    if [[ $scale == 100 ]]; then
      out=$dir/screenshots shown='B:\screenshots'
    else
      out=$dir/screenshots/$scale shown="B:\\screenshots\\$scale"
    fi
    mkdir -p "$out"
    if ! KANAFIX_WINE_LANG=ja_JP.UTF-8 scripts/wine-run.sh "$prefix" "$PWD" "$PWD/$dir" \
      'B:\tests\app\kanafix_screenshots.exe' "$shown" </dev/null >"$out/windows.txt"; then
      echo "The windows at $scale % do not fit the 1024x768 desktop:" >&2
      grep -v '\.png$' "$out/windows.txt" >&2 || true
      exit 1
    fi
  done
  ls "$dir"/screenshots/*.png "$dir"/screenshots/150/*.png "$dir"/screenshots/200/*.png
  exit 0
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANAFIX_WITH_UI=ON >/dev/null
fi
cmake --build "$dir" --target kanafix_screenshots --parallel "$(nproc)"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$dir/tests/app/kanafix_screenshots" "$dir/screenshots"
