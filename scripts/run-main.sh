#!/usr/bin/env bash
# Sets up this machine, builds the suite, prepares a demo file container whose keys are due and
# starts the wizard on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"

build=build/dev
demo=$(mktemp -d "${TMPDIR:-/tmp}/keywizard-demo.XXXXXX")
"$build/contracts/pkiapi/lyx-container" demo "$demo"
# No registration service: the wizard saves the requests to ".rq7" files (file mode).
printf '[]\nhttpRA=\n' >"$build/keywizard/wizard/keywizard.ini"

cat <<MSG

run-main: the wizard starts now. Open $demo/due.pfx with the password printed above.
At step 2 save the requests beside the container (due.rq7, due_ka.rq7); then, in another shell:
    $build/contracts/pkiapi/lyx-container issue $demo/due.rq7 $demo/due_ka.rq7
issues their certificates from the demo CA (".crt" and ".p7b" files next to the requests);
load the ".p7b" at step 3 to finish the key change.
MSG
exec "$build/keywizard/wizard/keywizard" "$@"
