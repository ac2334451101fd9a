#!/usr/bin/env bash
# Builds the Debian packages of the suite and checks them:
#   - every install rule belongs to a packaged component;
#   - dpkg-deb -c lists what each package holds;
#   - lintian reports no error (its warnings are printed);
#   - the packages install into a clean Debian 12 root (debootstrap), where
#     systemd-analyze verify accepts every unit of ours and p11-kit list-modules, run against a
#     hsmproxyd started on its socket as the packaged unit would start it, shows the module.
# Run as root (debootstrap, chroot). The root is kept under the build folder and reused when run
# by hand; with CI=true it is made anew.
#   scripts/ci-packages.sh [BUILD_DIR]      (default build/packages; PKI_JOBS=N limits the build)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
build=$(realpath -m "${1:-build/packages}")
debs=$build/debs
root=$build/debian12-root
mirror=http://deb.debian.org/debian
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

step() { echo "ci-packages: $*"; }
fail() {
  echo "ci-packages: FAILED: $*" >&2
  exit 1
}

scripts/install-deps.sh

# A release build as the packages want it: /usr, /etc, no run path, Debian's hardening flags.
step "building in $build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DPKI_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_SYSCONFDIR=/etc \
  -DCMAKE_SKIP_INSTALL_RPATH=ON \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >"$build.configure.log" ||
  { cat "$build.configure.log"; fail "configure"; }
cmake --build "$build" -j "${PKI_JOBS:-$(nproc)}"

# Whatever installs outside the packaged components would be missing from every package.
unpackaged=$(mktemp -d)
trap 'rm -rf "$unpackaged"' EXIT
cmake --install "$build" --component Unspecified --prefix "$unpackaged/usr" >/dev/null
if [ -n "$(find "$unpackaged" -type f -print -quit)" ]; then
  find "$unpackaged" -type f >&2
  fail "files installed without a component"
fi

step "packaging"
rm -rf "$debs" "$build/_CPack_Packages"
(cd "$build" && cpack -G DEB -B "$debs" >"$build/cpack.log") ||
  { cat "$build/cpack.log"; fail "cpack"; }
mapfile -t packages < <(find "$debs" -maxdepth 1 -name '*.deb' | sort)
[ ${#packages[@]} -gt 0 ] || fail "no package made"
for deb in "${packages[@]}"; do
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Depends | sed 's/^/   Depends: /'
  dpkg-deb -c "$deb"
done

step "lintian"
lintian_out=$build/lintian.txt
lintian_status=0
lintian --tag-display-limit 0 --fail-on error "${packages[@]}" >"$lintian_out" 2>&1 ||
  lintian_status=$?
grep -E '^[EWX]: ' "$lintian_out" || true
[ "$lintian_status" -eq 0 ] || { cat "$lintian_out"; fail "lintian reported errors"; }
echo "lintian: $(grep -c '^E: ' "$lintian_out" || true) errors, $(grep -c '^W: ' "$lintian_out" || true) warnings"

# A clean Debian 12 root, with /proc for the daemon's workers (started from /proc/self/exe).
unmount_root() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
}
stop_daemon() {
  if [ -n "${daemon_pid:-}" ] && kill -0 "$daemon_pid" 2>/dev/null; then
    kill -TERM "$daemon_pid"
    wait "$daemon_pid" || true
  fi
}
trap 'stop_daemon; unmount_root; rm -rf "$unpackaged"' EXIT
unmount_root
if [ "${CI:-}" = true ] || [ ! -x "$root/usr/bin/apt-get" ]; then
  step "debootstrap into $root"
  rm -rf --one-file-system "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/debootstrap.log" ||
    { tail -50 "$build/debootstrap.log"; fail "debootstrap"; }
fi
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -rf "$root/tmp/debs"
cp -r "$debs" "$root/tmp/debs"
in_root() { chroot "$root" "$@"; }

step "installing into the Debian 12 root"
in_root apt-get update -q
# Every package's dependencies resolve.
in_debs=("${packages[@]/#$debs//tmp/debs}")
in_root apt-get install -y -q --simulate "${in_debs[@]}" >/dev/null ||
  fail "the packages' dependencies do not resolve"
# All but keywizard, whose Qt only takes time to download here.
installed=()
for deb in "${in_debs[@]}"; do
  case ${deb##*/} in keywizard_*) ;; *) installed+=("$deb") ;; esac
done
in_root apt-get install -y -q --no-install-recommends p11-kit softhsm2 "${installed[@]}"

step "systemd-analyze verify"
mapfile -t units < <(cd "$root" && for deb in "${packages[@]}"; do
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -E '^/usr/lib/systemd/system/.+\.(service|socket)$' || true
done)
[ ${#units[@]} -gt 0 ] || fail "no systemd unit packaged"
verify_out=$(systemd-analyze verify --root="$root" --man=no "${units[@]/#/$root}" 2>&1) ||
  { echo "$verify_out"; fail "systemd-analyze verify"; }
if [ -n "$verify_out" ]; then
  echo "$verify_out"
  fail "systemd-analyze verify complained"
fi
echo "systemd-analyze verify: ${units[*]##*/} accepted"
for unit in "${units[@]}"; do
  case $unit in *.service)
    systemd-analyze security --root="$root" --offline=yes "$root$unit" 2>&1 | tail -1 ;;
  esac
done

# hsmproxyd as hsmproxyd.socket and hsmproxyd.service start it: systemd's socket, the user
# hsmproxyd (with access to SoftHSM2's tokens, as /etc/default/hsmproxyd says), the packaged
# module; then p11-kit, through the module file alone, reaches its token.
step "p11-kit list-modules"
socket=$(sed -n 's/^ListenStream=//p' "$root/usr/lib/systemd/system/hsmproxyd.socket")
module=$(sed -n 's/^HSMPROXYD_MODULE=//p' "$root/etc/default/hsmproxyd")
in_root id hsmproxyd >/dev/null || fail "the package made no user hsmproxyd"
if in_root getent group softhsm >/dev/null; then in_root usermod -a -G softhsm hsmproxyd; fi
mkdir -p "$root$(dirname "$socket")"
chroot "$root" systemd-socket-activate --listen="$socket" \
  setpriv --reuid=hsmproxyd --regid=hsmproxyd --init-groups \
  /usr/sbin/hsmproxyd --module "$module" --listen "$socket" >"$build/hsmproxyd.log" 2>&1 &
daemon_pid=$!
modules=$(timeout 60 chroot "$root" p11-kit list-modules 2>&1) ||
  { echo "$modules"; cat "$build/hsmproxyd.log"; fail "p11-kit list-modules"; }
echo "$modules"
grep -q '^hsmproxy:' <<<"$modules" || { cat "$build/hsmproxyd.log"; fail "p11-kit does not list hsmproxy"; }
stop_daemon

echo "ci-packages: ${#packages[@]} packages checked in $(($(date +%s) - start)) s"
