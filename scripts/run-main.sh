#!/usr/bin/env bash
# Sets up this machine, builds the suite and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
echo "run-main: the wizard is not built yet; the build above holds the libraries and tests that exist."
