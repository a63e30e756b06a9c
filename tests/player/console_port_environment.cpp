// The player's tests run with the console joined to the shell, as the
// program is at start-up.
#include <gtest/gtest.h>

#include "player/console_port.h"

namespace {

struct console_port_environment : testing::Environment {
  void SetUp() override { ASSERT_EQ(connect_console_to_shell(), 0); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new console_port_environment);

}  // namespace
