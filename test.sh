#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: once in
# the ordinary build, once under AddressSanitizer and UBSan, and once in the
# Windows build under wine; then runs the fuzz targets over their corpora and
# fuzzes each for a minute. Each stage's wall time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")"

stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage_name=""
# Starts a stage: closes the one before it and prints the heading.
stage() {
  finish_stage
  stage_name=$1
  stage_started=$SECONDS
  echo "== $1 =="
}
finish_stage() {
  if [[ -n "$stage_name" ]]; then
    stage_names+=("$stage_name")
    stage_seconds+=($((SECONDS - stage_started)))
  fi
  stage_name=""
}
print_stage_times() {
  local status=$?
  finish_stage
  echo "== Stage times =="
  local i
  for i in "${!stage_names[@]}"; do
    printf '%6d s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
  done
  printf '%6d s  in all\n' "$SECONDS"
  return "$status"
}
trap print_stage_times EXIT

stage "Installing what is missing"
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

stage "Build (build/)"
scripts/build.sh build
stage "Tests"
ctest --test-dir build --output-on-failure --parallel "$jobs"
stage "Install into a scratch DESTDIR; the Debian package"
scripts/check-install.sh build
stage "The example Ansible playbook, run on this machine"
scripts/check-ansible.sh build

stage "Build with AddressSanitizer and UBSan (build-asan/)"
scripts/build.sh build-asan -DKANAFIX_SANITIZE=ON -DKANAFIX_WITH_BENCH=OFF
stage "Tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

stage "Windows build (build-win/) and its tests under wine"
scripts/test-windows.sh

stage "Fuzzing (build-fuzz/)"
scripts/test-fuzz.sh
