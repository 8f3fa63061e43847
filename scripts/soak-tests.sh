#!/usr/bin/env bash
# Proves that no test fails at random: builds as scripts/test.sh does (sanitizers), runs the whole
# suite RUNS times (default 10) with as many busy loops as cores beside it, then repeats every test
# that starts processes, holds locks between opens, or runs timers or threads REPEAT times (default
# 200) under the same load, and prints every failure. Not part of CI: it takes a while.
#
#   bash scripts/soak-tests.sh            RUNS=3 REPEAT=50 bash scripts/soak-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-10}
repeat=${REPEAT:-200}
jobs=$(nproc)
bash scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVLM_SANITIZE=ON -DVLM_WERROR=ON >/dev/null
cmake --build "$build"

busy=()
stopBusy() {
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stopBusy EXIT
for _ in $(seq "$jobs"); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done

log=$build/soak
mkdir -p "$log"
failed=0
for run in $(seq "$runs"); do
  if ctest --test-dir "$build" -j "$jobs" --timeout 600 >"$log/suite-$run.log" 2>&1; then
    echo "suite run $run of $runs under load: passed"
  else
    failed=1
    echo "suite run $run of $runs under load: FAILED"
    grep -E '\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)|\*\*\*Exception' "$log/suite-$run.log" || true
  fi
done

# The tests to repeat: the programs labelled `concurrency` (processes, locks between opens, timers,
# threads) and, in the other programs, every test of a lock held elsewhere or a wait. A test of
# memory over a million rows repeats nothing new and would take hours.
names=$( { ctest --test-dir "$build" -N -L concurrency; ctest --test-dir "$build" -N -R '[Ll]ock|[Hh]eld|Killed|Holder|Wait'; } |
  sed -n 's/^ *Test *#[0-9]*: //p' | grep -v 'ReadsAMillionRowsInBoundedMemory' | sort -u)
count=$(grep -c . <<<"$names")
regex="^($(sed 's/[.[\]*^$()+?{}|]/\\&/g' <<<"$names" | paste -sd'|'))\$"
echo "repeating $count tests up to $repeat times each under load"
if ctest --test-dir "$build" -j "$jobs" --timeout 600 -R "$regex" --repeat until-fail:"$repeat" >"$log/repeat.log" 2>&1; then
  echo "repeated tests: passed"
else
  failed=1
  echo "repeated tests: FAILED"
  grep -E '\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)|\*\*\*Exception' "$log/repeat.log" || true
fi
echo "logs in $log"
exit $failed
