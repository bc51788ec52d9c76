#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the programs of the
# ordinary build (build/, GCC) for the install, the Debian packages and the
# Ansible playbook; every test through CTest once, natively under
# AddressSanitizer and UBSan (build-asan/, clang, one unity build that also
# makes the fuzz targets); the Windows build and its tests under wine; then
# the fuzz targets over their corpora and fuzzed for a minute each, as many
# at once as there are processors. Each stage's wall time is printed at the
# end.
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

# The sanitizer build: clang, so that the fuzz targets (libFuzzer) come from
# the same objects as the tests.
sanitized=(-DCMAKE_CXX_COMPILER=clang++ -DKANAFIX_SANITIZE=ON -DKANAFIX_FUZZ=ON -DCMAKE_UNITY_BUILD=ON)

stage "Build the programs (build/)"
scripts/build.sh build --target kanafix_programs

stage "Build the tests and the fuzz targets with AddressSanitizer and UBSan (build-asan/)"
scripts/build.sh build-asan "${sanitized[@]}"
stage "Tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

stage "Install into a scratch DESTDIR; the Debian package"
scripts/check-install.sh build
stage "The example Ansible playbook, run on this machine"
scripts/check-ansible.sh build

stage "Windows build (build-win/) and its tests under wine"
scripts/test-windows.sh

stage "Fuzzing (build-asan/fuzz/)"
scripts/test-fuzz.sh
