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

# A batch file in a console of code page 932, as in a Command Prompt window
# (wine makes one on a terminal: `script` gives it one), saves the search's
# list with `search > FILE`: the Shift_JIS names; and reads it with for /f,
# one line a font. (Wine's own cmd turns every non-ASCII character that
# for /f reads into '?', whatever the encoding, so the names the loop sees
# and `if exist` on them are left to Windows.) The build folder is drive B:
# in the prefix, the checkout drive S:.
tool_exe='B:\src\tool\kanafix-tool.exe' search_args='search --host S:\samples\host B:\e2e-tool\fonts'
printf '%s\r\n' '@echo off' 'setlocal EnableDelayedExpansion' 'set found=0' \
  "for /f \"delims=\" %%f in ('$tool_exe $search_args') do (echo %%f>>B:\\e2e-tool\\loop)" \
  "$tool_exe $search_args >B:\\e2e-tool\\list" >"$work/list.bat"
rm -f "$work/list" "$work/loop"
KANAFIX_WINE_LANG=ja_JP.UTF-8 timeout 120 script -qec \
  "scripts/wine-run.sh '$dir/wineprefix' '$PWD' '$dir' cmd /c 'B:\\e2e-tool\\list.bat'" /dev/null </dev/null >/dev/null || true
expected=$(for face in "${faces[@]}"; do printf 'B:\\e2e-tool\\fonts\\%s\\%s.otf\n' "$folder" "$face"; done | LC_ALL=C sort)
if [[ "$(iconv -f CP932 -t UTF-8 "$work/list" 2>/dev/null | tr -d '\r' | LC_ALL=C sort)" != "$expected" ]] ||
  [[ "$(grep -c '^B:\\e2e-tool\\fonts\\Torivane .*\\N-QRZTorivane-[A-Za-z]*\.otf.$' "$work/loop")" != "${#faces[@]}" ]]; then
  echo "tool end to end: kanafix-tool search in a batch file did not give the names in code page 932:" >&2
  od -c "$work/list" >&2 || true
  od -c "$work/loop" >&2 || true
  exit 1
fi
echo "tool end to end: a batch file's for /f loop and a redirection get the Japanese names in code page 932"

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
# (Lines end with CR LF in a file, as Windows tools write them.)
iconv -f CP932 -t UTF-8 "$work/out.cp932" | tr -d '\r' >"$work/out"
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

# The signed sample host folder verifies with the system's own crypto; each
# tampered copy of it is refused with the tool's documented exit code (22:
# the folder refused; 23: a revision file not as signed), the file and the
# reason named, and `revise` from it writes no font it refuses.
windows_tool() { scripts/wine-run.sh "$dir/wineprefix" "$PWD" "$dir" 'B:\src\tool\kanafix-tool.exe' "$@" </dev/null; }
status=0
windows_tool verify --host 'S:\samples\host' >"$work/out" 2>"$work/err" || status=$?
if ((status != 0)) || ! grep -qF '2 revision files verified' "$work/out"; then
  cat "$work/out" "$work/err" >&2
  echo "tool end to end: kanafix-tool.exe verify of the signed sample ended with $status" >&2
  exit 1
fi
echo "tool end to end: the signed sample host folder verifies"

# A test build announces a folder signed with the public test key and one
# without a manifest even with --quiet, as the silent run and scheduled
# tasks call it.
rm -rf "$work/unsigned" && mkdir -p "$work/unsigned" && cp samples/host/N-QRZ* "$work/unsigned/"
for case in "S:\samples\host|is signed with the public test key: not verified" \
            "B:\e2e-tool\unsigned|has no signed manifest: its revision files are not verified"; do
  host=${case%%|*} warning=${case#*|}
  status=0
  windows_tool search --quiet --host "$host" 'B:\e2e-tool\fonts' >"$work/out" 2>"$work/err" || status=$?
  if ! grep -qF "$warning" "$work/err"; then
    cat "$work/err" >&2
    echo "tool end to end: search --quiet from $host ended with $status without the warning '$warning'" >&2
    exit 1
  fi
done
echo "tool end to end: test-key and unsigned host folders announced even with --quiet"

# What is changed | how | verify's exit code | what the error names | the
# reason it gives | the fonts revise leaves as they were
both="${faces[*]}"
cases=(
  "$E2E_MANIFEST|digest|22|${E2E_MANIFEST%.*}|the signature does not match the manifest|$both"
  "$E2E_SIGNATURE|bit 40|22|${E2E_MANIFEST%.*}|the signature does not match the manifest|$both"
  "N-QRZTorivane-Regular.krv|bit 1000|23|N-QRZTorivane-Regular.krv|its SHA-256 differs from the signed manifest's|N-QRZTorivane-Regular"
)
for case in "${cases[@]}"; do
  IFS='|' read -r file how code named reason unrevised <<<"$case"
  rm -rf "$work/host" && cp -r samples/host "$work/host"
  if [[ "$how" == digest ]]; then
    e2e_change_digest "$work/host/$file" revision
  else
    e2e_flip_bit "$work/host/$file" "${how#bit }"
  fi
  status=0
  windows_tool verify --host 'B:\e2e-tool\host' >"$work/out" 2>"$work/err" || status=$?
  if ((status != code)) || ! cat "$work/out" "$work/err" | grep -F "$named" | grep -qF "$reason"; then
    cat "$work/out" "$work/err" >&2
    echo "tool end to end: verify with a changed $file ended with $status, not $code with its reason" >&2
    exit 1
  fi
  rm -rf "$work/fonts" && mkdir -p "$work/fonts/$folder"
  cp samples/installed/N-QRZ*.otf "$work/fonts/$folder/"
  status=0
  windows_tool revise --host 'B:\e2e-tool\host' --yes 'B:\e2e-tool\fonts' >"$work/out" 2>"$work/err" || status=$?
  if ((status != code)) || ! grep -F "$named" "$work/err" | grep -qF "$reason"; then
    cat "$work/out" "$work/err" >&2
    echo "tool end to end: revise from a host folder with a changed $file ended with $status without its reason" >&2
    exit 1
  fi
  for face in $unrevised; do
    if ! cmp -s "$work/fonts/$folder/$face.otf" "samples/installed/$face.otf"; then
      echo "tool end to end: revise from a host folder with a changed $file wrote $face" >&2
      exit 1
    fi
  done
done
echo "tool end to end: a changed manifest, signature or revision file is refused with its reason, nothing written from it"

# A listed revision file withheld: the silent run fails with 23 although the
# other font is revised, so a distribution tool never counts it a success.
rm -rf "$work/host" && cp -r samples/host "$work/host" && rm "$work/host/N-QRZTorivane-Bold.krv"
rm -rf "$work/fonts" && mkdir -p "$work/fonts/$folder"
cp samples/installed/N-QRZ*.otf "$work/fonts/$folder/"
status=0
scripts/wine-run.sh "$dir/wineprefix" "$PWD" "$dir" 'C:\windows\system32\cmd.exe' /c \
  'B:\e2e-tool\silent\kanafix-silent.cmd' --host 'B:\e2e-tool\host' 'B:\e2e-tool\fonts' \
  </dev/null >"$work/out" 2>"$work/err" || status=$?
if ((status != 23)) || ! grep -qF 'N-QRZTorivane-Bold.krv' "$work/err" ||
   ! cmp -s "$work/fonts/$folder/N-QRZTorivane-Bold.otf" samples/installed/N-QRZTorivane-Bold.otf; then
  cat "$work/err" >&2
  echo "tool end to end: the silent run without a listed revision file ended with $status, not 23" >&2
  exit 1
fi
e2e_check_revised "$work/fonts/$folder/N-QRZTorivane-Regular.otf" "$work/expected/N-QRZTorivane-Regular.otf" || exit 1
echo "tool end to end: the silent run fails with 23 when a listed revision file is withheld"
