#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a while on a copy of
# its seed corpus, all at once, printing executions, coverage and crashes per target.
#
#   scripts/fuzz.sh [seconds per target, default 600] [target...]
#
# Crash inputs are kept in build-fuzz/crashes/<target>/; turn each into a plain regression
# test. Exits non-zero when a target crashed or could not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(request_head multipart_form query_string asset_name json_depth)
build="$root/build-fuzz"

bash "$root/scripts/install-deps.sh"
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for target in "${targets[@]}"; do
  mkdir -p "$runs/$target/corpus" "$build/crashes/$target"
  cp "$root/fuzz/corpus/$target/"* "$runs/$target/corpus/"
  (
    cd "$runs/$target"
    # Seed corpus copied so the run's findings never land in the repository.
    ASAN_OPTIONS=detect_leaks=1 "$build/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$build/crashes/$target/" -max_len=65536 \
      -rss_limit_mb=4096 corpus >"$runs/$target.log" 2>&1
    echo $? >"$runs/$target.status"
  ) &
done
wait

failed=0
printf '%-16s %14s %10s %10s %8s\n' target executions coverage features crashes
for target in "${targets[@]}"; do
  log="$runs/$target.log"
  executions=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$log" | tail -n1)
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -n1 | awk '{ print $2 }')
  features=$(grep -oE 'ft: [0-9]+' "$log" | tail -n1 | awk '{ print $2 }')
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-16s %14s %10s %10s %8s\n' "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" "$crashes"
  if [ "$(cat "$runs/$target.status")" != 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "--- $target:" && grep -E 'ERROR|SUMMARY|runtime error|deadly signal' "$log" | head -n5
  fi
done
exit "$failed"
