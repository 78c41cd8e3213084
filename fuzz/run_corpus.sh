#!/usr/bin/env bash
# Runs a fuzz target over its seed corpus and then on mutations of it, for a
# fixed number of inputs and a fixed seed, so every run is the same. The seed
# corpus is only read; what the run finds goes to a scratch folder.
#   run_corpus.sh TARGET CORPUS SCRATCH RUNS
set -euo pipefail
readonly target=$1 corpus=$2 scratch=$3 runs=$4
rm -rf "$scratch"
mkdir -p "$scratch/new" "$scratch/artifacts"
exec "$target" -runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/artifacts/" "$scratch/new" "$corpus"
