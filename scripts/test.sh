#!/usr/bin/env bash
# Builds everything and runs every test: native tests (plain and under
# AddressSanitizer + UBSan), the parsers' fuzz targets, the front end's unit and browser
# tests, and the end-to-end tests. Ends with one line "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs=$(mktemp -d)
passed=0
failed=0
status=0

note_ctest() {  # adds the counts of a ctest log
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)
  if [ -z "$line" ]; then failed=$((failed + 1)); status=1; return; fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

note_vitest() {  # adds the counts of a vitest JSON report
  if [ ! -s "$1" ]; then failed=$((failed + 1)); status=1; return; fi
  local counts
  counts=$(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$1")
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
}

run_step() {  # run_step <name> <command...>: runs a step, remembering a failure
  echo "== $1"
  shift
  "$@" || status=1
}

run_step "build" bash "$root/scripts/build.sh" "$root/build" || { echo "0 passed, 1 failed"; exit 1; }
[ "$status" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }

run_step "native tests" bash -c "ctest --test-dir '$root/build' --output-on-failure -j8 2>&1 | tee '$logs/ctest.log'; exit \${PIPESTATUS[0]}"
note_ctest "$logs/ctest.log"

run_step "native build with sanitizers" bash "$root/scripts/build.sh" "$root/build-asan" -DTOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run_step "native tests with sanitizers" bash -c "ASAN_OPTIONS=detect_leaks=0 ctest --test-dir '$root/build-asan' --output-on-failure -j8 2>&1 | tee '$logs/ctest-asan.log'; exit \${PIPESTATUS[0]}"
note_ctest "$logs/ctest-asan.log"

# Each parser's fuzz target on its seed corpus for 30 s (ASan + UBSan); one check.
echo "== fuzz targets"
if bash "$root/scripts/fuzz.sh" 30 2>&1 | tee "$logs/fuzz.log"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

run_step "front-end tests" bash -c "cd '$root/web' && npx tsc --noEmit -p . && npx eslint . && npx vitest run --passWithNoTests --reporter=default --reporter=json --outputFile.json='$logs/vitest.json'"
note_vitest "$logs/vitest.json"

if [ -x "$root/e2e/run.sh" ]; then
  run_step "end-to-end tests" bash "$root/e2e/run.sh" "$root/build" "$logs/e2e.json"
  note_vitest "$logs/e2e.json"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit "$status"
