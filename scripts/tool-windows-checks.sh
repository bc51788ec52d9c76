#!/usr/bin/env bash
# What a Windows user and administrator meet beyond a plain run, under wine
# in the Windows build's test prefix (scripts/wine-run.sh):
#  - the catalogue's texts, filled with the same sample arguments, read the
#    same in the Windows build as in the Linux build;
#  - a backup folder given below a drive's root, in the long form or on a
#    share is made there and restored from there, whatever the current
#    folder;
#  - the silent run's exit code for each kind of outcome;
#  - output to a file or pipe ends its lines with CR LF, and the notice
#    about escaped names is a line of its own;
#  - the programs signed with a throw-away certificate verify, and a
#    changed signed program does not.
#   scripts/tool-windows-checks.sh BUILD-WIN-DIR LINUX-BUILD-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/e2e-fonts.sh

dir=$(realpath "$1") linux=$(realpath "$2")
prefix=$dir/wineprefix
work=$dir/e2e-checks
rm -rf "$work"
mkdir -p "$work"
fail() { echo "windows checks: $*" >&2; exit 1; }
wine_in() { scripts/wine-run.sh "$prefix" "$PWD" "$dir" "$@" </dev/null; }
export LOCPATH=${LOCPATH:-$dir/locale}
if [[ ! -f "$LOCPATH/ja_JP.UTF-8/LC_CTYPE" ]]; then
  mkdir -p "$LOCPATH"
  localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8" 2>/dev/null || [[ -f "$LOCPATH/ja_JP.UTF-8/LC_CTYPE" ]]
fi
japanese() { KANAFIX_WINE_LANG=ja_JP.UTF-8 wine_in "$@"; }
tool='B:\src\tool\kanafix-tool.exe'
faces=(N-QRZTorivane-Regular N-QRZTorivane-Bold)

# --- The catalogue's texts, filled, the same on both systems.
[[ -x $linux/tests/texts/kanafix_texts_tests ]] || cmake --build "$linux" --target kanafix_texts_tests >/dev/null
KANAFIX_FORMATTED_TEXTS=$work/texts-linux.txt "$linux/tests/texts/kanafix_texts_tests" \
  --gtest_filter='CatalogueFormatting.*' >/dev/null || fail "the Linux build's catalogue test failed"
KANAFIX_FORMATTED_TEXTS='B:\e2e-checks\texts-windows.txt' wine_in 'B:\tests\texts\kanafix_texts_tests.exe' \
  --gtest_filter='CatalogueFormatting.*' >/dev/null || fail "the Windows build's catalogue test failed"
# Name, text, filled text; a few texts are worded for each system (root or
# administrator rights), the others must be filled the same.
compared=$(awk -F '\t' '
  NR == FNR { text[$1] = $2; filled[$1] = $3; next }
  !($1 in text) { print "only on Windows: " $1 > "/dev/stderr"; bad = 1; next }
  text[$1] == $2 { same++; if (filled[$1] != $3) { print $1 ": " filled[$1] " <> " $3 > "/dev/stderr"; bad = 1 } }
  END { if (bad) exit 1; print same }' "$work/texts-linux.txt" "$work/texts-windows.txt") ||
  fail "the catalogue's filled texts differ between the Linux and the Windows build"
((compared > 500)) || fail "only $compared catalogue texts were compared"
echo "windows checks: $compared filled catalogue texts read the same on Linux and Windows"

# --- Backups below a root, made and restored from another current folder.
# A share for the UNC form: wine reaches \\server\share\ through
# dosdevices/unc/server/share.
mkdir -p "$prefix/dosdevices/unc/kanafix-server" "$work/share"
ln -sfn "$work/share" "$prefix/dosdevices/unc/kanafix-server/share"
mkdir -p "$work/elsewhere"
# The form given | where it lands on the host (below the prefix's C: or the share)
cases=(
  'C:\KanafixBackup|'"$prefix"'/drive_c/KanafixBackup'
  'C:\|'"$prefix"'/drive_c'
  '\\?\C:\KanafixLong\Backup|'"$prefix"'/drive_c/KanafixLong/Backup'
  '\\kanafix-server\share\Backup|'"$work"'/share/Backup'
)
for case in "${cases[@]}"; do
  form=${case%%|*} landing=${case#*|}
  rm -rf "$work/fonts" "$prefix/drive_c/KanafixBackup" "$prefix/drive_c/KanafixLong" "$work/share/Backup" \
    "$prefix"/drive_c/kanafix-run-*
  mkdir -p "$work/fonts"
  for face in "${faces[@]}"; do cp "samples/installed/$face.otf" "$work/fonts/"; done
  status=0
  wine_in 'C:\windows\system32\cmd.exe' /c "cd /d B:\\e2e-checks\\elsewhere && $tool revise --yes --quiet --host S:\\samples\\host --backup $form B:\\e2e-checks\\fonts" \
    >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || { cat "$work/err" >&2; fail "revise --backup $form ended with $status"; }
  for face in "${faces[@]}"; do
    # Each run keeps its copies in a run folder of its own below the folder given.
    copies=("$landing"/kanafix-run-*/B/e2e-checks/fonts/"$face".otf.kanafix-backup)
    copy=${copies[0]}
    ((${#copies[@]} == 1)) && [[ -f $copy ]] ||
      { find "$landing" -maxdepth 6 >&2 || true; fail "revise --backup $form kept no copy of $face in a run folder below $landing"; }
    cmp -s "$copy" "samples/installed/$face.otf" || fail "the copy of $face below $form is not the installed font"
  done
  [[ -z $(ls -A "$work/elsewhere") ]] || fail "revise --backup $form wrote into the current folder: $(ls -A "$work/elsewhere")"
  status=0
  wine_in 'C:\windows\system32\cmd.exe' /c "cd /d B:\\e2e-checks\\elsewhere && $tool restore --yes $form" \
    >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || { cat "$work/err" >&2; fail "restore --yes $form ended with $status"; }
  for face in "${faces[@]}"; do
    cmp -s "$work/fonts/$face.otf" "samples/installed/$face.otf" || fail "restore --yes $form did not put $face back"
  done
done
rm -rf "$prefix/drive_c/KanafixBackup" "$prefix/drive_c/KanafixLong" "$prefix"/drive_c/kanafix-run-* \
  "$prefix/dosdevices/unc/kanafix-server"
echo "windows checks: backups made below C:\\, C:\\X, \\\\?\\C:\\X and \\\\server\\share\\X from another folder, and restored from there"

# --- The silent run: its exit code from what the run did.
mkdir -p "$work/silent"
cp "$dir/src/tool/kanafix-tool.exe" "$work/silent/"
sed 's/$/\r/' contrib/windows/kanafix-silent.cmd >"$work/silent/kanafix-silent.cmd"
fresh_fonts() {
  rm -rf "$work/fonts-a" "$work/fonts-b" "$work/silent-backup"
  mkdir -p "$work/fonts-a" "$work/fonts-b"
  for face in "${faces[@]}"; do
    cp "samples/installed/$face.otf" "$work/fonts-a/"
    cp "samples/installed/$face.otf" "$work/fonts-b/"
  done
}
# A host folder whose signature was changed (refused: 22).
rm -rf "$work/host-tampered"
mkdir -p "$work/host-tampered"
cp samples/host/* "$work/host-tampered/"
e2e_flip_bit "$work/host-tampered/$E2E_SIGNATURE" 40
# (wine hands on the low 8 bits of an exit code: 3010 arrives as 194.)
# What the run meets | the host folder | extra arguments | the tool's own
# code (in the JSON result) | the silent run's code
rows=(
  "fonts to revise|S:\\samples\\host||0|$((3010 % 256))"
  "nothing left to do|S:\\samples\\host||0|0"
  "fonts revised, a candidate unreadable (20)|S:\\samples\\host||20|$((3010 % 256))"
  "a font failed, the others revised|S:\\samples\\host|--backup B:\\e2e-checks\\silent-backup|24|24"
  "the host folder refused|B:\\e2e-checks\\host-tampered||22|22"
  "the command line refused|S:\\samples\\host|--no-such-option|64|64"
)
fresh_fonts
for row in "${rows[@]}"; do
  IFS='|' read -r what host extra tool_code expected <<<"$row"
  if [[ $what == "fonts revised, a candidate unreadable (20)" ]]; then
    fresh_fonts
    # A candidate by name that is no file: the tool cannot read it.
    mkdir -p "$work/fonts-b/odd"
    mkfifo "$work/fonts-b/odd/${faces[0]}.otf"
  elif [[ $what == "a font failed, the others revised" ]]; then
    fresh_fonts
    # fonts-a's fonts are read-only (wine shows a file without write
    # permission so): kept in the backup, but not replaced.
    chmod a-w "$work"/fonts-a/*.otf
  fi
  status=0
  # shellcheck disable=SC2086
  wine_in 'C:\windows\system32\cmd.exe' /c 'B:\e2e-checks\silent\kanafix-silent.cmd' --host "$host" $extra \
    'B:\e2e-checks\fonts-a' 'B:\e2e-checks\fonts-b' >"$work/out" 2>"$work/err" || status=$?
  if ((status != expected)) ||
     ! grep -qF "\"result\": {\"exitCode\": $tool_code," "$prefix"/drive_c/users/*/Temp/kanafix-silent.json; then
    cat "$work/err" >&2
    cat "$prefix"/drive_c/users/*/Temp/kanafix-silent.json >&2 2>/dev/null || true
    fail "the silent run ($what) ended with $status, not $expected (the tool's code: $tool_code)"
  fi
done
echo "windows checks: the silent run's code for revised, nothing left, unreadable candidate, failed font and refused runs"

# --- Output to a file: CR LF line ends; the notice about a name that code
# page 932 cannot hold (𠮷) on a line of its own, also where standard output
# and error go to one file and the list is longer than one write.
rm -rf "$work/fonts-a" "$work/fonts-b" "$work/names"
for n in $(seq 10 99); do
  mkdir -p "$work/names/𠮷$n"
  cp "samples/installed/${faces[0]}.otf" "$work/names/𠮷$n/"
done
japanese 'C:\windows\system32\cmd.exe' /c "$tool search --host S:\\samples\\host B:\\e2e-checks\\names >B:\\e2e-checks\\search.txt 2>&1" || true
if [[ $(grep -c $'^B:.*\\\\U00020BB7[0-9]*\\\\N-QRZ[^\\\\]*\.otf\r$' "$work/search.txt") != 90 ]] ||
   ! grep -q $'^kanafix-tool: .*\\\\uXXXX.*\r$' <(iconv -f CP932 -t UTF-8 "$work/search.txt") ||
   grep -q $'[^\r]$' "$work/search.txt"; then
  od -c "$work/search.txt" | head -40 >&2
  fail "search to a file: lines without CR LF, or the notice not on a line of its own"
fi
echo "windows checks: output to a file ends lines with CR LF; the escaped-name notice is a line of its own"

# --- Signing: both programs signed with a throw-away certificate verify;
# a signed program changed afterwards does not; signed, the tool still runs.
mkdir -p "$work/sign"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign/key.pem" -out "$work/sign/cert.pem" -days 2 \
  -subj "/CN=Kanafix test signing" -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  2>/dev/null
cp "$dir/src/app/Kanafix.exe" "$dir/src/tool/kanafix-tool.exe" "$work/sign/" 2>/dev/null ||
  cp "$dir/src/tool/kanafix-tool.exe" "$work/sign/"
KANAFIX_SIGN_CERT=$work/sign/cert.pem KANAFIX_SIGN_KEY=$work/sign/key.pem scripts/sign-windows.sh "$work/sign/"*.exe
for program in "$work/sign/"*.exe; do
  osslsigncode verify -CAfile "$work/sign/cert.pem" -in "$program" >"$work/sign/verify" 2>&1 ||
    { cat "$work/sign/verify" >&2; fail "$(basename "$program") signed with the test certificate does not verify"; }
done
cp "$work/sign/kanafix-tool.exe" "$work/sign/changed.exe"
e2e_flip_bit "$work/sign/changed.exe" 4096
if osslsigncode verify -CAfile "$work/sign/cert.pem" -in "$work/sign/changed.exe" >/dev/null 2>&1; then
  fail "a signed program changed afterwards still verifies"
fi
wine_in 'B:\e2e-checks\sign\kanafix-tool.exe' --version >"$work/out" 2>&1 || fail "the signed kanafix-tool.exe does not run"
echo "windows checks: the programs signed with a test certificate verify, a changed one does not"
