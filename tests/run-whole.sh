#!/usr/bin/env bash
# Runs a GoogleTest program whole, in one process, its tests in an order shuffled with a new
# seed, and names the seed at the start and the end (the end is what CI shows of a failure).
# Usage: run-whole.sh PROGRAM [SEED]
set -u
program=$1
seed=${2:-$(( $(od -An -N4 -tu4 /dev/urandom) % 99999 + 1 ))}
echo "whole run of ${program##*/}, shuffled with seed $seed"
"$program" --gtest_shuffle --gtest_random_seed="$seed"
status=$?
if [ "$status" -ne 0 ]; then
  echo "whole run of ${program##*/} FAILED (status $status); the same order again:"
  echo "  $program --gtest_shuffle --gtest_random_seed=$seed"
fi
exit "$status"
