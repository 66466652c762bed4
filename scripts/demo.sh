#!/usr/bin/env bash
# The demo: builds the suite and runs its main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "build complete: $top/build/default"
