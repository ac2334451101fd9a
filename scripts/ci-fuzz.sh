#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, ASan + UBSan) and runs each one for a
# short while on a scratch corpus started from its seeds/. Fails when a target finds a crash, a
# leak or a time-out; the input stays in <build>/fuzz-runs/<target>/findings and its path is
# printed (add it to the target's seeds/ once the fault is fixed).
#   scripts/ci-fuzz.sh
# Settings (environment): FUZZ_SECONDS per target (15), FUZZ_PARALLEL targets at a time (half the
# processors), FUZZ_JOBS build jobs (all processors), FUZZ_BUILD_DIR (build/fuzz, the preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-15}
jobs=${FUZZ_JOBS:-$(nproc)}
parallel=${FUZZ_PARALLEL:-$(( ($(nproc) + 1) / 2 ))}
build=$(realpath -m "${FUZZ_BUILD_DIR:-build/fuzz}")
start=$(date +%s)

scripts/install-deps.sh
cmake --preset fuzz -B "$build"
cmake --build "$build" -j "$jobs" --target fuzzers
echo "ci-fuzz: built in $(( $(date +%s) - start )) s"

runs=$build/fuzz-runs
rm -rf "$runs"

# One target: a fresh corpus from its seeds, then the search, its output in its log.
fuzz_one() {
  local name=$1
  local program=$build/fuzz/$name/${name}_fuzz
  local run=$runs/$name
  mkdir -p "$run/corpus" "$run/findings"
  cp -r "$root/fuzz/$name/seeds/." "$run/corpus/"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$run/findings/")
  local dict
  for dict in "$root/fuzz/$name"/*.dict; do
    [ -e "$dict" ] && options+=(-dict="$dict")
  done
  if "$program" "${options[@]}" "$run/corpus" >"$run/log" 2>&1; then
    echo "ci-fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$run/log" |
                            grep -o '[0-9]*$') runs, no finding"
  else
    echo "ci-fuzz: $name FAILED; log $run/log" >&2
    tail -n 40 "$run/log" >&2
    return 1
  fi
}

names=()
for seeds in fuzz/*/seeds; do
  names+=("$(basename "$(dirname "$seeds")")")
done
failed=0
running=0
for name in "${names[@]}"; do
  fuzz_one "$name" &
  running=$(( running + 1 ))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$(( running - 1 ))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$(( running - 1 ))
done

findings=$(find "$runs" -path '*/findings/*' -type f | sort)
if [ -n "$findings" ]; then
  echo "ci-fuzz: inputs that found a fault:" >&2
  echo "$findings" >&2
  failed=1
fi
echo "ci-fuzz: ${#names[@]} targets, ${seconds} s each, finished in $(( $(date +%s) - start )) s"
exit "$failed"
