#!/usr/bin/env bash
# Kills the real game N times (default 1000) at random moments while it plays levels and buys buses on
# one data folder, and checks the saves after every kill. See docs/reliability.md.
#
#   bash scripts/killtest.sh [N] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
seed=${2:-1}
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target routeline killcampaign
./build/release/tests/killcampaign --game ./build/release/app/routeline \
  --scenario tests/reliability/kill_writer.scn --kills "$kills" --seed "$seed"
