#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR and checks what lands there, then
# makes the Debian package and checks it with dpkg-deb (and lintian when it
# is installed): scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root=$scratch/root/usr
for file in bin/kanafix-tool lib/kanafix/kanafix-tool lib/kanafix/Kanafix \
            share/man/man1/kanafix-tool.1.gz share/bash-completion/completions/kanafix-tool \
            share/applications/kanafix.desktop share/polkit-1/actions/org.kanafix.wizard.policy \
            share/doc/kanafix/README.md share/doc/kanafix/copyright; do
  [[ -e $root/$file ]] || fail "missing after install: /usr/$file"
done
[[ -d $root/lib/kanafix/host ]] || fail "missing after install: the host folder"
[[ $(readlink "$root/bin/kanafix-tool") == ../lib/kanafix/kanafix-tool ]] || fail "bin/kanafix-tool is not a link to the program"
"$root/bin/kanafix-tool" --version | grep -qx "kanafix-tool (Kanafix) [0-9.]*" || fail "the installed tool does not run"
grep -qx 'Exec=pkexec /usr/lib/kanafix/Kanafix' "$root/share/applications/kanafix.desktop" || fail "the desktop entry does not start the wizard through pkexec"
grep -q '"org.freedesktop.policykit.exec.path">/usr/lib/kanafix/Kanafix<' "$root/share/polkit-1/actions/org.kanafix.wizard.policy" || fail "the polkit action names another program"
zcat "$root/share/man/man1/kanafix-tool.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "the man page has no exit codes"
bash -n "$root/share/bash-completion/completions/kanafix-tool" || fail "the completion script does not parse"
for size in 16 24 32 48 64 128 256; do
  /usr/bin/python3 - "$root/share/icons/hicolor/${size}x${size}/apps/kanafix.png" "$size" <<'PY' || fail "icon ${size}x${size} is not a PNG of that size"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
width, height = struct.unpack('>II', data[16:24])
assert width == height == int(sys.argv[2])
raw = zlib.decompress(data[data.index(b'IDAT') + 4:data.index(b'IEND') - 8])
assert len(raw) == height * (1 + 4 * width)
alphas = [raw[row * (1 + 4 * width) + 1 + 4 * x + 3] for row in range(height) for x in range(width)]
assert max(alphas) == 255 and min(alphas) == 0  # a tile on a clear ground
PY
done
echo "install: every file in place"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/kanafix_*.deb)
info=$(dpkg-deb --info "$deb")
grep -q '^ Depends: .*fonts-ipafont-gothic' <<<"$info" || fail "the package does not depend on fonts-ipafont-gothic"
grep -q '^ Depends: .*libqt6widgets6' <<<"$info" || fail "the package does not depend on the Qt 6 libraries"
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/kanafix-tool ./usr/lib/kanafix/Kanafix ./usr/lib/kanafix/host/ \
            ./usr/share/applications/kanafix.desktop ./usr/share/man/man1/kanafix-tool.1.gz; do
  grep -q " $file\( ->\|$\)" <<<"$contents" || fail "the package lacks $file"
done
echo "package: $(basename "$deb")"
if command -v lintian >/dev/null; then
  # Errors fail the check; warnings are shown.
  lintian --fail-on error --suppress-tags-from-file scripts/lintian-accepted "$deb"
fi
