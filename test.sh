#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and runs every test
# headless: a plain build, then an address- and undefined-behaviour-sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
make test
