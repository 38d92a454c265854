#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and starts the game.
# Extra arguments go to the game: ./play.sh --help lists them at once, with
# no package check and no build (from docs/usage.txt, which a test keeps
# equal to the game's own --help).
set -euo pipefail
cd "$(dirname "$0")"
for arg in "$@"; do
  if [ "$arg" = "--help" ] || [ "$arg" = "-h" ]; then
    echo "./play.sh [options]: installs what is missing, builds and starts the game with these options."
    echo
    cat docs/usage.txt
    exit 0
  fi
done
bash scripts/install-deps.sh
make play ARGS="$*"
