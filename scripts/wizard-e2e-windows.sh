#!/usr/bin/env bash
# One end-to-end run of the Windows wizard under wine, driven with real keys:
# the Windows package (scripts/package-windows.sh) is unzipped into a fresh
# wine prefix whose only drive is C:, with the sample's Regular font installed
# in C:\Fonts; Kanafix.exe starts; 次へ, the search of the prefix's drives,
# 実行, the progress window and the closing message follow, answered with
# the keyboard through xdotool. The installed font must then hold the bytes
# that the Linux build's kanafix-tool makes from the same inputs.
#   scripts/wizard-e2e-windows.sh ZIP LINUX-KANAFIX-TOOL WORK-DIR
# Needs DISPLAY (an X server without a window manager, such as Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/e2e-fonts.sh

zip=$(realpath "$1") tool=$(realpath "$2") work=$3
font=N-QRZTorivane-Regular
mkdir -p "$work"
work=$(realpath "$work")
prefix=$work/prefix

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 LOCPATH=${LOCPATH:?the compiled Japanese locale}

fail() {
  echo "wizard end to end: $*" >&2
  exit 1
}
finish() {
  wineserver -k 2>/dev/null || true
}
trap finish EXIT

# A fresh prefix: only drive C:, the dialogs' fonts on the installed gothic.
# Without wine's own desktop every dialog is an X window of its own, named
# by its caption, which xdotool finds.
rm -rf "$prefix"
wine wineboot --init </dev/null >/dev/null 2>&1
for face in 'ＭＳ Ｐゴシック' 'MS UI Gothic'; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
done
if [[ -f /usr/share/wine/fonts/marlett.ttf ]]; then
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
fi
wineserver -k
wineserver -w
rm -f "$prefix/dosdevices/z:"

unzip -q "$zip" -d "$prefix/drive_c"
mkdir -p "$prefix/drive_c/Fonts"
installed=$prefix/drive_c/Fonts/$font.otf
cp "samples/installed/$font.otf" "$installed"
e2e_expected_font "$tool" "$installed" "samples/host/$font.krv" "$work/expected.otf"

# The window whose caption matches, visible, within `seconds`.
wait_window() {
  local name=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Focuses the window and presses `key` in it.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  sleep 0.5
  xdotool key "$2"
}
width() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}

wine 'C:\Kanafix\Kanafix.exe' </dev/null >/dev/null 2>&1 &
wizard=$!

start=$(wait_window 'Torivane' 60) || fail "no start dialog"
echo "start dialog: $start"
press "$start" Return                     # 次へ, the default button
# The search window may come and go quickly; the main window has the start
# dialog's caption and is wider.
main=
for _ in $(seq 600); do
  for id in $(xdotool search --onlyvisible --name 'Torivane' 2>/dev/null); do
    if [[ "$id" != "$start" ]] && (($(width "$id") > 600)); then
      main=$id
    fi
  done
  [[ -n "$main" ]] && break
  sleep 0.1
done
[[ -n "$main" ]] || fail "no main window after the search"
echo "main window: $main"
press "$main" Return                      # 実行, which has the focus
progress=$(wait_window 'フォントを改訂中' 30) || fail "no progress window"
echo "progress window: $progress"
closing=$(wait_window '確' 60) || fail "no closing message"
echo "closing message: $closing"
press "$closing" Escape                   # キャンセル: no restart
for _ in $(seq 300); do
  kill -0 "$wizard" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$wizard" 2>/dev/null && fail "the wizard did not end"

cmp "$installed" "$work/expected.otf" || fail "the installed font is not the revised one"
echo "wizard end to end: the installed font was revised to the expected bytes"
