#!/usr/bin/env bash
# Runs one libFuzzer binary of a clang build for a while, starting from the
# committed seeds (never writing into them).
#   fuzz/run-libfuzzer.sh BUILD_DIR TARGET [SECONDS] [extra libFuzzer flags]
# New inputs go to $FUZZ_WORK/TARGET/corpus (default /tmp/deepshot-fuzz-work),
# crashes to $FUZZ_WORK/TARGET/crash-*.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?build dir (configured with clang)}"
target="${2:?target name, e.g. plist}"
seconds="${3:-90}"
shift $(( $# < 3 ? $# : 3 ))
binary="$build/fuzz/libfuzzer_$target"
[ -x "$binary" ] || { echo "no $binary: configure the build with CXX=clang++ and build libfuzzers" >&2; exit 2; }
work="${FUZZ_WORK:-/tmp/deepshot-fuzz-work}/$target"
mkdir -p "$work/corpus"
dict=""
case "$target" in
  plist|particle|content_tables) dict="$here/dict/plist.dict" ;;
  *) [ -f "$here/dict/$target.dict" ] && dict="$here/dict/$target.dict" ;;
esac
# The readers of nested documents get inputs long enough to nest past their
# depth limits (256 levels) many times over; the others keep 16 KB.
max_len=16384
case "$target" in
  plist|particle|content_tables|armature_json|armature_xml|progress_records) max_len=262144 ;;
esac
export UBSAN_OPTIONS="suppressions=$here/ubsan.supp:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$binary" "$work/corpus" "$here/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
  -artifact_prefix="$work/" ${dict:+-dict="$dict"} "$@"
