#!/usr/bin/env bash
# Renders every window and dialog of the keywizard framework and components under Xvfb into PNG
# files, one set per language (1 Russian, 2 Ukrainian, 3 English):
#   scripts/screenshots.sh OUTPUT_FOLDER [BUILD_FOLDER]
set -euo pipefail
out=${1:?usage: $0 OUTPUT_FOLDER [BUILD_FOLDER]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/screenshots}
if [[ ! -x $build/keywizard/framework/kw_screenshots ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPKI_BUILD_BENCH=OFF \
        -DPKI_MODULES_ONLY="contracts/baselib;contracts/pkicore;keywizard;translations" >/dev/null
fi
cmake --build "$build" --target kw_screenshots pki_catalogs >/dev/null
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for language in 1 2 3; do
  XDG_CONFIG_HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/keywizard/framework/kw_screenshots" "$out" "$language"
done
ls "$out"
