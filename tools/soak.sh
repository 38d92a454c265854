#!/usr/bin/env bash
# Soak: the bot plays for a long stretch of game time in the sanitizer build,
# with leak checks on, and the run's figures are printed at the end.
#   tools/soak.sh [GAME_SECONDS] [BUILD_DIR]      (default 7200 s, build-sanitize)
# Build the sanitizer tree first (make test-sanitize, or make test). Prints the
# game's summary line, the wall time and the peak resident memory; exits
# non-zero when the game or a sanitizer reported a fault. The log is kept in
# a temporary folder named at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-7200}"
build="${2:-$here/build-sanitize}"
game="$build/deepshot"
[ -x "$game" ] || { echo "soak: no $game (make test-sanitize builds it)" >&2; exit 2; }
work="$(mktemp -d /tmp/deepshot-soak-XXXXXX)"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Content: beside the game, else the plain build's, else $DEEPSHOT_RESOURCES.
if [ ! -d "$build/Resources" ] && [ -z "${DEEPSHOT_RESOURCES:-}" ] && [ -d "$here/build/Resources" ]; then
  export DEEPSHOT_RESOURCES="$here/build/Resources"
fi
status=0
/usr/bin/time -v -o "$work/time.txt" "$game" --headless --no-render --autoplay --fixed-dt --seed 1 \
  --seconds "$seconds" --data-dir "$work/save" >"$work/summary.txt" 2>"$work/log.txt" || status=$?
echo "soak: $(cat "$work/summary.txt")"
echo "soak: $seconds game seconds in $(grep 'Elapsed (wall clock)' "$work/time.txt" | sed 's/.*: //') wall time," \
  "peak RSS $(( $(grep 'Maximum resident' "$work/time.txt" | sed 's/.*: //') / 1024 )) MB, exit $status"
faults=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/log.txt" || true)
echo "soak: $faults sanitizer reports; log in $work/log.txt"
[ "$status" -eq 0 ] && [ "$faults" -eq 0 ]
