#!/usr/bin/env bash
# Fuzzes the stage file reader and loader with libFuzzer for SECONDS (default 60), starting
# from the kept corpus; new inputs that reach new code are merged into fuzz/corpus, and any
# input that broke the check is copied to fuzz/regressions (and the script fails).
#   scripts/fuzz.sh [SECONDS]
#   scripts/fuzz.sh --merge DIR   only merge the inputs in DIR (say, a long run's corpus)
#
# The kept corpus is the hand-written seeds (seed-*, sample-*) plus the fewest other inputs
# that reach every edge any input reached. Edges rather than hit counts keep it to a few
# hundred small files; the fuzzer regains the finer ground from them in seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
merge_only=""
if [[ "${1:-}" == "--merge" ]]; then
  merge_only="${2:?--merge needs a folder}"
  merge_only=$(cd "$merge_only" && pwd)
else
  seconds="${1:-60}"
fi
"$root/scripts/build.sh" fuzz tovarin_stage_fuzz
fuzzer="$root/build-fuzz/fuzz/tovarin_stage_fuzz"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/new" "$scratch/artifacts"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
if [[ -z "$merge_only" ]]; then
  # New finds go to the first folder; the kept corpus is only read.
  "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -dict="$root/fuzz/stage.dict" -artifact_prefix="$scratch/artifacts/" \
    "$scratch/new" "$root/fuzz/corpus" || status=$?
  if compgen -G "$scratch/artifacts/*" >/dev/null; then
    cp "$scratch/artifacts/"* "$root/fuzz/regressions/"
    echo "Faulting inputs copied to fuzz/regressions:" >&2
    ls "$scratch/artifacts" >&2
    status=1
  fi
  found="$scratch/new"
else
  found="$merge_only"
fi

# Rebuild the kept corpus: the seeds, then whatever else is needed to reach every edge.
before=$(ls "$root/fuzz/corpus" | wc -l)
mkdir -p "$scratch/min"
cp "$root/fuzz/corpus/"seed-* "$root/fuzz/corpus/"sample-* "$scratch/min/"
"$fuzzer" -merge=1 -use_counters=0 -max_len=4096 -timeout=10 "$scratch/min" "$root/fuzz/corpus" "$found" \
  2>"$scratch/merge.log" || { cat "$scratch/merge.log" >&2; exit 1; }
find "$root/fuzz/corpus" -maxdepth 1 -type f ! -name 'seed-*' ! -name 'sample-*' -delete
cp -n "$scratch/min/"* "$root/fuzz/corpus/"
after=$(ls "$root/fuzz/corpus" | wc -l)
echo "Corpus: $before -> $after files ($(cat "$root/fuzz/corpus/"* | wc -c) bytes)"
exit "$status"
