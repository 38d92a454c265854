#!/usr/bin/env bash
# Tries the Debian package (`make deb`) on a fresh Debian 12: a minbase root
# made by debootstrap (cached in WORKDIR/rootfs; a few minutes the first
# time), `apt-get install ./deepshot_*.deb` with nothing else installed by
# hand, then as a player: `deepshot --version`, the menu entry's command line
# run headless with a screenshot, a save written to $XDG_DATA_HOME/deepshot
# exported and imported back; then `apt-get purge` must leave that save as it was.
# Too slow for every test run: run it by hand after changing the packaging.
# Usage (as root, from the clone): tools/check-deb-fresh-root.sh [DEB] [WORKDIR]
set -uo pipefail
deb=${1:-$(ls build-deb/deepshot_*.deb 2>/dev/null | head -n 1)}
work=${2:-/tmp/deepshot-fresh-root}
[ -n "$deb" ] && [ -f "$deb" ] || { echo "no package: run make deb first (or name the .deb)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot)"; exit 2; }
deb=$(readlink -f "$deb")
mkdir -p "$work"
base=$(readlink -f "$work/rootfs" 2>/dev/null || echo "$work/rootfs")
if [ ! -x "$base/bin/bash" ]; then
  command -v debootstrap >/dev/null || { echo "debootstrap is missing: bash scripts/install-deps.sh --packaging"; exit 2; }
  echo "creating a Debian 12 minbase root in $base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 \
    || { echo "debootstrap failed, see $work/debootstrap.log"; exit 2; }
fi
root=$work/root
cleanup() { for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null; done; }
cleanup
rm -rf "$root" && mkdir -p "$root" && cp -a "$base/." "$root/"
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
trap cleanup EXIT
mount --bind /dev "$root/dev"; mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"; mount -t sysfs sys "$root/sys"

cat >"$root/tmp/check.sh" <<'EOF'
set -u
fail() { echo "FAILED: $*"; exit 1; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/tmp/apt.log 2>&1 || fail "apt-get update (see /tmp/apt.log)"
apt-get install -y -qq /tmp/deepshot_*.deb >>/tmp/apt.log 2>&1 || { tail -n 20 /tmp/apt.log; fail "apt-get install"; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version} ${Installed-Size} kB' deepshot)"
useradd -m player
as_player() { su - player -c "export XDG_DATA_HOME=/home/player/data; $1"; }
v=$(as_player 'deepshot --version') || fail "deepshot --version"
echo "player's shell: $v"
desktop=/usr/share/applications/io.github.deepshot.deepshot.desktop
[ -f "$desktop" ] || fail "no menu entry"
for s in 32 64 128 256 512; do
  [ -f /usr/share/icons/hicolor/${s}x${s}/apps/io.github.deepshot.deepshot.png ] || fail "no ${s}px icon"
done
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
as_player "$exec_line --headless --fixed-dt --seed 1 --autoplay --seconds 30 --screenshot /tmp/menu-entry.png" \
  >/tmp/run.log 2>&1 || { tail -n 20 /tmp/run.log; fail "the menu entry's command, headless"; }
grep -E "not found|cannot|missing" /tmp/run.log && fail "the run logged a missing file"
[ -s /tmp/menu-entry.png ] || fail "no screenshot"
echo "menu entry ($exec_line) ran headless: $(grep '^summary:' /tmp/run.log)"
save=/home/player/data/deepshot/save.sqlite
[ -f "$save" ] || fail "no save in \$XDG_DATA_HOME/deepshot"
if as_player 'deepshot --help' | grep -q -- --export-save; then
  as_player 'deepshot --export-save /tmp/moved.json' || fail "--export-save"
  echo "exported: $(head -c 200 /tmp/moved.json | tr -d '\n' | cut -c1-80)..."
  as_player 'deepshot --import-save /tmp/moved.json' >/tmp/import.log 2>&1 || { cat /tmp/import.log; fail "--import-save"; }
  ls /home/player/data/deepshot/save-backup-*.json >/dev/null 2>&1 || fail "no backup beside the save"
  echo "imported it back: $(cat /tmp/import.log)"
fi
before=$(sha256sum "$save" | cut -d' ' -f1)
apt-get purge -y -qq deepshot >>/tmp/apt.log 2>&1 || fail "apt-get purge"
[ ! -e /usr/games/deepshot ] || fail "the program is still there"
[ -f "$save" ] && [ "$(sha256sum "$save" | cut -d' ' -f1)" = "$before" ] || fail "the save changed with the package's removal"
echo "purged; the save in \$XDG_DATA_HOME/deepshot is untouched"
EOF
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 /bin/bash /tmp/check.sh
code=$?
cp "$root/tmp/menu-entry.png" "$work/menu-entry.png" 2>/dev/null
echo "fresh root: package check $([ $code -eq 0 ] && echo passed || echo FAILED) ($(basename "$deb"))"
exit $code
