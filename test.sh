#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: once in
# the ordinary build, once under AddressSanitizer and UBSan, and once in the
# Windows build under wine; then runs the fuzz targets over their corpora and
# fuzzes each for a minute.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== Build (build/) =="
scripts/build.sh build
echo "== Tests =="
ctest --test-dir build --output-on-failure --parallel "$jobs"
echo "== Install into a scratch DESTDIR; the Debian package =="
scripts/check-install.sh build
echo "== The example Ansible playbook, run on this machine =="
scripts/check-ansible.sh build

echo "== Build with AddressSanitizer and UBSan (build-asan/) =="
scripts/build.sh build-asan -DKANAFIX_SANITIZE=ON -DKANAFIX_WITH_BENCH=OFF
echo "== Tests under the sanitizers =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

echo "== Windows build (build-win/) and its tests under wine =="
scripts/test-windows.sh

echo "== Fuzzing (build-fuzz/) =="
scripts/test-fuzz.sh
