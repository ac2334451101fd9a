#!/usr/bin/env bash
# Sets up this machine, builds the suite and starts the wizard on demo containers against a local
# registration service (jcmp-service on a free port of 127.0.0.1).
#   scripts/run-main.sh [--file-road] [wizard arguments...]
# --file-road: no registration service; the wizard saves the requests to ".rq7" files and loads
# the certificates from files.
set -euo pipefail
cd "$(dirname "$0")/.."
file_road=0
if [ "${1:-}" = --file-road ]; then
  file_road=1
  shift
fi
scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"

build=$PWD/build/dev
demo=$(mktemp -d "${TMPDIR:-/tmp}/keywizard-demo.XXXXXX")
ini=$build/keywizard/wizard/keywizard.ini

if [ "$file_road" = 1 ]; then
  "$build/contracts/pkiapi/lyx-container" demo "$demo"
  printf '[]\nhttpRA=\n' >"$ini"
  cat <<MSG

run-main: the wizard starts now (file road). Open $demo/due.pfx with the password printed above.
At step 2 save the requests beside the container (due.rq7, due_ka.rq7); then, in another shell:
    $build/contracts/pkiapi/lyx-container issue $demo/due.rq7 $demo/due_ka.rq7
issues their certificates from the demo CA (one ".p7b" per request next to the requests);
load them at step 3 to finish the key change.
MSG
  exec "$build/keywizard/wizard/keywizard" "$@"
fi

service=$build/services/jcmp-service/jcmp-service
data=$demo/service
"$service" --data "$data" demo "$demo"
"$service" --data "$data" ca-cert >"$demo/ca.pem"
ready=$demo/service.out
"$service" --listen 127.0.0.1:0 --data "$data" >"$ready" 2>"$demo/service.log" &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true' EXIT
url=
for _ in $(seq 1 100); do
  url=$(sed -n 's/^jcmp-service: ready on //p' "$ready")
  [ -n "$url" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$demo/service.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "run-main: jcmp-service did not start" >&2; exit 1; }
printf '[]\nhttpRA=%s\nhttpRACaFile=%s\n' "$url" "$demo/ca.pem" >"$ini"

cat <<MSG

run-main: the registration service runs at $url (data: $data).
The wizard starts now. Open a container with the password in the file beside it:
  $demo/start.pfx   start certificate: the service issues the certificates at once;
  $demo/due.pfx     keys due: the requests are registered and wait for the operator; approve
                    them in another shell, then press the step button again at step 3
                    ("Виконати", "Continue", "Выполнить"):
                        $service --data $data approve --all
  $demo/notdue.pfx  keys not yet due: an early change, issued at once.
The requests at the service: $service --data $data list
MSG
"$build/keywizard/wizard/keywizard" "$@"
