#!/usr/bin/env bash
# Short bounded libFuzzer run of the logbook file reader (ASan + UBSan),
# in its own build folder build-fuzz with clang.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
SECONDS_BUDGET="${TRAFI_FUZZ_SECONDS:-30}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ missing, skipped" >&2
  exit 0
fi
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  export CCACHE_NOHASHDIR=true  # worktrees and clones share their cache
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The libraries are instrumented too, not only the fuzz target.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
  -DTRAFI_FUZZ=ON -DTRAFI_GUI=OFF -DTRAFI_TESTS=OFF -DTRAFI_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j2 --target fuzz_tfb
WORK="$BUILD/corpus-tfb"
mkdir -p "$WORK"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$BUILD/fuzz/fuzz_tfb" -max_total_time="$SECONDS_BUDGET" -max_len=8192 -rss_limit_mb=2048 \
  -print_final_stats=1 "$WORK" "$ROOT/fuzz/corpus/tfb"
