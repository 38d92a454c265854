#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format makes of it.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' | grep -v '^tests/data/')
if ! "$fmt" --dry-run -Werror "${files[@]}" 2>/tmp/check-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/check-format.$$ | sed 's/:[0-9]*:[0-9]*: .*//' | sort -u | sed 's/^/check-format: differs: /' >&2
  rm -f /tmp/check-format.$$
  echo "check-format: run: git ls-files '*.cpp' '*.h' | xargs $fmt -i" >&2
  exit 1
fi
rm -f /tmp/check-format.$$
echo "check-format: ${#files[@]} files match .clang-format"
