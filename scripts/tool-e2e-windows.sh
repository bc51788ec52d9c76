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

# The silent run for software-distribution tools, beside the tool: a first
# run revises (3010, success with a restart), a second finds nothing (0).
mkdir -p "$work/silent"
cp "$dir/src/tool/kanafix-tool.exe" contrib/windows/kanafix-silent.cmd "$work/silent/"
rm -rf "$work/fonts" && mkdir -p "$work/fonts/$folder"
cp samples/installed/N-QRZ*.otf "$work/fonts/$folder/"
# (wine hands on the low 8 bits of an exit code: 3010 arrives as 194.)
for expected in $((3010 % 256)) 0; do
  status=0
  scripts/wine-run.sh "$dir/wineprefix" "$PWD" "$dir" 'C:\windows\system32\cmd.exe' /c \
    'B:\e2e-tool\silent\kanafix-silent.cmd' --host 'S:\samples\host' 'B:\e2e-tool\fonts' \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  if ((status != expected)); then
    cat "$work/err" >&2
    echo "tool end to end: the silent run ended with $status, not $expected" >&2
    exit 1
  fi
done
for face in "${faces[@]}"; do
  e2e_check_revised "$work/fonts/$folder/$face.otf" "$work/expected/$face.otf" || exit 1
done
echo "tool end to end: the silent run ends with 3010 after revising, then with 0"
