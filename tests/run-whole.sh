#!/usr/bin/env bash
# Runs a GoogleTest program whole, in one process, its tests in an order shuffled with a new
# seed, and names the seed at the start and the end (the end is what CI shows of a failure).
# With GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX set, it runs that shard of the program (every
# GTEST_TOTAL_SHARDS-th test) whole and shuffled, and names the shard too.
# Usage: run-whole.sh PROGRAM [SEED]
set -u
program=$1
seed=${2:-$(( $(od -An -N4 -tu4 /dev/urandom) % 99999 + 1 ))}
shard=""
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then
  shard="GTEST_TOTAL_SHARDS=$GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX=${GTEST_SHARD_INDEX:-0} "
fi
echo "whole run of ${shard}${program##*/}, shuffled with seed $seed"
"$program" --gtest_shuffle --gtest_random_seed="$seed"
status=$?
if [ "$status" -ne 0 ]; then
  echo "whole run of ${shard}${program##*/} FAILED (status $status); the same order again:"
  echo "  $shard$program --gtest_shuffle --gtest_random_seed=$seed"
fi
exit "$status"
