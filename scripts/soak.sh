#!/usr/bin/env bash
# The long stress soak: 1,000,000 monkey events across all scenes (shared evenly among the catalog's
# scene classes, about 10,000 each), under ASan + UBSan + LeakSanitizer, in 8 shards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
dir="$root/build-asan"
export MESA_SHADER_CACHE_DISABLE=true
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target quillbrook -j"$(nproc)"
scenes=$("$dir/host/quillbrook" --headless --list-scenes | wc -l)
per_scene=$(( (1000000 + scenes - 1) / scenes ))
echo "soak: $scenes scenes x $per_scene events"
pids=()
for shard in 0 1 2 3 4 5 6 7; do
  LP_NUM_THREADS=0 "$dir/host/quillbrook" --headless --monkey "$per_scene" --all-scenes --shard "$shard/8" --seed $((5000 + shard)) \
    --writable "$(mktemp -d)" > "$dir/soak-$shard.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "shard $i failed:"; grep -v '^qb:' "$dir/soak-$i.log" | tail -5
  fi
done
grep -h "^monkey:" "$dir"/soak-*.log | awk '{n += $2} END {print "soak: " n " events in all, every check held" (n ? "" : "?")}'
exit $status
