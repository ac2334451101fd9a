#!/usr/bin/env bash
# Renders every window and dialog of keywizard under Xvfb into PNG files, one set per language
# (1 Russian, 2 Ukrainian, 3 English): the framework and components, the shared dialogs, the HSM
# token windows, and the wizard's steps 0 to 4 walked on a fresh demo file container.
#   scripts/screenshots.sh OUTPUT_FOLDER [BUILD_FOLDER]
set -euo pipefail
out=${1:?usage: $0 OUTPUT_FOLDER [BUILD_FOLDER]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/screenshots}
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPKI_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j8 --target kw_screenshots kw_dialogs_screenshots kw_wizard_screenshots \
      kw_hsm_screenshots lyx-container pki_catalogs keywizard_config keywizard_steps >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=$build/contracts/pkiapi/lyx-container
shoot() {
  XDG_CONFIG_HOME=$work/config xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}
for language in 1 2 3; do
  shoot "$build/keywizard/framework/kw_screenshots" "$out" "$language"
  shoot "$build/keywizard/framework/dialogs/kw_dialogs_screenshots" "$out" "$language"
  shoot "$build/keywizard/hsm/kw_hsm_screenshots" "$out" "$language"
  demo=$work/demo$language
  "$tool" demo "$demo" >"$work/demo$language.txt"
  # The password is printed on the line after the container's name.
  password=$(grep -A1 'due\.pfx' "$work/demo$language.txt" | sed -n '2s/^[^:]*:[[:space:]]*//p')
  shoot "$build/keywizard/wizard/screenshots/keywizard" "$out" "$language" "$demo" "$password" \
        "$tool"
done
ls "$out"
