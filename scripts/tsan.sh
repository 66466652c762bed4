#!/usr/bin/env bash
# Builds only what the USB transport's tests need under ThreadSanitizer and
# runs those tests (the test preset names them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)"
