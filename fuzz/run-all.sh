#!/usr/bin/env bash
# Runs every libFuzzer binary of a clang build for a fixed time each, from the
# committed seeds, with the memory limit of run-libfuzzer.sh (2 GB).
#   fuzz/run-all.sh BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL]
# An input that crashes, runs out of memory or times out is copied into the
# target's corpus as regress_<kind>-<hash>, so the replay test (ctest -R fuzz_)
# keeps it once it is committed and the reader is fixed. Ends with the line
# "fuzz: N passed, M failed"; exits 1 when any target failed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?build dir (configured with clang)}"
seconds="${2:-5}"
parallel="${3:-1}"
work="$(mktemp -d /tmp/deepshot-fuzz-ci-XXXXXX)"
export FUZZ_WORK="$work"
targets=()
for bin in "$build"/fuzz/libfuzzer_*; do [ -x "$bin" ] && targets+=("${bin##*/libfuzzer_}"); done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no libFuzzer binaries in $build/fuzz" >&2; exit 2; }

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c \
  '"$0/run-libfuzzer.sh" "$1" {} "$2" >"$FUZZ_WORK/{}.log" 2>&1; echo $? >"$FUZZ_WORK/{}.status"' \
  "$here" "$build" "$seconds"

passed=0
failed=0
for t in "${targets[@]}"; do
  status=$(cat "$work/$t.status" 2>/dev/null || echo 1)
  runs=$(grep -o 'number_of_executed_units: [0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $t ok, $runs inputs in ${seconds} s"
    continue
  fi
  failed=$((failed + 1))
  echo "fuzz: $t FAILED (exit $status); log $work/$t.log"
  grep -E 'ERROR|fuzz check failed|SUMMARY' "$work/$t.log" | head -5 | sed 's/^/fuzz:   /'
  for a in "$work/$t"/crash-* "$work/$t"/oom-* "$work/$t"/timeout-* "$work/$t"/leak-*; do
    [ -f "$a" ] || continue
    name="$(basename "$a")"
    kept="$here/corpus/$t/regress_${name%%-*}-$(sha1sum "$a" | cut -c1-12)"
    cp "$a" "$kept"
    echo "fuzz:   kept $kept"
  done
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && rm -rf "$work"
[ "$failed" -eq 0 ]
