#!/usr/bin/env bash
# Runs a fuzz target over its seed corpus and then on mutations of it, for a
# fixed number of inputs and a fixed seed, so every run is the same. The seed
# corpus is only read; what the run finds goes to a scratch folder.
# With MAKE_DEMO_ROM, the ROM seeds are written first (make_rom_seeds.sh) and
# read beside the corpus.
#   run_corpus.sh TARGET CORPUS SCRATCH RUNS [MAKE_DEMO_ROM]
set -euo pipefail
readonly target=$1 corpus=$2 scratch=$3 runs=$4 make_demo_rom=${5:-}
rm -rf "$scratch"
mkdir -p "$scratch/new" "$scratch/artifacts"
seeds=()
[ -d "$corpus" ] && seeds+=("$corpus")
if [ -n "$make_demo_rom" ]; then
    bash "$(dirname "$0")/make_rom_seeds.sh" "$make_demo_rom" "$scratch/roms"
    seeds+=("$scratch/roms")
fi
exec "$target" -runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/artifacts/" "$scratch/new" "${seeds[@]}"
