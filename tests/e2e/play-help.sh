#!/usr/bin/env bash
# ./play.sh --help prints the game's options at once, without a build: its
# copy (docs/usage.txt) must say what the built game's --help says.
set -euo pipefail
game="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
expected="$("$game" --help)"
if ! diff <(printf '%s\n' "$expected") "$root/docs/usage.txt"; then
  echo "docs/usage.txt differs from '$game --help' (above): write it again with build/deepshot --help > docs/usage.txt" >&2
  exit 1
fi
shown="$(timeout 10 bash "$root/play.sh" --help)"
if ! grep -qF -- "--autoplay" <<<"$shown"; then
  echo "./play.sh --help did not print the game's options" >&2
  exit 1
fi
