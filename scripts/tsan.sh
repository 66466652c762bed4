#!/usr/bin/env bash
# Builds only what the USB transport's and command exports' tests and the
# pipe runtime's tests (pipes, listener, messaging, manager service) need
# under ThreadSanitizer and runs those tests (the presets name them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)"
