#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR and checks what lands there, then
# makes the two Debian packages (kanafix-tool and kanafix) and checks them:
# their fields and contents, lintian (warnings fail, when it is installed),
# and dpkg installing and removing them in a scratch root whose package
# database holds this machine's copies of the packages they depend on: the
# tool alone where no window-system package is installed, then both; finally
# the installed tool, seen at its installed path, reads its revision files
# from the system's host folder. scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check-install: $*" >&2; exit 1; }
host_folder=/var/lib/kanafix/host

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root=$scratch/root/usr
for file in bin/kanafix-tool lib/kanafix/kanafix-tool lib/kanafix/Kanafix \
            share/man/man1/kanafix-tool.1.gz share/bash-completion/completions/kanafix-tool \
            share/applications/kanafix.desktop share/polkit-1/actions/org.kanafix.wizard.policy \
            share/doc/kanafix-tool/README.md share/doc/kanafix-tool/kanafix-tool.schema.json share/doc/kanafix-tool/copyright share/doc/kanafix/copyright; do
  [[ -e $root/$file ]] || fail "missing after install: /usr/$file"
done
[[ ! -e $root/lib/kanafix/host ]] || fail "the install made a host folder beside the programs"
[[ $(readlink "$root/bin/kanafix-tool") == ../lib/kanafix/kanafix-tool ]] || fail "bin/kanafix-tool is not a link to the program"
"$root/bin/kanafix-tool" --version | grep -qx "kanafix-tool (Kanafix) [0-9.]*" || fail "the installed tool does not run"
# A build that is not a release build says so, in --version and in the
# packages' versions and file names.
if grep -qx 'KANAFIX_RELEASE:BOOL=ON' "$build/CMakeCache.txt"; then release=true; else release=false; fi
if [[ $release == false ]]; then
  "$root/bin/kanafix-tool" --version | grep -qx "Test build: not for release." || fail "a test build's tool does not say so"
fi
grep -qx 'Exec=/usr/lib/kanafix/start-wizard' "$root/share/applications/kanafix.desktop" || fail "the desktop entry does not start the wizard's launcher"
[[ -x $root/lib/kanafix/start-wizard ]] || fail "the wizard's launcher is missing or not executable"
grep -qx 'exec pkexec /usr/lib/kanafix/Kanafix' "$root/lib/kanafix/start-wizard" || fail "the launcher does not start the wizard through pkexec"
sh -n "$root/lib/kanafix/start-wizard" || fail "the launcher does not parse"
grep -q '"org.freedesktop.policykit.exec.path">/usr/lib/kanafix/Kanafix<' "$root/share/polkit-1/actions/org.kanafix.wizard.policy" || fail "the polkit action names another program"
zcat "$root/share/man/man1/kanafix-tool.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "the man page has no exit codes"
bash -n "$root/share/bash-completion/completions/kanafix-tool" || fail "the completion script does not parse"
# Completion in a plain bash, without the bash-completion package.
complete_line() {
  bash --norc --noprofile -c 'source "$1"; read -ra COMP_WORDS <<< "$2"; [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kanafix_tool; echo "${COMPREPLY[*]}"' _ \
    "$root/share/bash-completion/completions/kanafix-tool" "$1"
}
[[ $(complete_line "kanafix-tool se") == "search seal" ]] || fail "completion does not offer search and seal"
[[ $(complete_line "kanafix-tool verify --") == "--host --json "* ]] || fail "completion does not know verify's options"
[[ $(complete_line "kanafix-tool seal --e") == "--expires" ]] || fail "completion does not know seal's options"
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

# --- The packages: fields and contents ---------------------------------------
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
tool_deb=$(ls "$build"/package/kanafix-tool_*.deb)
wizard_deb=$(ls "$build"/package/kanafix_*.deb)
field() { dpkg-deb --field "$1" "$2"; }
version=$(field "$tool_deb" Version)
if [[ $release == false && $version != *~test ]] || [[ $release == true && $version == *~test ]]; then
  fail "the package version $version does not tell a test build from a release build"
fi
[[ $(basename "$tool_deb") == "kanafix-tool_${version}_"*.deb ]] || fail "the package file name does not carry its version: $tool_deb"
tool_depends=$(field "$tool_deb" Depends)
wizard_depends=$(field "$wizard_deb" Depends)
grep -q 'libstdc++6' <<<"$tool_depends" || fail "kanafix-tool does not depend on its libraries: $tool_depends"
! grep -Eq 'qt|polkit|pkexec|fonts-|libx|libgl' <<<"$tool_depends" || fail "kanafix-tool depends on a window-system package: $tool_depends"
for dependency in "kanafix-tool (= $version)" pkexec fonts-ipafont-gothic libqt6widgets6; do
  grep -qF "$dependency" <<<"$wizard_depends" || fail "kanafix does not depend on $dependency: $wizard_depends"
done
tool_contents=$(dpkg-deb --contents "$tool_deb")
wizard_contents=$(dpkg-deb --contents "$wizard_deb")
has() { grep -q " $2\( ->\|$\)" <<<"$1"; }
for file in ./usr/bin/kanafix-tool ./usr/lib/kanafix/kanafix-tool ./usr/share/man/man1/kanafix-tool.1.gz \
            ./usr/share/bash-completion/completions/kanafix-tool ./usr/share/doc/kanafix-tool/copyright; do
  has "$tool_contents" "$file" || fail "kanafix-tool lacks $file"
done
for file in ./usr/lib/kanafix/Kanafix ./usr/lib/kanafix/start-wizard ./usr/share/applications/kanafix.desktop \
            ./usr/share/polkit-1/actions/org.kanafix.wizard.policy ./usr/share/doc/kanafix/copyright; do
  has "$wizard_contents" "$file" || fail "kanafix lacks $file"
  ! has "$tool_contents" "$file" || fail "kanafix-tool carries the wizard's $file"
done
! has "$wizard_contents" ./usr/lib/kanafix/kanafix-tool || fail "kanafix carries the tool as well"
! grep -Eq ' \./(var/|usr/lib/kanafix/host)' <<<"$tool_contents$wizard_contents" || fail "a package ships a host folder"
echo "packages: $(basename "$tool_deb") $(basename "$wizard_deb")"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --suppress-tags-from-file scripts/lintian-accepted "$tool_deb" "$wizard_deb"
fi

# --- dpkg: install, use, remove -----------------------------------------------
if [[ $(id -u) -ne 0 ]]; then
  echo "dpkg: skipped (installing into a scratch root needs root)"
  exit 0
fi
target=$scratch/target
admin=$target/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/available"
# Adds this machine's entries of the packages that DEBS depend on to the
# scratch database (dpkg checks only direct dependencies), with empty file
# lists as dpkg expects for installed packages.
add_dependencies() {
  /usr/bin/python3 - "$admin" "$@" <<'PY'
import os, re, subprocess, sys
admin, debs = sys.argv[1], sys.argv[2:]
wanted = set()
for deb in debs:
    depends = subprocess.run(['dpkg-deb', '--field', deb, 'Depends'], capture_output=True, text=True, check=True).stdout
    for alternative in re.split(r'[,|]', depends):
        name = alternative.strip().split(' ')[0].split(':')[0]
        if name and not name.startswith('kanafix'):
            wanted.add(name)
stanzas = open('/var/lib/dpkg/status', encoding='utf-8').read().strip().split('\n\n')
with open(os.path.join(admin, 'status'), 'a', encoding='utf-8') as status:
    for stanza in stanzas:
        fields = dict(re.findall(r'^([A-Za-z-]+): ?(.*)$', stanza, re.M))
        if fields.get('Package') in wanted and fields.get('Status') == 'install ok installed':
            status.write(stanza + '\n\n')
            name = fields['Package']
            if fields.get('Multi-Arch') == 'same':
                name += ':' + fields['Architecture']
            open(os.path.join(admin, 'info', name + '.list'), 'a').close()
            wanted.discard(fields['Package'])
if wanted:
    sys.exit('not installed on this machine: ' + ' '.join(sorted(wanted)))
PY
}
# The maintainer scripts run outside a chroot (the scratch root has no shell)
# and reach the scratch root through DPKG_ROOT, as Debian's scripts do.
scratch_dpkg() {
  dpkg --root="$target" --force-script-chrootless --no-triggers --log=/dev/null "$@"
}
touch "$admin/status"
add_dependencies "$tool_deb" || fail "the tool's dependencies are not installed on this machine"
scratch_dpkg -i "$tool_deb" >"$scratch/dpkg.out" 2>&1 || fail "the tool alone did not install: $(cat "$scratch/dpkg.out")"
[[ -x $target/usr/lib/kanafix/kanafix-tool && -d $target$host_folder ]] || fail "the tool's package left no program or no host folder"
[[ $(stat -c %a "$target$host_folder") == 755 ]] || fail "the host folder is not mode 0755"
if scratch_dpkg -i "$wizard_deb" >"$scratch/dpkg.out" 2>&1; then
  fail "the wizard installed where Qt, pkexec and the fonts are missing"
fi
for dependency in pkexec fonts-ipafont-gothic libqt6widgets6; do
  grep -q "kanafix depends on $dependency" "$scratch/dpkg.out" || fail "the wizard was not refused for $dependency: $(cat "$scratch/dpkg.out")"
done
add_dependencies "$wizard_deb" || fail "the wizard's dependencies are not installed on this machine"
scratch_dpkg --configure -a >/dev/null 2>&1 || true  # the refused wizard is left unpacked; settle it
scratch_dpkg -i "$wizard_deb" >"$scratch/dpkg.out" 2>&1 || fail "both packages did not install: $(cat "$scratch/dpkg.out")"
[[ -x $target/usr/lib/kanafix/Kanafix ]] || fail "the wizard's package left no wizard"

# The installed tool, where it is installed, reads the system's host folder:
# the scratch root is laid over /usr/lib and /var/lib in a mount namespace of
# its own, so nothing of this machine changes.
fonts=$scratch/fonts
mkdir -p "$fonts"
cp samples/installed/N-QRZ*.otf "$fonts/"
cp samples/host/N-QRZ* "$target$host_folder/"
if unshare --mount true 2>/dev/null; then
  found=$(unshare --mount sh -c '
    mount -t overlay overlay -o lowerdir="$1/usr/lib:/usr/lib" /usr/lib &&
    mount -t overlay overlay -o lowerdir="$1/var/lib:/var/lib" /var/lib || exit 99
    /usr/lib/kanafix/kanafix-tool search --json "$2"' sh "$target" "$fonts") || status=$?
  if [[ ${status:-0} -eq 99 ]]; then
    echo "host folder: skipped (no overlay mounts here)"
  else
    [[ ${status:-0} -eq 0 ]] || fail "the installed tool's search ended with ${status:-0}: $found"
    /usr/bin/python3 -c 'import json,sys; d=json.load(sys.stdin); sys.exit(0 if len(d["fonts"]) == 2 else 1)' \
      <<<"$found" || fail "the installed tool did not find the fonts of $host_folder's revision files: $found"
    echo "host folder: the installed tool reads $host_folder"
  fi
else
  echo "host folder: skipped (no mount namespaces here)"
fi

# Removing both leaves the administrator's revision files, and dpkg says
# nothing about it; purging removes the host folder once it is empty.
scratch_dpkg -r kanafix kanafix-tool >"$scratch/dpkg.out" 2>&1 || fail "removing the packages failed: $(cat "$scratch/dpkg.out")"
! grep -qi 'warning' "$scratch/dpkg.out" || fail "dpkg warned while removing: $(cat "$scratch/dpkg.out")"
ls "$target$host_folder"/N-QRZ* >/dev/null || fail "removing the packages took the revision files"
[[ ! -e $target/usr/lib/kanafix ]] || fail "removing the packages left /usr/lib/kanafix"
scratch_dpkg -P kanafix kanafix-tool >"$scratch/dpkg.out" 2>&1 || fail "purging failed: $(cat "$scratch/dpkg.out")"
ls "$target$host_folder"/N-QRZ* >/dev/null || fail "purging took the revision files"
echo "dpkg: the tool alone, then both; removed without a warning, revision files kept"
rm "$target$host_folder"/N-QRZ*
scratch_dpkg -i "$tool_deb" >"$scratch/dpkg.out" 2>&1 || fail "the tool did not install again: $(cat "$scratch/dpkg.out")"
scratch_dpkg -P kanafix-tool >"$scratch/dpkg.out" 2>&1 || fail "purging failed: $(cat "$scratch/dpkg.out")"
[[ ! -e $target$host_folder && ! -e $target/var/lib/kanafix ]] || fail "purging left the empty host folder"
echo "dpkg: purging removes the host folder once it is empty"
