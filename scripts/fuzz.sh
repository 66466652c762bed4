#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target (fuzz/<target>.cpp) for
# SECONDS each (default 10) on a temporary copy of fuzz/corpus/<target>/, so
# the committed corpus never changes. The targets run side by side, one per
# core (ZK_FUZZ_JOBS overrides). A target's fuzz/<target>.options, when
# there, adds its own libFuzzer flags (one a line). Each target runs with a
# temporary folder (TMPDIR) of its own, which must be empty when it ends.
# Exits non-zero when any target finds a fault or leaves a file behind; its
# crashing inputs are kept in <build>/artifacts/.
# ZK_FUZZ_PRESET picks the build (default "fuzz"; "asan" builds the same
# targets beside the tests, so CI builds once); ZK_FUZZ_BUILD_DIR overrides
# the preset's build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
preset=${ZK_FUZZ_PRESET:-fuzz}
build=${ZK_FUZZ_BUILD_DIR:-$top/build/$preset}
jobs=${ZK_FUZZ_JOBS:-$(nproc)}
cd "$top"
bash scripts/install-deps.sh
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target zk_fuzz_all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan_suppressions.txt
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# One target: its report goes to <work>/<target>.out, a fault marks
# <work>/<target>.failed.
run_one() {
  local target=$1 corpus="$work/$1" temp="$work/tmp/$1"
  mkdir -p "$corpus" "$temp"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -R "fuzz/corpus/$target/." "$corpus/"
  fi
  local options=()
  if [ -f "fuzz/$target.options" ]; then
    mapfile -t options < <(grep -v '^\s*\(#\|$\)' "fuzz/$target.options")
  fi
  {
    echo "== $target: ${seconds}s on $(ls "$corpus" | wc -l) seeds ${options[*]:-}"
    if ! TMPDIR="$temp" "$build/bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 "${options[@]}" \
          -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" 2>"$work/$target.log"; then
      tail -n 60 "$work/$target.log"
      touch "$work/$target.failed"
    else
      grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$work/$target.log" || true
    fi
    # A target that failed could not clean up; one that ran through must.
    if [ ! -e "$work/$target.failed" ] && [ -n "$(ls -A "$temp")" ]; then
      echo "$target left files in its temporary folder:"
      find "$temp" -mindepth 1 | sed "s|^$temp/||" | head -n 20
      touch "$work/$target.failed"
    fi
  } >"$work/$target.out" 2>&1
}
export -f run_one
export work build seconds artifacts

targets=()
for source in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

failed=()
for target in "${targets[@]}"; do
  if [ -e "$work/$target.failed" ]; then
    cat "$work/$target.out" >&2
    failed+=("$target")
  else
    cat "$work/$target.out"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found by: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzz: no fault found"
