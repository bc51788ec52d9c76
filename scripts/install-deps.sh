#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  python3 python3-fonttools
  xvfb xauth fonts-ipafont-gothic
  xdelta3
  fd-find  # search_bench compares the font search with it (and with find)
  libssl-dev  # libcrypto: the host folder manifest's SHA-256 and signature checks
  openssl  # the configure step reads the trusted keys with it; tests make throw-away keys
  ccache  # rebuilds of unchanged files are quick (scripts/build.sh uses it when present)
  # The Windows build: mingw-w64 (-posix compilers, windres) and wine to run its tests.
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64
  zip unzip  # the Windows package (scripts/package-windows.sh)
  osslsigncode  # signs the Windows programs (scripts/sign-windows.sh); checked with a throw-away certificate
  fonts-wine  # wine's own fonts: the caption bar's buttons of the Windows wizard
  locales  # the Japanese locale the Windows wizard's tests run in (localedef)
  xdotool  # real keys for the Windows wizard's end-to-end run
  ansible-core  # runs the example playbook in contrib/ansible in ./test.sh
  lintian       # checks the Debian packages in ./test.sh
  pkexec        # the wizard's package depends on it (scripts/check-install.sh installs both packages)
  # clang and its libFuzzer runtime: the fuzz targets (scripts/test-fuzz.sh)
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
