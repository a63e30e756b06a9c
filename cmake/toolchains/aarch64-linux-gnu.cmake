# Cross-builds for 64-bit Arm Linux with Debian's cross compiler
# (crossbuild-essential-arm64) and the :arm64 libraries, installed beside
# the host's (scripts/install-deps.sh cross):
#   cmake -S . -B build/aarch64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
# The build-time tools and the tests run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOVO_TARGET_TRIPLET aarch64-linux-gnu)
set(TOVO_TARGET_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
