#!/usr/bin/env bash
# The recovery journal of a 10-hour stereo document after 1,000 random cuts and pastes (about 3,000
# segments): one rewrite (median; temporary, flush, rename) — aim under 2 ms whatever the audio's
# length — and the recovery at the next start — aim under 1 s. For scale, in the same run: `cp` of
# a file of the journal's size followed by `sync` of it (the same durability as one rewrite).
# Usage: bench/recovery.sh [build folder] [hours, default 10]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
hours="${2:-10}"
work="${TV_BENCH_DIR:-$root/build/bench}/recovery"
rm -rf "$work"
mkdir -p "$work/store"
cmake --build "$build" --target tv_recovery_bench >/dev/null
"$build/bench/tv_recovery_bench" "$work/store" "$hours" | tee "$work/out"
# The journal the recovery read is gone with the settled folder: one of the same size for cp.
size=$(awk '/segments/ { print 5 + 9 + 60 + $2 * 16 }' "$work/out")
head -c "$size" /dev/urandom >"$work/journal"
start=$(date +%s%N)
for _ in $(seq 1 20); do cp "$work/journal" "$work/copy" && sync "$work/copy"; done
end=$(date +%s%N)
awk -v ns=$((end - start)) 'BEGIN { printf "cp+sync-ms %.3f (same size, mean of 20)\n", ns / 20 / 1e6 }'
awk '/write-ms/ { w = $2 } /recover-ms/ { r = $2 }
     END { printf "aim: write under 2 ms: %s; recovery under 1000 ms: %s\n", (w < 2 ? "yes" : "no"), (r < 1000 ? "yes" : "no") }' "$work/out"
rm -rf "$work"
