#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and runs every test
# headless: a few seconds of libFuzzer per fuzz target when clang is installed,
# a plain build, then an address- and undefined-behaviour-sanitizer build, then
# the browser build in headless Chromium (./web.sh --test). The desktop tests
# run first, so a machine that cannot build for the browser still shows them;
# the browser part then fails the run loudly.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
make fuzz-ci
make test
bash web.sh --test
