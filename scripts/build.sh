#!/usr/bin/env bash
# Installs what the build needs, then builds the front end and the native program.
# Usage: scripts/build.sh [build folder] [extra CMake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
shift || true

bash "$root/scripts/install-deps.sh"
source "$root/scripts/node-env.sh"

# npm ci only when the lock file changed since the last install.
stamp="$root/web/node_modules/.tolvane-lock.sha256"
lock_sum=$(sha256sum "$root/web/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > "$stamp"
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build_dir/CMakeCache.txt" ] && generator=()
cmake -S "$root" -B "$build_dir" "${generator[@]}" "$@" >/dev/null
# One compile job per core, but no more than memory allows (a C++ job can take 1.5 GB).
jobs=$(nproc)
memory_jobs=$(awk '/MemAvailable/ {print int($2 / 1500000)}' /proc/meminfo)
[ "$memory_jobs" -lt "$jobs" ] && jobs=$memory_jobs
[ "$jobs" -ge 1 ] || jobs=1
cmake --build "$build_dir" -j"$jobs"
