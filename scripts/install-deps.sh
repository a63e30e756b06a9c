#!/usr/bin/env bash
# Installs the Debian packages of one set, when any is missing (apt-get then
# updates its lists once):
#   scripts/install-deps.sh player   building and running the player (run.sh)
#   scripts/install-deps.sh test     that, and the tests, the exporter, the
#                                    fuzzers, the benchmarks and their
#                                    reference interpreters (test.sh)
#   scripts/install-deps.sh cross    the cross compilers, QEMU's user-mode
#                                    emulator and the aarch64 (arm64) and
#                                    armhf libraries of the Arm builds
#                                    (test.sh); adds the two architectures
#                                    to dpkg first
set -euo pipefail

player=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev liblodepng-dev liblz4-dev nettle-dev libgif-dev zlib1g-dev
  wget
)
test=(
  "${player[@]}"
  libzip-dev unzip
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format-14
  xvfb xauth xdotool
  lua5.2 luajit hyperfine valgrind faketime
)
# The libraries the player and its tests link, for each Arm target.
cross_libraries=(
  libsdl2-dev liblodepng-dev liblz4-dev nettle-dev libgif-dev zlib1g-dev
  libzip-dev libgtest-dev libgmock-dev
)
cross=(crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user-static)
for arch in arm64 armhf; do
  for p in "${cross_libraries[@]}"; do cross+=("$p:$arch"); done
done

case "${1:-}" in
  player) packages=("${player[@]}") ;;
  test) packages=("${test[@]}") ;;
  cross) packages=("${cross[@]}") ;;
  *)
    echo "usage: $0 player|test|cross" >&2
    exit 2
    ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# The Arm packages install beside the host's (multiarch): dpkg must know
# their architectures first. The packages of an architecture just added are
# all missing, so apt-get reads its lists anew below.
if [ "$1" = cross ]; then
  for arch in arm64 armhf; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
    fi
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
