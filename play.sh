#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and starts the game.
# Extra arguments go to the game: ./play.sh --help
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
make play ARGS="$*"
