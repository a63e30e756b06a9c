#pragma once
// One in the machine's 16.16 numbers, for tests that write numbers in it.
#include <cstdint>

namespace tovo_test {

inline constexpr int32_t ONE = 0x10000;

}  // namespace tovo_test
