#!/usr/bin/env bash
# Bounded libFuzzer runs of every file and text reader (ASan + UBSan), in their
# own build folder build-fuzz with clang. TRAFI_FUZZ_SECONDS (default 60) is the
# whole budget, shared between the targets; `scripts/fuzz.sh tfb adif_reader`
# runs only those. A finding stops the script with a non-zero status and the
# crashing input in build-fuzz/findings/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
BUDGET="${TRAFI_FUZZ_SECONDS:-60}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ missing, skipped" >&2
  exit 0
fi
# target name -> longest input tried
declare -A MAXLEN=(
  [tfb]=8192 [adif_reader]=8192 [dxcc_reader]=4096 [award_files]=4096
  [cluster_file]=2048 [relais_file]=4096 [geo_inputs]=256 [wsjtx_messages]=4096
  [logbook97]=8192 [adx_reader]=8192 [cty_file]=8192 [callbook_answers]=4096
)
TARGETS=(tfb adif_reader dxcc_reader award_files cluster_file relais_file geo_inputs wsjtx_messages
  cty_file logbook97 adx_reader callbook_answers)
if [ $# -gt 0 ]; then
  TARGETS=("$@")
fi
SHARE=$(( BUDGET / ${#TARGETS[@]} ))
if [ "$SHARE" -lt 3 ]; then
  SHARE=3
fi
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_NOHASHDIR=true  # worktrees and clones share their cache
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The libraries are instrumented too, not only the fuzz targets. Every reader
# lives in a window-free core library, so the windows are not configured.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
  -DTRAFI_FUZZ=ON -DTRAFI_GUI=OFF -DTRAFI_TESTS=OFF -DTRAFI_BENCH=OFF >/dev/null
BINS=()
for t in "${TARGETS[@]}"; do
  BINS+=("fuzz_$t")
done
cmake --build "$BUILD" -j2 --target "${BINS[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$BUILD/findings" "$BUILD/logs"
for t in "${TARGETS[@]}"; do
  WORK="$BUILD/corpus-$t"
  mkdir -p "$WORK"
  SEEDS=()
  if [ -d "$ROOT/fuzz/corpus/$t" ]; then
    SEEDS=("$ROOT/fuzz/corpus/$t")
  fi
  LOG="$BUILD/logs/$t.log"
  if ! "$BUILD/fuzz/fuzz_$t" -max_total_time="$SHARE" -max_len="${MAXLEN[$t]:-4096}" \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$BUILD/findings/$t-" "$WORK" "${SEEDS[@]}" >"$LOG" 2>&1; then
    tail -n 60 "$LOG" >&2
    echo "fuzz: $t found a fault (input in $BUILD/findings/)" >&2
    exit 1
  fi
  RUNS=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOG" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz: $t: $RUNS runs in ${SHARE} s, no finding, corpus $(ls "$WORK" | wc -l) inputs"
done
