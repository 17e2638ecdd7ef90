#!/usr/bin/env bash
# `trelvox-cli batch` under the schedulers users already have, checked as a user would check it:
#  1. GNU parallel with -j 2 (one run per file) and two --shard runs over one list of 200 short
#     files give the same bytes as one sequential run;
#  2. a run killed part-way and restarted with --skip-existing completes: every output is whole
#     and equal to the sequential one, none is converted twice, no temporary is left;
#  3. the same through a Slurm job array on a single-node cluster started here, when slurmd and
#     munged can run on this machine (otherwise the reason is printed and the step is skipped).
# Usage: tests/scale/batch_scale_test.sh path/to/trelvox-cli   (prints "N passed, N failed")
set -uo pipefail
cli="$(realpath "${1:?trelvox-cli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # label, command…
  if "${@:2}"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
for tool in sox parallel; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; echo "0 passed, 1 failed"; exit 1; }
done

mkdir -p "$work/in" "$work/seq" "$work/par" "$work/shard" "$work/restart"
for i in $(seq -w 1 200); do
  sox -D -R -n -r 22050 -c 2 -b 16 "$work/in/f$i.wav" synth 0.2 pinknoise gain -$((10#$i % 12 + 1)) 2>/dev/null
done
ls "$work"/in/*.wav >"$work/list.txt"
"$cli" batch --new "$work/s.tvb" amplify:80 normalize:95 rate:11025 || exit 1

same() {  # folder: every output equal to the sequential one, and nothing else there
  diff -r -q "$work/seq" "$1" >/dev/null
}

"$cli" batch "$work/s.tvb" --out "$work/seq" --files-from "$work/list.txt" >"$work/seq.log"
check "sequential run converts 200 files" test "$(grep -c '^ok ' "$work/seq.log")" -eq 200

parallel -j 2 "$cli" batch "$work/s.tvb" --out "$work/par" {} :::: "$work/list.txt" >"$work/par.log"
check "parallel -j 2: same bytes as the sequential run" same "$work/par"
check "parallel -j 2: one ok line per file" test "$(grep -c '^ok ' "$work/par.log")" -eq 200

parallel -j 2 "$cli" batch "$work/s.tvb" --out "$work/shard" --shard {}/2 --files-from "$work/list.txt" ::: 0 1 \
  >"$work/shard.log"
check "two shards: same bytes as the sequential run" same "$work/shard"
check "two shards: every file once" test "$(grep '^ok ' "$work/shard.log" | sort -u | wc -l)" -eq 200

# Killed part-way (after some outputs exist), then restarted.
"$cli" batch "$work/s.tvb" --out "$work/restart" --files-from "$work/list.txt" >"$work/first.log" &
pid=$!
while [ "$(ls "$work/restart" | wc -l)" -lt 40 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
first="$(grep -c '^ok ' "$work/first.log")"
check "the first run was stopped part-way ($first files)" test "$first" -lt 200
# A kill leaves at most the one temporary that was being written; the restart sweeps it.
"$cli" batch "$work/s.tvb" --out "$work/restart" --skip-existing --files-from "$work/list.txt" >"$work/second.log"
check "restart: finishes with exit 0" test $? -eq 0
converted="$(grep -c '^ok ' "$work/second.log")"
skipped="$(grep -c '^skipped ' "$work/second.log")"
check "restart: converts only what the first run had not finished ($converted + $skipped)" \
  test $((converted + skipped)) -eq 200 -a "$skipped" -ge "$first"
check "restart: every output whole and equal, no temporary left" same "$work/restart"

# Slurm: a single-node cluster on this machine (munge for authentication, proctrack/linuxproc so
# that no cgroup or systemd is needed), then the job array of docs/batch-at-scale.md.
slurm_reason=""
if ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  slurm_reason="slurm-wlm or munge is not installed"
fi
if [ -z "$slurm_reason" ]; then
  host="$(hostname -s)"
  conf="$work/slurm"
  mkdir -p "$conf/state" "$conf/spool" "$conf/munge" "$work/slurm-out"
  cat >"$conf/slurm.conf" <<CONF
ClusterName=tvtest
SlurmctldHost=$host
AuthType=auth/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SwitchType=switch/none
MpiDefault=none
ReturnToService=2
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$conf/state
SlurmdSpoolDir=$conf/spool
SlurmctldPidFile=$conf/slurmctld.pid
SlurmdPidFile=$conf/slurmd.pid
SlurmctldLogFile=$conf/slurmctld.log
SlurmdLogFile=$conf/slurmd.log
SchedulerType=sched/builtin
SelectType=select/cons_tres
NodeName=$host CPUs=2 State=UNKNOWN
PartitionName=batch Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$conf/slurm.conf"
  dd if=/dev/urandom of="$conf/munge/munge.key" bs=1024 count=1 2>/dev/null
  chmod 400 "$conf/munge/munge.key"
  mkdir -p "$conf/munge/run"
  if ! munged --key-file="$conf/munge/munge.key" --socket="$conf/munge/run/munge.socket.2" \
       --pid-file="$conf/munge/munged.pid" --log-file="$conf/munge/munged.log" --seed-file="$conf/munge/seed" -f \
       2>"$conf/munge/start.err"; then
    slurm_reason="munged does not start: $(head -c 300 "$conf/munge/start.err")"
  fi
fi
if [ -z "$slurm_reason" ]; then
  # slurmctld and slurmd talk to munged through its default socket path.
  mkdir -p /run/munge
  ln -sf "$conf/munge/run/munge.socket.2" /run/munge/munge.socket.2
  slurmctld -f "$SLURM_CONF" 2>"$conf/ctld.err" || slurm_reason="slurmctld does not start: $(head -c 300 "$conf/ctld.err")"
  slurmd -f "$SLURM_CONF" 2>"$conf/d.err" || slurm_reason="${slurm_reason:-slurmd does not start: $(head -c 300 "$conf/d.err")}"
  for _ in $(seq 1 50); do sinfo -h -o %T 2>/dev/null | grep -q idle && break; sleep 0.2; done
  sinfo -h -o %T 2>/dev/null | grep -q idle || slurm_reason="${slurm_reason:-the node never becomes idle: $(tail -c 300 "$conf/slurmctld.log" 2>/dev/null)}"
fi
if [ -z "$slurm_reason" ]; then
  mkdir -p "$work/slurm-res"
  job="$(sbatch --parsable --array=0-3 --output="$work/slurm-out/%A_%a.log" --wrap \
    "\"$cli\" batch \"$work/s.tvb\" --out \"$work/slurm-res\" --shard \$SLURM_ARRAY_TASK_ID/4 --files-from \"$work/list.txt\"")"
  for _ in $(seq 1 600); do squeue -h -j "$job" 2>/dev/null | grep -q . || break; sleep 0.5; done
  check "Slurm job array of 4 shards: same bytes as the sequential run" same "$work/slurm-res"
  check "Slurm job array: every file once" test "$(cat "$work"/slurm-out/*.log | grep -c '^ok ')" -eq 200
fi
for p in "$work"/slurm/*.pid "$work"/slurm/munge/munged.pid; do [ -f "$p" ] && kill "$(cat "$p")" 2>/dev/null; done
[ -n "$slurm_reason" ] && echo "skipped Slurm: $slurm_reason"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
