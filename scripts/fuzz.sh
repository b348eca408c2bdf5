#!/usr/bin/env bash
# Fuzzes every reader of outside input for SECONDS each (default 60), one harness after another, or
# JOBS of them at once (FUZZ_JOBS, default 1). The working corpus grows under build/fuzz/corpus/<name>,
# seeded from fuzz/corpus/<name>; an input that crashes a harness is saved in fuzz/crashes/<name>/, where
# the test suite replays it from then on. Prints each harness's executions at the end.
#
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(scene_data prefab scenario remote_config ads_sandbox http_answer save_store)
fi
jobs=${FUZZ_JOBS:-1}

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

mkdir -p build/fuzz/logs
# The longest input worth making: a scene file runs to some 24 KB, a save file to a few pages, the
# rest (prefabs, scripts, settings, answers) to a few KB. Longer inputs only slow every execution down.
max_len() {
  case $1 in
    scene_data) echo 32768 ;;
    save_store) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local name=$1
  local work=build/fuzz/corpus/$name
  mkdir -p "$work" "fuzz/crashes/$name"
  cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  local status=0
  ASAN_OPTIONS=detect_leaks=1 ./build/fuzz/fuzz/fuzz_"$name" \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 -max_len="$(max_len "$name")" \
    -dict=fuzz/dict/"$name".dict -artifact_prefix="fuzz/crashes/$name/" \
    "$work" >"build/fuzz/logs/$name.log" 2>&1 || status=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "build/fuzz/logs/$name.log" | awk '{print $2}')
  printf '%-14s %12s executions  %s\n' "$name" "${execs:-?}" "$([ $status -eq 0 ] && echo ok || echo "FAILED (see build/fuzz/logs/$name.log)")"
  return $status
}

status=0
running=0
for name in "${harnesses[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
