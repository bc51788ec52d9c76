#!/usr/bin/env bash
# kanafix-tool.exe end to end under wine, in the Windows build's test prefix
# (scripts/wine-run.sh), in the Japanese locale: a batch file's for /f loop
# over `search` finds the sample's installed fonts in a folder with a
# Japanese name; without locale variables the help is Japanese; then the
# fonts are revised with `revise --host DIR --yes ROOT`;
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

# As a Japanese system runs it: code page 932 (wine follows the locale,
# compiled here when the Windows stage has not done so).
export LOCPATH=${LOCPATH:-$dir/locale}
if [[ ! -f "$LOCPATH/ja_JP.UTF-8/LC_CTYPE" ]]; then
  mkdir -p "$LOCPATH"
  localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8" 2>/dev/null || [[ -f "$LOCPATH/ja_JP.UTF-8/LC_CTYPE" ]]
fi
japanese() { KANAFIX_WINE_LANG=ja_JP.UTF-8 scripts/wine-run.sh "$dir/wineprefix" "$PWD" "$dir" "$@"; }

# A batch file reads the search's list with for /f, in the code page, and
# finds every font listed. The build folder is drive B: in the prefix, the
# checkout drive S:.
printf '%s\r\n' '@echo off' 'setlocal EnableDelayedExpansion' 'set found=0' \
  "for /f \"delims=\" %%f in ('B:\\src\\tool\\kanafix-tool.exe search --host S:\\samples\\host B:\\e2e-tool\\fonts') do (" \
  '  if exist "%%f" (set /a found+=1 >nul) else (echo missing: %%f)' ')' 'echo found !found!' >"$work/list.bat"
japanese cmd /c 'B:\e2e-tool\list.bat' </dev/null >"$work/list" 2>"$work/list.err" || true
if [[ "$(tr -d '\r' <"$work/list")" != "found ${#faces[@]}" ]]; then
  echo "tool end to end: a batch file's for /f loop did not find the fonts kanafix-tool search listed:" >&2
  iconv -f CP932 -t UTF-8 "$work/list" "$work/list.err" >&2 || cat "$work/list" "$work/list.err" >&2
  exit 1
fi
echo "tool end to end: a batch file's for /f loop finds both fonts in the Japanese-named folder"

# Without LANG and LC_*, as on Windows, the tool speaks the user's
# interface language; its help names Windows paths.
japanese cmd /c 'set LANG=& set LC_ALL=& set LC_MESSAGES=& B:\src\tool\kanafix-tool.exe revise --help' \
  </dev/null >"$work/help" 2>&1 || true
if ! iconv -f CP932 -t UTF-8 "$work/help" | grep -q '^使い方: kanafix-tool revise' ||
  ! grep -qF 'C:\Windows\Fonts' "$work/help"; then
  echo "tool end to end: without locale variables the help is not in the Japanese interface language:" >&2
  iconv -f CP932 -t UTF-8 "$work/help" >&2 || cat "$work/help" >&2
  exit 1
fi
echo "tool end to end: without locale variables the tool speaks the interface language"

status=0
japanese 'B:\src\tool\kanafix-tool.exe' \
  revise --host 'S:\samples\host' --yes 'B:\e2e-tool\fonts' </dev/null >"$work/out.cp932" 2>"$work/err" || status=$?
iconv -f CP932 -t UTF-8 "$work/out.cp932" >"$work/out"
if ((status != 0)); then
  iconv -f CP932 -t UTF-8 "$work/err" >&2 || cat "$work/err" >&2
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
