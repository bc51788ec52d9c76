#!/usr/bin/env bash
# The fuzzing stage of ./test.sh: runs each libFuzzer target of the sanitizer
# build (build-asan/fuzz/, made by clang with AddressSanitizer and UBSan;
# built here when this stage runs on its own) over its seed corpus and its
# regression inputs, then fuzzes each for a bounded time
# (KANAFIX_FUZZ_SECONDS, default 60). As many targets run at once as there
# are processors. Any finding fails the script; the input that caused it is
# kept in build-asan/fuzz/findings/ and the target's output in
# build-asan/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${KANAFIX_FUZZ_SECONDS:-60}
build=build-asan
dir=$build/fuzz
targets=(installed_font revision_file revise_in_memory revision_builder backup_record manifest)

if [[ ! -f $build/CMakeCache.txt ]] || ! grep -qx 'KANAFIX_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  scripts/build.sh "$build" -DCMAKE_CXX_COMPILER=clang++ -DKANAFIX_SANITIZE=ON -DKANAFIX_FUZZ=ON -DCMAKE_UNITY_BUILD=ON
else
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"
fi

findings="$dir/findings"
rm -rf "$findings" "$dir/scratch" "$dir"/*.status
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fixed limits: an input may take 20 s, 1 GiB in all and 256 MiB in one
# allocation; more is a finding. The targets take every size an input
# declares and check themselves that the engine's peak memory stays within a
# small multiple of the input (fuzz_support.h).
limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=20 -artifact_prefix="$findings/")

# One target: its corpus and regression inputs, then the fuzzing. Writes
# its log and, at the end, ok or failed to <target>.status.
fuzz_target() {
  local target=$1 log=$dir/$1.log
  local inputs=("fuzz/corpus/$target")
  if [[ -d "fuzz/regressions/$target" ]]; then
    inputs+=("fuzz/regressions/$target")
  fi
  if ! "$dir/fuzz_$target" "${limits[@]}" -runs=0 "${inputs[@]}" >"$log" 2>&1; then
    echo failed >"$dir/$target.status"
    return
  fi
  # New inputs go to a scratch folder, never into the committed corpus.
  local scratch="$dir/scratch/$target"
  mkdir -p "$scratch"
  if ! "$dir/fuzz_$target" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$scratch" "${inputs[@]}" >>"$log" 2>&1; then
    echo failed >"$dir/$target.status"
    return
  fi
  echo ok >"$dir/$target.status"
}

echo "== Each target over its corpus and regression inputs, then fuzzed for ${seconds} s; $(nproc) at a time"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do
    wait -n || true
  done
  fuzz_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  if [[ $(cat "$dir/$target.status" 2>/dev/null) == ok ]]; then
    echo "== $target: $(grep -E '^stat::number_of_executed_units' "$dir/$target.log" | tail -n 1 || true)"
  else
    echo "== $target: FAILED"
    tail -n 40 "$dir/$target.log"
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $findings/)" >&2
  exit 1
fi
echo "Fuzzing found nothing."
