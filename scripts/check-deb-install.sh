#!/usr/bin/env bash
# Proves that the Debian package installs on a fresh Debian 12 and that
# kesta-demo starts there, as root (it runs debootstrap, mount and chroot):
#
#   sudo scripts/check-deb-install.sh build/kesta_0.1-1_amd64.deb
#
# 1. debootstrap --variant=minbase bookworm into a new folder (KESTA_ROOTFS, or
#    a temporary one; removed at the end unless KEEP_ROOTFS=1);
# 2. apt-get install ./kesta_....deb inside it (which pulls the Depends and
#    Recommends from Debian's mirror, KESTA_MIRROR);
# 3. kesta-demo in the chroot, in an 80 x 25 tmux pane on the host: every title
#    of the demo's page 1 (demo/pages/1.page) must be on the screen, with PAGE 1;
# 4. "x" typed into the pane must end kesta-demo with status 0.
set -euo pipefail
deb=$(readlink -f "$1")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mirror=${KESTA_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "check-deb-install.sh: run it as root (debootstrap, chroot)" >&2; exit 1; }
[ -f "$deb" ] || { echo "check-deb-install.sh: no package $1" >&2; exit 1; }
for tool in debootstrap tmux; do
    command -v $tool >/dev/null || { echo "installing $tool"; apt-get install -y -qq $tool >/dev/null; }
done

rootfs=${KESTA_ROOTFS:-$(mktemp -d /var/tmp/kesta-bookworm.XXXXXX)}
session=kesta-deb-check-$$
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null || true
    for m in dev/pts proc; do mountpoint -q "$rootfs/$m" && umount "$rootfs/$m"; done
    if [ "${KEEP_ROOTFS:-0}" != 1 ]; then rm -rf --one-file-system "$rootfs"; fi
}
trap cleanup EXIT

echo "== debootstrap bookworm (minbase) into $rootfs"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$rootfs" "$mirror" >"$rootfs.debootstrap.log" 2>&1 ||
    { tail -20 "$rootfs.debootstrap.log"; exit 1; }
rm -f "$rootfs.debootstrap.log"
echo "   done in $(( $(date +%s) - start )) s: $(chroot "$rootfs" cat /etc/debian_version)"
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
mount -t proc proc "$rootfs/proc"
mount -t devpts devpts "$rootfs/dev/pts" -o newinstance,ptmxmode=0666
in_root() { chroot "$rootfs" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$rootfs/tmp/"
# The chroot has no _apt user's sandbox to speak of: apt downloads as root.
apt=(apt-get -o APT::Sandbox::User=root)
in_root "${apt[@]}" update -qq
in_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -q "./tmp/$(basename "$deb")" \
    >"$rootfs/tmp/apt.log" 2>&1 || { tail -30 "$rootfs/tmp/apt.log"; exit 1; }
awk '/^The following NEW/ {p = 1} /upgraded,/ {p = 0} p' "$rootfs/tmp/apt.log" | sed 's/^/   /'
grep -E '^Setting up kesta' "$rootfs/tmp/apt.log" | sed 's/^/   /'
in_root dpkg-query -W -f='   installed: ${Package} ${Version} ${Architecture}\n' kesta
in_root sh -c 'ls /usr/bin/kesta* /usr/bin/talvern /usr/share/kesta/dos' | sed 's/^/   /'

echo "== kesta-demo in the chroot, in an 80 x 25 tmux pane"
status_file=$rootfs/tmp/kesta-demo.status
tmux new-session -d -s "$session" -x 80 -y 25 \
    "chroot '$rootfs' /usr/bin/env -i HOME=/root TERM=screen LANG=C.UTF-8 PATH=/usr/bin:/bin kesta-demo; echo \$? > '$status_file'; sleep 30"
titles=()
while IFS= read -r line; do titles+=("$line"); done \
    < <(sed -n 's/^title = //p' "$source_dir/demo/pages/1.page")
screen=
for _ in $(seq 100); do
    screen=$(tmux capture-pane -p -t "$session")
    missing=0
    for t in "${titles[@]}" "PAGE 1"; do grep -qF -- "$t" <<<"$screen" || missing=1; done
    [ $missing -eq 0 ] && break
    sleep 0.1
done
printf '%s\n' "$screen" | sed 's/^/   |/'
for t in "${titles[@]}" "PAGE 1"; do
    grep -qF -- "$t" <<<"$screen" || { echo "FAIL: \"$t\" is not on the screen"; exit 1; }
done
echo "   all ${#titles[@]} titles of page 1 and PAGE 1 are on the screen"
tmux send-keys -t "$session" x
for _ in $(seq 50); do [ -s "$status_file" ] && break; sleep 0.1; done
[ -s "$status_file" ] || { echo "FAIL: kesta-demo did not end after x"; exit 1; }
status=$(cat "$status_file")
[ "$status" = 0 ] || { echo "FAIL: kesta-demo ended with status $status"; exit 1; }
echo "   x ended kesta-demo with status 0"
echo "== passed: $(basename "$deb") installs on Debian $(chroot "$rootfs" cat /etc/debian_version) and kesta-demo starts"
