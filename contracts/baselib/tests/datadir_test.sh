#!/bin/bash
# datadir_test.sh PROBE BUILD_DATA_DIR
# Where a program finds the shared data with no environment: a program of the build tree, the
# build tree's folder; a program elsewhere (installed), <its prefix>/share/pkisuite, whether that
# folder is there or not: never the build tree's.
set -euo pipefail
probe=$1
build_data=$2
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
installed=$work/prefix/bin/${probe##*/}
mkdir -p "$work/prefix/bin"
cp "$probe" "$installed"

check() {  # <case> <program> <expected folder>
    local found
    found=$(env -u VERDAN_ALLUSERS "$2")
    if [[ $found != "$3" ]]; then
        echo "FAIL: $1: $found instead of $3" >&2
        exit 1
    fi
}
check "build tree" "$probe" "$build_data"
check "installed without its data" "$installed" "$work/prefix/share/pkisuite"
mkdir -p "$work/prefix/share/pkisuite"
check "installed" "$installed" "$work/prefix/share/pkisuite"
