#!/bin/bash
# Runs one libFuzzer harness for a number of runs: the seed corpus first, then
# new inputs, kept in a work folder so that the corpus in the repository only
# changes by hand. A finding is written to the work folder and ends the run
# with a non-zero status.
#   run_harness.sh HARNESS SEED-CORPUS WORK-FOLDER RUNS
set -euo pipefail
harness=$1 seeds=$2 work=$3 runs=$4
mkdir -p "$work/corpus" "$work/findings"
exec "$harness" -runs="$runs" -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds"
