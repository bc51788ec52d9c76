#!/usr/bin/env bash
# Runs a program of the Windows build under wine, in that build's own wine
# prefix: scripts/wine-run.sh PREFIX SOURCE_DIR BINARY_DIR [PROGRAM [ARGS...]]
# Without a program it only makes the prefix and starts its session.
# CMake uses it as the emulator of the Windows build (cmake/mingw-w64-x86_64.cmake),
# for the test listing at build time as well as for CTest.
#
# The prefix is made on first use. It has no Z: drive (wine's view of the
# whole host file system), so a search of every fixed drive stays inside
# the prefix; the checkout and the build folder are drives S: and B:
# instead, which is how the tests of the Windows build find them. The
# prefix's session (a persistent wineserver and wine's services) is started
# once, with no output attached: services started by a test would inherit
# its output and keep CTest waiting.
set -euo pipefail

prefix=$1 source_dir=$2 binary_dir=$3
shift 3

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree=;mshtml="
# The system's own code page for the A functions stays the Western one here:
# the programs must not depend on it (they call the W functions). Programs
# with windows ask for the Japanese locale (KANAFIX_WINE_LANG, with LOCPATH
# naming where it is compiled), as the wizard's users have it.
export LANG=${KANAFIX_WINE_LANG:-C.UTF-8} LC_ALL=${KANAFIX_WINE_LANG:-C.UTF-8}

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [[ ! -f "$prefix/system.reg" ]]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&-
    # The dialogs' fonts on the installed Japanese gothic (the proportional
    # one, as on a Japanese system), and one wine desktop of a fixed size
    # that draws the windows' caption bars. Read when a session starts.
    for face in 'ＭＳ Ｐゴシック' 'MS UI Gothic'; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f \
        </dev/null >/dev/null 2>&1 9>&-
    done
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d kanafix /f </dev/null >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v kanafix /t REG_SZ /d 1024x768 /f \
      </dev/null >/dev/null 2>&1 9>&-
    # The symbol font of the caption bars' buttons, which wine does not
    # find in its own font folder otherwise.
    if [[ -f /usr/share/wine/fonts/marlett.ttf ]]; then
      cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
    fi
    # The drives are read when the session starts: end this one first.
    wineserver -k 9>&- || true
    wineserver -w 9>&- || true
    rm -f "$prefix/dosdevices/z:"
    ln -sfn "$source_dir" "$prefix/dosdevices/s:"
    ln -sfn "$binary_dir" "$prefix/dosdevices/b:"
  fi
  # Links for the tests that links are not followed. Wine makes none of its
  # own (it has no reparse points) but shows host links to folders as
  # reparse points: each set is real/, folder-link -> real,
  # file-link.otf -> real/file.otf and loop -> . (tests/support/temp_dir.h).
  for set in links file-links search found-font; do
    mkdir -p "$prefix/drive_c/kanafix-links/$set/real"
    ln -sfn real "$prefix/drive_c/kanafix-links/$set/folder-link"
    ln -sfn real/file.otf "$prefix/drive_c/kanafix-links/$set/file-link.otf"
    ln -sfn . "$prefix/drive_c/kanafix-links/$set/loop"
  done
  # A small drive of its own for the tests that walk a drive root (T:), read
  # when a session starts.
  mkdir -p "$binary_dir/wine-drive-t"
  if [[ ! -e "$prefix/dosdevices/t:" ]]; then
    ln -sfn "$binary_dir/wine-drive-t" "$prefix/dosdevices/t:"
  fi
  # 0: a persistent server was started now, its services follow; 2: one
  # runs. Neither may keep the lock or an output of ours open.
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"

if (($#)); then
  exec wine "$@"
fi
