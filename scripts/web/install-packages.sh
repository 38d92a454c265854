#!/usr/bin/env bash
# Installs what the browser build needs from Debian's archive: the compiler
# (emscripten), the browser the tests drive (chromium), the tools that unpack
# and prepare the libraries' source packages, and deb-src entries beside the
# machine's Debian ones so `apt-get source` finds those packages.
set -euo pipefail

PACKAGES=(emscripten chromium dpkg-dev python3 tcl xz-utils ca-certificates fonttools)
SRC_LIST=/etc/apt/sources.list.d/deepshot-web-src.sources
SRC_LINES=/etc/apt/sources.list.d/deepshot-web-src.list

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else SUDO="__none__"; fi
fi
as_root() {
  if [ "$SUDO" = "__none__" ]; then
    echo "web: need root or sudo to run: $*" >&2
    exit 1
  fi
  $SUDO "$@"
}

# Source entries for the same archives and suites as the Debian binary ones.
# Only Debian's own archive: other repositories the machine lists are left out.
debian_src_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    [ "$f" = "$SRC_LINES" ] && continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -E '[./]debian\.org' |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' || true
  done
}
debian_src_stanzas() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$SRC_LIST" ] && continue
    # One stanza per blank-line-separated block; keep those of debian.org that
    # list binary packages only, as source stanzas.
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian\.org/ && /Types:[ \t]*deb[ \t]*(\n|$)/ {
        sub(/Types:[ \t]*deb[ \t]*/, "Types: deb-src\n"); gsub(/\n\n+/, "\n"); print }' "$f"
  done
}
has_debian_src() {
  grep -rqsE '^[[:space:]]*deb-src[[:space:]].*debian\.org' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v RS= '/Types:[^\n]*deb-src/ && /URIs:[^\n]*debian\.org/ {found=1} END {exit !found}' "$f" && return 0
  done
  return 1
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_update=0
if ! has_debian_src; then
  entries="$(debian_src_entries)"
  stanzas="$(debian_src_stanzas)"
  if [ -z "$entries$stanzas" ]; then
    echo "web: no Debian archive among the apt sources; cannot fetch the libraries' source packages" >&2
    exit 1
  fi
  echo "web: adding deb-src entries for Debian's archive (/etc/apt/sources.list.d/deepshot-web-src.*)"
  tmp=$(mktemp)
  if [ -n "$stanzas" ]; then
    printf '%s\n' "$stanzas" >"$tmp"
    as_root install -m 0644 "$tmp" "$SRC_LIST"
  fi
  if [ -n "$entries" ]; then
    printf '%s\n' "$entries" >"$tmp"
    as_root install -m 0644 "$tmp" "$SRC_LINES"
  fi
  rm -f "$tmp"
  need_update=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_update -eq 0 ]; then
  echo "web: all ${#PACKAGES[@]} packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp /tmp/web-packages.XXXXXX.log)
if ! { as_root apt-get update -qq &&
       { [ ${#missing[@]} -eq 0 ] || as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "web: apt-get failed; full log in $log" >&2
  exit 1
fi
rm -f "$log"
[ ${#missing[@]} -eq 0 ] || echo "web: installed ${missing[*]}"
