#!/usr/bin/env bash
# Sets up this machine and runs every test of the suite: the dev and the ASan/UBSan builds, the
# servers and the daemon under ThreadSanitizer, each fuzz target for a short while, and the Debian
# packages with their checks. Run as root (packages, debootstrap). Exits non-zero on any failure.
#   scripts/run-all-tests.sh
# PKI_SKIP_ASAN=1, PKI_SKIP_TSAN=1, PKI_SKIP_FUZZ=1, PKI_SKIP_PACKAGES=1 leave a stage out.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
stage() {
  local name=$1
  shift
  local began=$(date +%s)
  "$@"
  echo "run-all-tests: $name passed in $(( $(date +%s) - began )) s"
}
stage dev scripts/run-tests.sh dev
[ "${PKI_SKIP_ASAN:-0}" = 1 ] || stage asan scripts/run-tests.sh asan
[ "${PKI_SKIP_TSAN:-0}" = 1 ] || stage tsan scripts/ci-tsan.sh
[ "${PKI_SKIP_FUZZ:-0}" = 1 ] || stage fuzz scripts/ci-fuzz.sh
[ "${PKI_SKIP_PACKAGES:-0}" = 1 ] || stage packages scripts/ci-packages.sh
echo "run-all-tests: finished in $(( $(date +%s) - start )) s"
