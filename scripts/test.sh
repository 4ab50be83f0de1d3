#!/usr/bin/env bash
# Builds everything and runs every test: native tests (plain and under
# AddressSanitizer + UBSan), the parsers' fuzz targets, the front end's type check, lint,
# unit and browser tests, and the end-to-end tests. Says how many were skipped on purpose,
# then ends with the one line "N passed, N failed"; every test that did not pass and was
# not skipped on purpose counts as failed, set-up failures included.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/node-env.sh"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0
skipped=0
status=0

note_check() {  # note_check <exit status>: one check that passed or failed
  if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
}

note_ctest() {  # adds the counts of a ctest log; a test that skipped itself is skipped
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)
  if [ -z "$line" ]; then failed=$((failed + 1)); status=1; return; fi
  local bad total not_run
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  not_run=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$1")
  passed=$((passed + total - bad - not_run))
  failed=$((failed + bad))
  skipped=$((skipped + not_run))
}

note_vitest() {  # adds the counts scripts/vitest-tally.mjs wrote; none written is a failure
  local counts
  counts=$(cat "$1" 2>/dev/null)
  if ! [[ "$counts" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]]; then failed=$((failed + 1)); status=1; return; fi
  read -r p f s <<<"$counts"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
}

run_step() {  # run_step <name> <command...>: runs a step, remembering a failure
  echo "== $1"
  shift
  "$@" || status=1
}

run_step "build" bash "$root/scripts/build.sh" "$root/build"
[ "$status" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }

run_step "native tests" bash -c "ctest --test-dir '$root/build' --output-on-failure -j8 2>&1 | tee '$logs/ctest.log'; exit \${PIPESTATUS[0]}"
note_ctest "$logs/ctest.log"

run_step "native build with sanitizers" bash "$root/scripts/build.sh" "$root/build-asan" -DTOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run_step "native tests with sanitizers" bash -c "ASAN_OPTIONS=detect_leaks=0 ctest --test-dir '$root/build-asan' --output-on-failure -j8 2>&1 | tee '$logs/ctest-asan.log'; exit \${PIPESTATUS[0]}"
note_ctest "$logs/ctest-asan.log"

# Each parser's fuzz target on its seed corpus for 30 s (ASan + UBSan); one check.
echo "== fuzz targets"
bash "$root/scripts/fuzz.sh" 30 2>&1
note_check $?

echo "== front-end type check"
(cd "$root/web" && npx tsc --noEmit -p .)
note_check $?
echo "== front-end lint"
(cd "$root/web" && npx eslint .)
note_check $?

run_step "front-end tests" bash -c "cd '$root/web' && TOLVANE_VITEST_TALLY='$logs/vitest.tally' npx vitest run --passWithNoTests --reporter=default --reporter='$root/scripts/vitest-tally.mjs'"
note_vitest "$logs/vitest.tally"

run_step "end-to-end tests" env TOLVANE_VITEST_TALLY="$logs/e2e.tally" bash "$root/e2e/run.sh" "$root/build" "$logs/e2e.json" \
  --reporter="$root/scripts/vitest-tally.mjs"
note_vitest "$logs/e2e.tally"

echo "$skipped skipped"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit "$status"
