#!/usr/bin/env bash
# Runs every fuzz target with libFuzzer (clang build with QB_FUZZ), each for SECONDS (default 60),
# from its seed corpus. Inputs may be large: the loaders must stay bounded by what they are given,
# so each target's -max_len is well above its seed files (a skeleton file of a few megabytes, say).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
dir="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_FUZZ=ON \
  -DQB_BENCHMARKS=OFF >/dev/null
# Largest input per target, in bytes.
declare -A max_len=(
  [fuzz_skeleton_json]=$((4 << 20))
  [fuzz_plist]=$((1 << 20))
  [fuzz_png]=$((1 << 20))
  [fuzz_atlas]=$((256 << 10))
  [fuzz_user_default]=$((256 << 10))
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/engine/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$dir" -j4 --target "${targets[@]}"
status=0
for t in "${targets[@]}"; do
  work="$dir/corpus-$t"
  mkdir -p "$work"
  echo "== $t (${seconds}s, -max_len=${max_len[$t]:-65536})"
  # New inputs go to the work folder; the checked-in seeds are only read.
  if ! "$dir/engine/$t" -max_total_time="$seconds" -max_len="${max_len[$t]:-65536}" -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -timeout=10 "$work" "$root/engine/fuzz/corpus/$t"; then
    status=1
  fi
done
exit $status
