#!/usr/bin/env bash
# Installs what the build needs, builds PRESET and runs every test in
# parallel. The default preset is "asan": every test runs once, under
# AddressSanitizer and UndefinedBehaviorSanitizer, which is what CI needs;
# "default" builds the optimised programs (the demo's build) and runs the
# same tests there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-asan}
cd "$top"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# Twice as many tests as cores: many of them spend their time waiting on a
# real X server, an emulator or a child process, not on a core.
ctest --preset "$preset" -j "$(( $(nproc) * 2 ))"
