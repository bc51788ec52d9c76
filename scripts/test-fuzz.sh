#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang under AddressSanitizer and
# UBSan, runs each over its seed corpus and its regression inputs, then
# fuzzes each for a bounded time (KANAFIX_FUZZ_SECONDS, default 60). Any
# finding fails the script; the input that caused it is kept in
# build-fuzz/findings/ and the target's output in build-fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${KANAFIX_FUZZ_SECONDS:-60}
build=build-fuzz
targets=(installed_font revision_file revise_in_memory revision_builder backup_record manifest)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true  # a second clone reuses what this one compiled
fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

findings="$build/findings"
rm -rf "$findings" "$build/scratch"
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fixed limits: an input may take 20 s, 1 GiB in all and 256 MiB in one
# allocation; more is a finding. The targets take every size an input
# declares and check themselves that the engine's peak memory stays within a
# small multiple of the input (fuzz_support.h).
limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=20 -artifact_prefix="$findings/")

failed=()
for target in "${targets[@]}"; do
  inputs=("fuzz/corpus/$target")
  if [[ -d "fuzz/regressions/$target" ]]; then
    inputs+=("fuzz/regressions/$target")
  fi
  log="$build/$target.log"
  echo "== $target: the corpus and the regression inputs"
  if ! "$build/fuzz_$target" "${limits[@]}" -runs=0 "${inputs[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    failed+=("$target")
    continue
  fi
  echo "== $target: fuzzing for ${seconds} s"
  # New inputs go to a scratch folder, never into the committed corpus.
  scratch="$build/scratch/$target"
  mkdir -p "$scratch"
  if ! "$build/fuzz_$target" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$scratch" "${inputs[@]}" >>"$log" 2>&1; then
    tail -n 40 "$log"
    failed+=("$target")
    continue
  fi
  grep -E '^stat::number_of_executed_units' "$log" | tail -n 1 || true
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $findings/)" >&2
  exit 1
fi
echo "Fuzzing found nothing."
