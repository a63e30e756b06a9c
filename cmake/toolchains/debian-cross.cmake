# What the Debian cross toolchain files share; they set TOVO_TARGET_TRIPLET
# (the GNU triplet, also the multiarch folder name) and TOVO_TARGET_QEMU.
set(CMAKE_C_COMPILER ${TOVO_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TOVO_TARGET_TRIPLET}-g++)
# pkg-config's wrapper for the triplet reads the target's .pc files.
set(PKG_CONFIG_EXECUTABLE ${TOVO_TARGET_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")
# Multiarch: the target's libraries and config files lie in the triplet's
# folders under /usr, beside the host's, which the search must not take.
set(CMAKE_LIBRARY_ARCHITECTURE ${TOVO_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${TOVO_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Every target program (build-time tools, tests, test discovery) runs
# through the user-mode emulator, never directly: a machine need not have
# a binfmt handler for the target. It runs with the target's multiarch C
# library (libc6:arm64 or libc6:armhf, which the target's libraries bring),
# loader and library alike, and without "-L /usr/TRIPLET": that would take
# the loader and C library of the cross toolchain's own copy, another
# release than the multiarch libraries', and a program with threads hangs
# on that mix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVO_TARGET_QEMU} CACHE STRING "The command that runs a program of the target")
