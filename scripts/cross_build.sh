#!/usr/bin/env bash
# Cross-builds tovo, its tools and its tests for one Arm target with the
# toolchain files in cmake/toolchains/ (scripts/install-deps.sh cross
# installs what they need):
#   scripts/cross_build.sh aarch64|armhf     into build/aarch64 or build/armhf
# Optimised (-O2) but with assertions kept, without debug information and
# without link-time optimisation, the tests' own code with -Og (half the
# compile time), and every target's files compiled in batches (unity
# builds, a third of the time): the tests run in reasonable time under the
# emulator and the build stays short. scripts/cross_test.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  aarch64) toolchain=aarch64-linux-gnu ;;
  armhf) toolchain=arm-linux-gnueabihf ;;
  *)
    echo "usage: $0 aarch64|armhf" >&2
    exit 2
    ;;
esac
cmake -S . -B "build/$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain.cmake" \
  -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2 -DTOVO_TESTS_OPTIMIZE=-Og -DTOVO_UNITY=ON >/dev/null
cmake --build "build/$1"
