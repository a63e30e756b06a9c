// Without a display the player does not run unseen: it says so and ends at
// once, unless it runs headless (-x, -headless) or SDL_VIDEODRIVER names a
// driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using tovo_test::env_or;

std::string no_display_cart(const char* name) {
  return env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR) + std::string("/tests/carts/") + name;
}

// The environment of a session without a display: no X or Wayland display
// named and no video driver asked for. The session's runtime folder is
// there, as in a login over ssh.
std::vector<std::string> without_display(const tovo_test::temp_dir& home, const std::string& display) {
  return {"HOME=" + home.path,
          "XDG_RUNTIME_DIR=" + home.path,
          "SDL_AUDIODRIVER=dummy",
          display.empty() ? tovo_test::unset("DISPLAY") : "DISPLAY=" + display,
          tovo_test::unset("WAYLAND_DISPLAY"),
          tovo_test::unset("SDL_VIDEODRIVER")};
}

TEST(no_display_e2e, SaysSoInOneLineAndEndsWithOne) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string display;  // empty: none named
  } cases[] = {
      {"a cart to run", {"-run", no_display_cart("hello_and_shutdown.kx")}, ""},
      {"the built-in game", {}, ""},
      // Nothing listens there: the X library finds no server.
      {"a display that does not answer", {"-run", no_display_cart("hello_and_shutdown.kx")}, ":59000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tovo_test::temp_dir home;
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), env_or("TOVO_BINARY", TOVO_TEST_BINARY));
    // Running unseen, the player would go on until it is killed (-1).
    std::vector<std::string> env = without_display(home, c.display);
    // Having tried the display, the X and D-Bus libraries keep memory they
    // never free (as in every window test).
    if (!c.display.empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    tovo_test::run_result r = tovo_test::run_to_end(argv, env, home, 30000);
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_EQ(r.err.rfind("no display: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find("desktop session"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ssh -X"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tovo -x "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(no_display_e2e, HeadlessRunsNeedNoDisplay) {
  const std::string cart = no_display_cart("hello_and_shutdown.kx");
  const std::vector<std::string> cases[] = {{"-x", cart}, {"-headless", "-run", cart}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0]);
    tovo_test::temp_dir home;
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), env_or("TOVO_BINARY", TOVO_TEST_BINARY));
    tovo_test::run_result r = tovo_test::run_to_end(argv, without_display(home, ""), home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("hello\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
  }
}

}  // namespace
