# Cross-builds for 32-bit Arm Linux (armhf: ARMv7, hard-float calls) with
# Debian's cross compiler (crossbuild-essential-armhf) and the :armhf
# libraries, installed beside the host's (scripts/install-deps.sh cross):
#   cmake -S . -B build/armhf -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
# The build-time tools and the tests run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TOVO_TARGET_TRIPLET arm-linux-gnueabihf)
set(TOVO_TARGET_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
