// A quit signal (ctrl-c's SIGINT, SIGTERM) ends the player through its
// normal shutdown, headless with -x and in a window alike: the running
// cart's data saved as the cart last set it, config.txt written, every
// engine object freed. The process then ends by that signal, as a shell
// and a script expect of an interrupted program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"

namespace {

using tovo_test::env_or;

struct signalled_run {
  tovo_test::temp_dir home;
  pid_t pid = -1;

  ~signalled_run() {
    if (pid > 0) tovo_test::wait_for(pid, 0);  // kills what is left
  }
  std::string folder() const { return home.path + "/.halvorn/tovo"; }
  std::string text(const std::string& path) const {
    std::string t;
    tovo_test::read_file(path, &t);
    return t;
  }
  std::string out() const { return text(home.file("stdout.txt")); }
  // Waits up to `seconds` for the text on the player's standard output.
  bool wait_for_output(const std::string& wanted, int seconds) const {
    return tovo_test::wait_for_file_text(home.file("stdout.txt"), wanted, seconds * 1000);
  }
};

// The last "count N" line of the output; -1 when there is none.
int last_printed_count(const std::string& out) {
  size_t at = out.rfind("count ");
  return at == std::string::npos ? -1 : atoi(out.c_str() + at + 6);
}

TEST(quit_signal_e2e, EndsThroughTheNormalShutdownHeadlessAndInAWindow) {
  const std::string binary = env_or("TOVO_BINARY", TOVO_TEST_BINARY);
  const std::string cart =
      env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR) + std::string("/tests/carts/counts_frames_window.kx");
  tovo_test::temp_dir fb;
  tovo_test::xvfb_server server;
  const bool have_x = tovo_test::on_path("Xvfb");
  if (have_x) {
    ASSERT_TRUE(server.start(fb)) << server.error();
  }
  const struct {
    bool window;
    int sig;
  } cases[] = {{false, SIGINT}, {false, SIGTERM}, {true, SIGINT}, {true, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window ? "window, " : "-x, ") + (c.sig == SIGINT ? "SIGINT" : "SIGTERM"));
    if (c.window && !have_x) continue;
    signalled_run run;
    std::vector<std::string> env = {"HOME=" + run.home.path, "SDL_AUDIODRIVER=dummy"};
    if (c.window) {
      env.insert(env.end(), {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
    } else {
      env.push_back("SDL_VIDEODRIVER=dummy");
    }
    run.pid = tovo_test::start_process({binary, c.window ? "-run" : "-x", cart}, env, run.home);
    ASSERT_GT(run.pid, 0);
    // Past the first autosave of the cart data, the count goes on.
    ASSERT_TRUE(run.wait_for_output("count 45\n", 60)) << run.out();
    ASSERT_EQ(kill(run.pid, c.sig), 0);
    EXPECT_EQ(tovo_test::wait_for(run.pid, 20000), tovo_test::ended_by_signal(c.sig));
    run.pid = -1;
    const std::string saved = run.text(run.folder() + "/cdata/tovo_e2e_quit.kxd.txt");
    ASSERT_GE(saved.size(), 8u) << "no cart data saved";
    const int kept = (int)(strtoul(saved.substr(0, 8).c_str(), nullptr, 16) >> 16);
    EXPECT_EQ(kept, last_printed_count(run.out()));
    EXPECT_TRUE(tovo_test::file_exists(run.folder() + "/config.txt"));
    const std::string log = run.text(run.folder() + "/log.txt");
    EXPECT_NE(log.find("tarq_items_created: 0"), std::string::npos) << log;
  }
  if (!have_x) GTEST_SKIP() << "Xvfb is not installed: the window's cases did not run";
}

}  // namespace
