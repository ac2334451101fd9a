#!/usr/bin/env bash
# Builds the suite with the tsan preset and runs the tests of the servers and the daemon under
# ThreadSanitizer: labels hsmproxy, hsmproxyd, securelink and the securelink services
# (casadm-service, pstorage-service). A report fails its test: in a test program directly, in a
# daemon it started through the daemon's exit status.
#   scripts/ci-tsan.sh [extra ctest arguments...]
# Settings (environment): TSAN_JOBS build and test jobs (all processors), TSAN_BUILD_DIR
# (build/tsan, the preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TSAN_JOBS:-$(nproc)}
build=$(realpath -m "${TSAN_BUILD_DIR:-build/tsan}")
labels='^(hsmproxy|hsmproxyd|securelink|casadm-service|pstorage-service)$'
start=$(date +%s)

scripts/install-deps.sh
cmake --preset tsan -B "$build"
cmake --build "$build" -j "$jobs"
echo "ci-tsan: built in $(( $(date +%s) - start )) s"

# A daemon stops at its first report, so that its test fails even when it does not check the
# daemon's exit status. Reports inside libraries that are not ours are suppressed (tsan.supp).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"

# Cannot run under ThreadSanitizer: the test limits a worker's data segment to a few MiB above
# what it uses, and the sanitizer's own runtime then fails to map its memory and hangs in its
# report (the test skips itself under AddressSanitizer for the same reason).
excluded='^DaemonExhaustion\.OutOfMemoryAWorkerEndsOnlyTheFailingConnection$'

# The tsan test preset's settings, spelled out: the preset would look in its own folder.
# pkcs11-tool, not instrumented, gets the sanitizer's runtime preloaded by its tests
# (PKI_SANITIZER_PRELOAD), as the instrumented libhsmproxy.so needs.
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 300 -j "$jobs" \
  -L "$labels" -E "$excluded" "$@" || status=1
echo "ci-tsan: finished in $(( $(date +%s) - start )) s"
exit "$status"
