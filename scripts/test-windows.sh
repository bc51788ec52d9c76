#!/usr/bin/env bash
# The Windows stage of ./test.sh: builds the Windows programs and their tests
# with mingw-w64 (build-win/) and runs the tests with CTest under wine, in a
# wine prefix made for this run (build-win/wineprefix, without the Z: drive
# that would show wine the host's whole file system; scripts/wine-run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-win
prefix=$PWD/$dir/wineprefix

source scripts/wine-ui-env.sh
# The previous run's prefix goes, its session first.
stop_session() {
  if [[ -d "$prefix" ]]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  fi
  wine_ui_env_stop
}
stop_session
rm -rf "$prefix" "$prefix.lock"
trap stop_session EXIT

mkdir -p "$dir"
# A display of our own and the Japanese locale for the wizard's windows.
wine_ui_env "$dir"
echo "-- Making the wine prefix"
scripts/wine-run.sh "$prefix" "$PWD" "$PWD/$dir"
scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_UNITY_BUILD=ON
# A test that fails is run once more: a wine process now and then ends
# before its first output (seen once in a full run, not reproduced in
# repeated runs of the same tests). The first failure stays in the log.
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 180 --repeat until-pass:2


# The Linux build's kanafix-tool makes the bytes the end-to-end runs expect
# (built here when this stage runs on its own).
[[ -x build/src/tool/kanafix-tool ]] || scripts/build.sh build --target kanafix-tool

echo "-- kanafix-tool.exe revise and verify end to end, a tampered signed host folder refused"
scripts/tool-e2e-windows.sh "$dir" build/src/tool/kanafix-tool
scripts/tool-windows-checks.sh "$dir" build

echo "-- The Windows package, made twice to the same bytes, and runs of the wizard from it with real keys (its signed host folder, then a tampered copy)"
scripts/package-windows.sh "$dir" >/dev/null
# The second time both programs are linked again from the same objects.
mv "$dir/Kanafix-windows-test.zip" "$dir/Kanafix-windows-test.first.zip"
rm -f "$dir/src/app/Kanafix.exe" "$dir/src/tool/kanafix-tool.exe"
scripts/package-windows.sh "$dir" >/dev/null
if ! cmp "$dir/Kanafix-windows-test.first.zip" "$dir/Kanafix-windows-test.zip"; then
  echo "The Windows package differs between two builds of the same sources" >&2
  exit 1
fi
rm -f "$dir/Kanafix-windows-test.first.zip"
scripts/wizard-e2e-windows.sh "$dir/Kanafix-windows-test.zip" build/src/tool/kanafix-tool "$dir/e2e"

echo "-- The wizard's windows at 100 %, 150 % and 200 % on the 1024x768 desktop: inside the work area, nothing cut off"
scripts/screenshots.sh "$dir" >/dev/null
