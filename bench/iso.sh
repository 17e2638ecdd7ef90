#!/usr/bin/env bash
# ISO 9660 + Joliet images: `trelvox-cli iso` against `genisoimage -J -o` and
# `xorriso -as mkisofs -J` on the same tree of about 600 MB of mixed files (a few large, many
# middling, many small, nested folders). `sync` before each run; each run is timed twice: the tool
# alone, and the tool followed by `sync` (trelvox-cli puts the image on disk before it replaces the
# target; the others leave that to the system). Medians of the runs; aim: ratio ≤ 1.1 against the
# faster reference. Peak memory (max RSS) is reported too: it must not grow with the data.
# Usage: bench/iso.sh [build folder] [runs] [megabytes]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-3}"
megabytes="${3:-600}"
cli="$build/trelvox-cli"
work="${TV_BENCH_DIR:-$root/build/bench}/iso"
mkdir -p "$work"
[ -x "$cli" ] || { echo "build trelvox-cli first"; exit 2; }
for tool in genisoimage xorriso python3; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 2; }; done

tree="$work/tree-${megabytes}MB"
if [ ! -d "$tree" ]; then
  python3 - "$tree" "$megabytes" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2]) * 1000000
rng = random.Random(7)
sizes = []
# a quarter in four large files, a third in middling ones, the rest in small files
sizes += [total // 16] * 4
mid = total // 3
while mid > 0:
    s = rng.randint(500000, 3000000); sizes.append(min(s, mid)); mid -= s
small = total - sum(sizes)
while small > 0:
    s = rng.randint(0, 120000); sizes.append(min(s, small)); small -= s
block = os.urandom(4 << 20)
for i, s in enumerate(sizes):
    folder = os.path.join(root, "dossier %02d" % (i % 23), "sous-dossier %d" % (i % 5))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "fichier numéro %05d.bin" % i), "wb") as f:
        off = (i * 7919) % (len(block) - 1)
        left = s
        while left > 0:
            n = min(left, len(block) - off)
            f.write(block[off:off + n]); left -= n; off = 0
print("%d files" % len(sizes))
PY
fi

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
tmp="$work/time.txt"
# wall seconds, wall seconds with the closing sync, max RSS in kB
measure() {
  rm -f "$work/out.iso"; sync
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%e %M" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }
  sync
  end=$(date +%s.%N)
  read -r secs rss < "$tmp"
  echo "$secs $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') $rss"
}

declare -A alone synced rss
names=(trelvox genisoimage xorriso)
for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do
    case "$name" in
      trelvox) r=$(measure "$cli" iso "$work/out.iso" --label BENCH "$tree") ;;
      genisoimage) r=$(measure genisoimage -quiet -J -V BENCH -o "$work/out.iso" -graft-points "/$(basename "$tree")/=$tree") ;;
      xorriso) r=$(measure xorriso -as mkisofs -quiet -J -V BENCH -o "$work/out.iso" -graft-points "/$(basename "$tree")/=$tree") ;;
    esac
    read -r a s m <<< "$r"
    alone[$name]+="$a "; synced[$name]+="$s "; rss[$name]=$m
  done
done
rm -f "$work/out.iso"
declare -A ma ms
for name in "${names[@]}"; do
  ma[$name]=$(median ${alone[$name]}); ms[$name]=$(median ${synced[$name]})
  echo "$name: ${ma[$name]} s alone, ${ms[$name]} s with sync, max RSS ${rss[$name]} kB"
done
fa=$(printf '%s\n' "${ma[genisoimage]}" "${ma[xorriso]}" | sort -n | head -1)
fs=$(printf '%s\n' "${ms[genisoimage]}" "${ms[xorriso]}" | sort -n | head -1)
echo "ratio against the faster reference: $(ratio "${ma[trelvox]}" "$fa") alone, $(ratio "${ms[trelvox]}" "$fs") with sync (aim <= 1.1)"
