#!/usr/bin/env bash
# Makes the Windows package, holding the wizard Kanafix.exe, the command-line
# companion kanafix-tool.exe and its silent run for distribution tools, the
# `host` folder with its revision files and signed manifest, and a short
# Japanese read-me for end users. Builds the two programs with mingw-w64
# first (build-win/, configured with the defaults when it is not there yet).
#   scripts/package-windows.sh [BUILD-DIR] [HOST-DIR]
# A release build (configured with KANAFIX_RELEASE=ON) makes
# BUILD-DIR/Kanafix-windows.zip and needs HOST-DIR, the vendor's sealed host
# folder and the vendor's code-signing certificate (scripts/sign-windows.sh).
# Any other build is a test build: it makes
# BUILD-DIR/Kanafix-windows-test.zip with the bundled sample's host folder
# (signed with the public test key) unless HOST-DIR is given, and its read-me
# starts by saying it is a test package.
set -euo pipefail
umask 022  # the modes the zip records
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true  # compiles shared with other clones through ccache

dir=${1:-build-win}
if [[ ! -f "$dir/build.ninja" ]]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" --target Kanafix kanafix-tool --parallel "$(nproc)"
if grep -qx 'KANAFIX_RELEASE:BOOL=ON' "$dir/CMakeCache.txt"; then
  release=true
  host_dir=${2:?a release package needs the sealed host folder of the vendor: scripts/package-windows.sh BUILD-DIR HOST-DIR}
  [[ -f $host_dir/kanafix-manifest.txt && -f $host_dir/kanafix-manifest.sig ]] ||
    { echo "package-windows: $host_dir has no signed manifest" >&2; exit 1; }
  zip_name=Kanafix-windows.zip
else
  release=false
  host_dir=${2:-samples/host}
  zip_name=Kanafix-windows-test.zip
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=$stage/Kanafix
mkdir -p "$top/host"
install -m 0755 "$dir/src/app/Kanafix.exe" "$dir/src/tool/kanafix-tool.exe" "$top/"
# The time of the last commit (or a fixed one outside a checkout) stands for
# every time in the package: strip writes it into the programs' headers
# instead of the time of the day, and every file gets it.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1291161600)}
SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip "$top/Kanafix.exe" "$top/kanafix-tool.exe"
# Signed with the vendor's certificate (scripts/sign-windows.sh says where it
# comes from): a release always, a test build when a certificate is given.
# Unsigned, a downloaded program meets SmartScreen and an "unknown
# publisher" prompt.
if [[ $release == true || -n ${KANAFIX_SIGN_PKCS12:-}${KANAFIX_SIGN_CERT:-} ]]; then
  SOURCE_DATE_EPOCH=$epoch scripts/sign-windows.sh "$top/Kanafix.exe" "$top/kanafix-tool.exe"
fi
install -m 0644 "$host_dir"/N-QRZ* "$host_dir"/kanafix-manifest.txt "$host_dir"/kanafix-manifest.sig "$top/host/"
# Windows' own editor reads the read-me best as UTF-8 with a byte-order mark
# and CR LF line ends. A test package's read-me says first what it is.
readme=(packaging/windows/README_ja.txt)
if [[ $release == false ]]; then
  readme=(packaging/windows/TEST_BUILD_ja.txt packaging/windows/README_ja.txt)
fi
{ printf '\xEF\xBB\xBF'; cat "${readme[@]}" | sed 's/$/\r/'; } > "$top/README_ja.txt"
# The silent run for software-distribution tools, with the CR LF line ends
# of a Windows batch file.
sed 's/$/\r/' contrib/windows/kanafix-silent.cmd > "$top/kanafix-silent.cmd"

# Fixed times, sorted order, no owners or extra fields: the same sources
# make the same bytes.
find "$stage/Kanafix" -exec touch -h -d "@$epoch" {} +
zipfile=$PWD/$dir/$zip_name
rm -f "$zipfile"
(cd "$stage" && find Kanafix -print | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zipfile")
echo "$zipfile"
unzip -l "$zipfile"
