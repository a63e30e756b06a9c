#!/usr/bin/env bash
# Installs what is missing, builds the debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; cross-builds for 64-bit
# and 32-bit Arm and runs their tests under QEMU's user-mode emulator.
set -euo pipefail
cd "$(dirname "$0")"
# Each step's wall time is printed as it ends ("== step: 42 s"), so that
# every run's log shows where the time goes.
lap_start=$SECONDS
lap() {
  echo "== $1: $((SECONDS - lap_start)) s"
  lap_start=$SECONDS
}
scripts/install-deps.sh test
lap "installing the test set"
# The Arm builds' packages (some hundreds on a fresh machine) install while
# the native builds run: dpkg works mostly on the disk. The script never
# ends before that install has.
mkdir -p build
(scripts/install-deps.sh cross && echo "== installing the Arm packages (in the background): $((SECONDS - lap_start)) s") \
  >build/install-cross.log 2>&1 &
cross_install=$!
trap 'wait "$cross_install" 2>/dev/null || true' EXIT
# No library includes a header of a library above it.
scripts/check_layers.sh
lap "layers"
# Every source file is formatted as .clang-format says.
scripts/check_format.sh
lap "format"
# The benchmarks are built too (not run), so that a change cannot leave
# them behind. Every build here compiles its targets' files in batches
# (TOVO_UNITY, CMakeLists.txt).
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVO_SANITIZE=ON -DTOVO_BENCH=ON -DTOVO_UNITY=ON >/dev/null
cmake --build build/debug
lap "debug build"
# Nor does a library's archive call a function that one above it defines.
scripts/check_layers.sh build/debug
lap "layers of the archives"
# A few seconds of the cart-file readers' and the binary-chunk loader's
# libFuzzer targets (clang, build/fuzz).
scripts/fuzz.sh 3 fuzz_text_cart fuzz_picture_cart fuzz_pxa fuzz_lua_import fuzz_binary_chunk
lap "fuzzing"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The script conformance corpus once more with a full collection at every
# allocation point of the runtime.
cmake -S . -B build/stress -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVO_SANITIZE=ON -DTOVO_GC_STRESS=ON -DTOVO_UNITY=ON >/dev/null
cmake --build build/stress --target runscript
(cd build/stress && ctest --output-on-failure -j "$(nproc)" --timeout 900 -R '^script_corpus')
lap "collector-stress build and corpus"
# The threads that meet the audio callback, under ThreadSanitizer: the mixer
# against the main thread, and the serial sample ring.
tests/sound/tsan.sh build/tsan
lap "ThreadSanitizer: sound"
tests/console/tsan.sh build/tsan
lap "ThreadSanitizer: console"
# The bulletin-board download worker against the main thread.
tests/player/tsan.sh build/tsan
lap "ThreadSanitizer: player"
# The 64-bit and 32-bit Arm builds, cross-compiled one after the other (each
# takes every core), then the tests of both at once under the emulator
# (scripts/cross_test.sh says which it leaves out, and why).
if ! wait "$cross_install"; then
  cat build/install-cross.log
  exit 1
fi
grep '^== ' build/install-cross.log || true
lap "waiting for the Arm packages"
scripts/cross_build.sh aarch64
lap "aarch64 build"
scripts/cross_build.sh armhf
lap "armhf build"
scripts/cross_test.sh build/aarch64 build/armhf
lap "Arm tests under the emulator"
cd build/debug
# Every test: each unit-test program as one process with its tests in a
# random order, each end-to-end test by itself (tests/CMakeLists.txt). Last,
# so that its summary closes the run (but for the counts and step times). A
# test that hangs fails after 15 minutes (the longest takes a few on two
# busy cores) instead of holding the run until CI gives up.
ctest --output-on-failure -j "$(nproc)" --timeout 900
lap "ctest"
# How many googletest tests passed in all, from ctest's log of every run.
echo "== googletest tests passed: $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' \
  Testing/Temporary/LastTest.log | awk '{ n += $1 } END { print n + 0 }')"
echo "== total: $SECONDS s"
