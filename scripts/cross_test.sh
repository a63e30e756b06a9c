#!/usr/bin/env bash
# Runs the tests of cross builds (scripts/cross_build.sh) under QEMU's
# user-mode emulator, the runs of every build given at once:
#   scripts/cross_test.sh build/aarch64 [build/armhf ...]
# Every unit-test program runs in shards (googletest's own sharding) with
# SDL's dummy drivers; the end-to-end tests run the built player with -x
# through the emulator (tests/support/process.cpp); the script corpus runs
# against its expected output and against the reference interpreter.
# Shows each failing run's output; exits with 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

# Left out, because they cannot run under the emulator:
# - VirtualDiskDeathTest.* and VideoDeathTest.*, death tests of googletest's
#   "threadsafe" style (SDL's threads run in the program): the child starts
#   the test program again by the program's own path, directly, which fails
#   ("Exec format error") without a binfmt handler. The death tests of the
#   default style fork the program and run here;
# - the tests in X windows under Xvfb (window.*, pause_menu_e2e.*,
#   player.RealWindow*, XvfbWindow.*): they drive the player in real time
#   (frames, keys typed through the X server) with deadlines made for a
#   native player; run alone under the emulator most pass, in minutes,
#   but not all;
# - splore_download_exit.*: it makes the test program the reaper of its
#   orphans (PR_SET_CHILD_SUBREAPER), which the emulator refuses.
filter='-VirtualDiskDeathTest.*:VideoDeathTest.*:window.*:pause_menu_e2e.*:player.RealWindow*:XvfbWindow.*:splore_download_exit.*'
shards=8
# A run that goes past this has hung (a timeout's TERM signal would go to
# the program's own quit handling: KILL it).
limit=900

run_one() {
  local kind=$1 build=$2 emulator=$3 log=$4
  case $kind in
    unit)
      (cd "$build/tests" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$6 SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy timeout -s KILL $limit "$emulator" "$5" --gtest_filter="$filter" --gtest_brief=1)
      ;;
    corpus) TOVO_RUN_TARGET=$emulator timeout -s KILL $limit tests/scripts/run_corpus.sh "$build/tools/runscript" ;;
    reference)
      TOVO_RUN_TARGET=$emulator timeout -s KILL $limit tests/scripts/run_corpus.sh "$build/tools/runscript" \
        "$(command -v lua5.2)"
      ;;
  esac >"$log" 2>&1
}
export -f run_one
export filter shards limit

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
n=0
for build in "$@"; do
  build=$(realpath "$build")
  emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ -z "$emulator" ]; then
    echo "cross_test.sh: $build is no cross build (see scripts/cross_build.sh)" >&2
    exit 2
  fi
  for program in "$build"/tests/tovo_*_tests; do
    for ((shard = 0; shard < shards; shard++)); do
      n=$((n + 1))
      echo "$program, shard $((shard + 1)) of $shards" >"$logs/$n.what"
      printf '%s\0' unit "$build" "$emulator" "$logs/$n" "$program" "$shard"
    done
  done
  for kind in corpus reference; do
    n=$((n + 1))
    echo "$build: the script corpus ($kind)" >"$logs/$n.what"
    printf '%s\0' "$kind" "$build" "$emulator" "$logs/$n" - -
  done
done >"$logs/jobs"
# Each job's exit status goes beside its log.
xargs -0 -n 6 -P "$(nproc)" bash -c 'run_one "$@"; echo $? >"$4.status"' _ <"$logs/jobs" || true

passed=0
failed=0
for ((i = 1; i <= n; i++)); do
  tests=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$logs/$i")
  passed=$((passed + ${tests:-0}))
  if [ "$(cat "$logs/$i.status" 2>/dev/null)" != 0 ]; then
    failed=$((failed + 1))
    echo "---- failed (status $(cat "$logs/$i.status" 2>/dev/null || echo none)): $(cat "$logs/$i.what")"
    tail -n 60 "$logs/$i"
  fi
done
echo "cross builds ($*): $passed unit tests passed in $n runs, $failed runs failed"
[ "$failed" -eq 0 ]
