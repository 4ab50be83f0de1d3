#!/usr/bin/env bash
# Runs every end-to-end suite with Vitest (node environment) using the front end's npm
# packages, under a virtual X display for the real window.
# Usage: e2e/run.sh <build folder> <Vitest JSON report path> [more Vitest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/node-env.sh"
build_dir=$(cd "${1:?usage: e2e/run.sh <build folder> <report.json>}" && pwd)
report=${2:?usage: e2e/run.sh <build folder> <report.json>}
case "$report" in /*) ;; *) report="$PWD/$report" ;; esac

# The suites resolve their packages from the front end's node_modules.
link="$root/e2e/node_modules"
if [ ! -L "$link" ]; then rm -rf "$link"; fi
ln -sfn ../web/node_modules "$link"

export TOLVANE_BUILD_DIR="$build_dir"
cd "$root/web"
exec xvfb-run -a -s "-screen 0 1600x1200x24" \
  npx vitest run --config ../e2e/vitest.config.mts --reporter=default --reporter=json --outputFile.json="$report" "${@:3}"
