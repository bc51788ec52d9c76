#!/usr/bin/env bash
# End-to-end runs of the Windows wizard under wine, driven with real keys:
# the Windows package (scripts/package-windows.sh) is unzipped into a fresh
# wine prefix whose only drive is C:, with the sample's Regular font installed
# in C:\Fonts; Kanafix.exe starts; 次へ, the search of the prefix's drives,
# 実行, the progress window and the closing message follow, answered with
# the keyboard through xdotool. The installed font must then hold the bytes
# that the Linux build's kanafix-tool makes from the same inputs.
# Then the package's signed host folder is tampered with (one changed bit
# in a digest its manifest lists): the wizard must refuse every revision
# file of it, showing after the start dialog the very message it shows for
# an empty host folder (112, compared picture to picture) and no main
# window, and leave the installed font untouched.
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

start_wizard() {
  wine 'C:\Kanafix\Kanafix.exe' </dev/null >"$work/wizard.log" 2>&1 &
  wizard=$!
}
# Waits for the start dialog. The first program of a fresh prefix may wait
# for wine to finish setting the prefix up, so the wait is long; a failure
# says what was on the screen and what the wizard printed.
wait_start_dialog() {
  local id
  if id=$(wait_window 'Torivane' 180); then
    echo "$id"
    return 0
  fi
  local running=ended
  kill -0 "$wizard" 2>/dev/null && running=running
  local shown
  shown=$(for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            xdotool getwindowname "$w" 2>/dev/null; done | paste -sd '|' || true)
  fail "no start dialog (the wizard is $running; windows shown: ${shown:-none}; its output: $(tr '\n' ' ' <"$work/wizard.log"))"
}
wait_wizard_end() {
  for _ in $(seq 300); do
    kill -0 "$wizard" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$wizard" 2>/dev/null && fail "the wizard did not end"
  wait "$wizard" || true
}
# The windows named like the main window that are as wide as it.
wide_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name 'Torivane' 2>/dev/null); do
    if (($(width "$id") > 600)); then
      echo "$id"
    fi
  done
}

start_wizard
start=$(wait_start_dialog)
echo "start dialog: $start"
press "$start" Return                     # 次へ, the default button
# The search window may come and go quickly; the main window has the start
# dialog's caption and is wider.
main=
for _ in $(seq 600); do
  main=$(wide_windows | grep -vx "$start" | tail -n1 || true)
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
wait_wizard_end

cmp "$installed" "$work/expected.otf" || fail "the installed font is not the revised one"
echo "wizard end to end: the installed font was revised to the expected bytes"

# A run that must stop at a message after the start dialog, with no main
# window and no font written; what the message shows (its picture's digest,
# scripts/x-window-digest.py) goes to the file `shown`.
run_to_message() {
  local shown=$1 start message
  start_wizard
  start=$(wait_start_dialog)
  press "$start" Return                   # 次へ
  message=$(wait_window '確' 60) || fail "no message after the start dialog"
  [[ -z "$(wide_windows)" ]] || fail "the main window was shown"
  # Painted before it is read: a window that has just mapped can still be
  # black.
  sleep 2
  scripts/x-window-digest.py "$message" >"$shown" || fail "the message's window could not be read"
  press "$message" Return                 # 了　解
  wait_wizard_end
  [[ -z "$(wide_windows)" ]] || fail "the main window was shown"
}

host=$prefix/drive_c/Kanafix/host
cp "samples/installed/$font.otf" "$installed"
e2e_change_digest "$host/$E2E_MANIFEST" revision
run_to_message "$work/tampered.shown"
cmp -s "$installed" "samples/installed/$font.otf" || fail "the font was written from a tampered host folder"

# The same message with nothing in the host folder: 112 as the wizard
# shows it for an empty catalogue.
mv "$host" "$host.tampered" && mkdir "$host"
run_to_message "$work/empty.shown"
cmp -s "$work/tampered.shown" "$work/empty.shown" ||
  fail "the message for a tampered host folder is not message 112 ($(cat "$work/tampered.shown"), $(cat "$work/empty.shown"))"
echo "wizard end to end: a tampered host folder ends at message 112 with the font untouched"
