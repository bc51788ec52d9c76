#!/usr/bin/env bash
# kanafix-tool.exe revise end to end under wine, in the Windows build's test
# prefix (scripts/wine-run.sh): a copy of the sample's installed fonts, in a
# folder with a Japanese name, is revised with `revise --host DIR --yes ROOT`;
# both fonts must then hold the bytes that the Linux build's
# `kanafix-tool apply` makes from the same inputs (the sample's revised fonts
# with the installed copies' own serials), written at 2010-12-01 00:00:00.
#   scripts/tool-e2e-windows.sh BUILD-WIN-DIR LINUX-KANAFIX-TOOL
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/e2e-fonts.sh

dir=$(realpath "$1") tool=$(realpath "$2")
work=$dir/e2e-tool
folder='Torivane フォント'
rm -rf "$work"
mkdir -p "$work/fonts/$folder" "$work/expected"

faces=(N-QRZTorivane-Regular N-QRZTorivane-Bold)
for face in "${faces[@]}"; do
  cp "samples/installed/$face.otf" "$work/fonts/$folder/"
  e2e_expected_font "$tool" "samples/installed/$face.otf" "samples/host/$face.krv" "$work/expected/$face.otf"
done

# The build folder is drive B: in the prefix, the checkout drive S:.
status=0
scripts/wine-run.sh "$dir/wineprefix" "$PWD" "$dir" 'B:\src\tool\kanafix-tool.exe' \
  revise --host 'S:\samples\host' --yes 'B:\e2e-tool\fonts' </dev/null >"$work/out" 2>"$work/err" || status=$?
if ((status != 0)); then
  cat "$work/err" >&2
  echo "tool end to end: kanafix-tool.exe revise ended with $status" >&2
  exit 1
fi
for face in "${faces[@]}"; do
  if ! grep -qxF "B:\\e2e-tool\\fonts\\$folder\\$face.otf" "$work/out"; then
    echo "tool end to end: $face is not listed as revised:" >&2
    cat "$work/out" >&2
    exit 1
  fi
  e2e_check_revised "$work/fonts/$folder/$face.otf" "$work/expected/$face.otf" || exit 1
done
echo "tool end to end: both fonts revised to the expected bytes and time"
