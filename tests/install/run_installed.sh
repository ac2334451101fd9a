#!/bin/bash
# Installs the build tree (PKI_BINARY_DIR) into a temporary prefix and runs the installed programs
# from there with an empty environment (only what an offscreen Qt run needs):
#   - the layout: every file in a component, programs, libraries, data where the install contract
#     puts them, no dev tools, and the installed programs resolve the installed libraries, never
#     the build tree's;
#   - keywizard shows its first page (the page probe plugin prints its title, then the program
#     ends on its own);
#   - lyx-container demo makes the demo CA and containers;
#   - pkcs11-tool lists and logs in to a SoftHSM2 token through the installed libhsmproxy.so and
#     the installed hsmproxyd;
#   - a program configured against the prefix finds securelink and the contract libraries
#     through their CMake packages and their pkg-config files.
set -euo pipefail

work=$(mktemp -d)
daemon_pid=
cleanup() {
    if [[ -n $daemon_pid ]]; then kill "$daemon_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$work/prefix
libdir=$prefix/$PKI_INSTALL_LIBDIR
home=$work/home
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
# The sanitizer settings of the test preset pass through; nothing else does.
sanitizer_env=()
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
    if [[ -n ${!name:-} ]]; then sanitizer_env+=("$name=${!name}"); fi
done
bare() {
    env -i HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
        "${sanitizer_env[@]}" "$@"
}

cmake --install "$PKI_BINARY_DIR" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"

# --- layout
# Every rule names its component: the packages are made of components.
cmake --install "$PKI_BINARY_DIR" --prefix "$work/unspecified" --component Unspecified >/dev/null
unspecified=$(find "$work/unspecified" -not -type d -print 2>/dev/null || true)
[[ -z $unspecified ]] || fail "installed without a component: $unspecified"
expected=(
    bin/keywizard bin/lyx-container bin/jcmp-client bin/securelink-ping bin/securelink-echo
    sbin/hsmproxyd sbin/jcmp-service sbin/pstorage-service sbin/casadm-service
    "$PKI_INSTALL_LIBDIR/pkcs11/libhsmproxy.so" "$PKI_INSTALL_LIBDIR/libsecurelink.so.1"
    "$PKI_INSTALL_LIBDIR/libbaselib.so.0" "$PKI_INSTALL_LIBDIR/libpkicore.so.0"
    "$PKI_INSTALL_LIBDIR/libpkiapi.so.0" "$PKI_INSTALL_LIBDIR/libtokenstore.so.0"
    "$PKI_INSTALL_LIBDIR/pkgconfig/securelink.pc" "$PKI_INSTALL_LIBDIR/pkgconfig/pkiapi.pc"
    "$PKI_INSTALL_LIBDIR/cmake/securelink/securelinkConfig.cmake"
    "$PKI_INSTALL_LIBDIR/cmake/pkisuite/pkisuiteConfig.cmake"
    include/securelink/securelink.h include/baselib/types.h include/pki_version.h
    share/pkisuite/steps/chk_step0.html share/pkisuite/locale/uk/LC_MESSAGES
    share/pkisuite/verdan/keywizard/xcfg/keywizard.xcfg
    share/pkisuite/verdan/keywizard/xcfg/LyX509_objects.oids
)
for path in "${expected[@]}"; do
    [[ -e $prefix/$path ]] || fail "not installed: $path"
done
dev_tools=$(find "$prefix" \( -name '*screenshots*' -o -name '*faultp11*' -o -name '*bench*' \
    -o -name '*fuzz*' -o -name '*_test' -o -name '*probe*' \) -print)
[[ -z $dev_tools ]] || fail "development tools installed: $dev_tools"
ls "$prefix/bin/"*.oids >/dev/null 2>&1 && fail "data installed beside the programs"
for program in "$prefix"/bin/* "$prefix"/sbin/* "$libdir/pkcs11/libhsmproxy.so"; do
    if readelf -d "$program" | grep -q "$PKI_BINARY_DIR"; then
        fail "$program keeps a build-tree run path"
    fi
    while read -r library arrow path _; do
        [[ $(realpath -m "$path") == "$libdir/"* ]] || fail "$program: $library resolves to $path"
    done < <(bare ldd "$program" | grep -E '^\s*lib(baselib|pkicore|pkiapi|tokenstore|securelink)\.')
done

# --- keywizard: its first page, found in the installed data
page=$(bare QT_PLUGIN_PATH="$PKI_QT_PLUGINS" QT_QPA_GENERIC_PLUGINS=kwpageprobe \
    timeout 120 "$prefix/bin/keywizard" 2>"$work/keywizard.err") ||
    fail "keywizard ended with $?: $(cat "$work/keywizard.err")"
title=$(sed -n 's/^page: //p' <<<"$page")
[[ -n $title ]] || fail "keywizard showed no titled page: $page $(cat "$work/keywizard.err")"
grep -qF "<title>$title</title>" "$prefix"/share/pkisuite/steps/chk_step0*.html ||
    fail "keywizard's first page \"$title\" is not an installed first page"

# --- lyx-container demo
bare "$prefix/bin/lyx-container" demo "$work/demo" >"$work/demo.log" 2>&1 ||
    fail "lyx-container demo: $(cat "$work/demo.log")"
[[ -s $work/demo/demo-ca.crt && -s $work/demo/demo-ca.pfx ]] ||
    fail "lyx-container demo made no CA: $(ls "$work/demo")"

# --- pkcs11-tool through the installed module and daemon
cat >"$work/softhsm2.conf" <<EOF
directories.tokendir = $work/tokens
objectstore.backend = file
log.level = ERROR
slots.removable = false
EOF
mkdir "$work/tokens"
softhsm=(SOFTHSM2_CONF="$work/softhsm2.conf")
bare "${softhsm[@]}" "$SOFTHSM2_UTIL" --init-token --free --label install-token \
    --so-pin 87654321 --pin 12345678 >"$work/token.log" 2>&1 ||
    fail "softhsm2-util: $(cat "$work/token.log")"
coproc daemon {
    exec env -i "${softhsm[@]}" "${sanitizer_env[@]}" "$prefix/sbin/hsmproxyd" \
        --module "$SOFTHSM2_MODULE" --listen "$work/hsm.pkcs11" 2>"$work/daemon.err"
}
daemon_pid=$daemon_PID
address=
while read -r -t 60 line <&"${daemon[0]}"; do
    if [[ $line == "hsmproxyd: ready on "* ]]; then
        address=${line#hsmproxyd: ready on }
        break
    fi
done
[[ -n $address ]] || fail "hsmproxyd not ready: $(cat "$work/daemon.err")"
# The module adds ".pkcs11" to the socket it is given.
tool_env=(HSMPROXY_SOCKET="${address%.pkcs11}")
if [[ -n ${PKI_SANITIZER_PRELOAD:-} ]]; then
    # pkcs11-tool is not sanitized; its own leaks are not ours to judge.
    tool_env+=(LD_PRELOAD="$PKI_SANITIZER_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
fi
module=$libdir/pkcs11/libhsmproxy.so
slots=$(bare "${tool_env[@]}" "$PKCS11_TOOL" --module "$module" -L 2>&1) ||
    fail "pkcs11-tool -L: $slots"
grep -q "install-token" <<<"$slots" || fail "pkcs11-tool -L shows no token: $slots"
objects=$(bare "${tool_env[@]}" "$PKCS11_TOOL" --module "$module" --login --pin 12345678 -O 2>&1) ||
    fail "pkcs11-tool --login -O: $objects"
kill -TERM "$daemon_pid"
wait "$daemon_pid" || fail "hsmproxyd ended with $?: $(cat "$work/daemon.err")"
daemon_pid=

# --- a program built against the installed tree
consumer=$work/consumer
if ! PKG_CONFIG_PATH="$libdir/pkgconfig" cmake -S "$PKI_CONSUMER_DIR" -B "$consumer" -G "$PKI_GENERATOR" \
    -DCMAKE_CXX_COMPILER="$PKI_CXX" -DCMAKE_CXX_FLAGS="$PKI_CXX_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$PKI_EXE_LINKER_FLAGS" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/consumer.log" 2>&1 ||
    ! cmake --build "$consumer" >>"$work/consumer.log" 2>&1; then
    fail "consumer: $(cat "$work/consumer.log")"
fi
for program in consumer_cmake consumer_pkgconfig; do
    answer=$(bare "$consumer/$program" 2>&1) || fail "$program: $answer"
    [[ $answer == ok ]] || fail "$program: $answer"
done
echo "installed tree: layout, keywizard (\"$title\"), lyx-container demo, pkcs11-tool, consumers: ok"
