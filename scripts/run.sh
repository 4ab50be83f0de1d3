#!/usr/bin/env bash
# Builds TOLVANE (installing what it needs) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/src/tolvane" "$@"
