#!/usr/bin/env bash
# Deepshot in the browser: installs what is missing (Debian packages; the
# libraries built once from Debian's source packages into a cache), generates
# the content natively, builds the game for WebAssembly and serves the page on
# 127.0.0.1, printing its address (Ctrl-C stops the server).
#
#   ./web.sh                  build and serve on port 8080
#   ./web.sh --port N         serve on port N (0: any free port)
#   ./web.sh --host 0.0.0.0   serve to the local network too (prints the address to type on a phone)
#   ./web.sh --build          build only (the page is in build-web/page/)
#   ./web.sh --test           build, then the browser tests (headless Chromium)
#
# JOBS=N sets the parallel jobs; DEEPSHOT_WEB_CACHE the libraries' cache
# (default ~/.cache/deepshot-web).
set -euo pipefail
cd "$(dirname "$0")"

mode=serve
port=8080
host=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) mode=build ;;
    --test) mode=test ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --port=*) port=${1#--port=} ;;
    --host) host=${2:?--host needs an address}; shift ;;
    --host=*) host=${1#--host=} ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (--help lists them)" >&2; exit 2 ;;
  esac
  shift
done

fail() {
  echo "web.sh: FAILED: $*" >&2
  echo "web.sh: the desktop game is unaffected (./play.sh)" >&2
  exit 1
}

bash scripts/install-deps.sh || fail "the desktop packages (needed to generate the content) did not install"
bash scripts/web/install-packages.sh || fail "emscripten, chromium or the source-package tools did not install"
start=$SECONDS
make web || fail "the build did not finish (output above)"
echo "web.sh: built in $((SECONDS - start)) s: build-web/page/"

case "$mode" in
  build) ;;
  test) make test-web || fail "the browser tests failed (output above)" ;;
  serve)
    echo "web.sh: open the address below in a browser; Ctrl-C stops the server"
    exec python3 scripts/web/serve.py build-web/page --host "$host" --port "$port" ;;
esac
