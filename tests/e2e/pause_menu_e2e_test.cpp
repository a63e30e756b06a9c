// The pause menu of the built player in a real window under Xvfb: keys are
// typed through the X server's test extension (tests/support/x_keyboard.h), the
// screen is read back from the server's frame-buffer file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_keyboard.h"
#include "tests/support/xvfb.h"

namespace {

std::string env_or_empty(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

using tovo_test::sleep_ms;
using tovo_test::wait_for;

constexpr unsigned long KEY_P = 0x70, KEY_Z = 0x7a, KEY_UP = 0xff52, KEY_DOWN = 0xff54;
constexpr uint32_t WHITE = 0xfffcf4;  // colour 7

// The screen from the server's frame-buffer file.
struct menu_screen : tovo_test::screen_dump {
  // The menu box: the first and last rows holding a white run as long as its
  // 80-pixel outline at the window's scale; the box's height in console
  // pixels (0 when there is none).
  int menu_rows() const {
    int first = -1, last = -1, scale = 0;
    for (uint32_t y = 0; y < height; y++) {
      uint32_t run = 0, best = 0;
      for (uint32_t x = 0; x < width; x++) {
        run = rgb(x, y) == WHITE ? run + 1 : 0;
        best = run > best ? run : best;
      }
      if (best >= 160 && best % 80 == 0) {
        if (first < 0) first = (int)y;
        last = (int)y;
        scale = (int)best / 80;
      }
    }
    return first < 0 || scale == 0 ? 0 : (last - first + 1) / scale;
  }
  // Waits up to ms for the menu box to have this height (rows 0: for any
  // menu box); the height last seen.
  int wait_for_menu(const std::string& path, int rows, int ms = 30000) {
    int seen = 0;
    for (int waited = 0; waited < ms; waited += 100) {
      if (load(path) && (seen = menu_rows()) == rows) return seen;
      if (rows == 0 && seen > 0) return seen;
      sleep_ms(100);
    }
    return seen;
  }
};

TEST(pause_menu_e2e, OpensMovesToOptionsAndBackAndQuits) {
  std::string binary = env_or_empty("TOVO_BINARY");
  if (binary.empty()) binary = TOVO_TEST_BINARY;
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  tovo_test::temp_dir home, fb;
  tovo_test::xvfb_server server;
  ASSERT_TRUE(server.start(fb)) << server.error();
  const std::string display = server.display(), screen = server.screen();
  tovo_test::x_keyboard keys;
  if (!keys.open(display)) {
    keys.close();
    GTEST_SKIP() << "the X test extension could not be loaded";
  }
  pid_t pid = tovo_test::start_process({binary},
                                       {"HOME=" + home.path, "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                        "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
                                       home);
  ASSERT_GT(pid, 0);
  keys.pointer_to(400, 300);

  // The game runs once the boot is over: press pause until the menu shows
  // (a press during the boot does nothing), for up to a minute.
  menu_screen shot;
  int rows = 0;
  for (int waited = 0; waited < 60000 && rows == 0; waited += 1400) {
    keys.tap(KEY_P);
    rows = shot.wait_for_menu(screen, 0, 1000);
  }
  ASSERT_GT(rows, 0) << "the pause menu never showed";
  EXPECT_EQ(shot.wait_for_menu(screen, 40), 40) << "continue, options, reset cart, quit";

  keys.tap(KEY_DOWN);
  keys.tap(KEY_Z);
  EXPECT_EQ(shot.wait_for_menu(screen, 48), 48) << "the options page has five items";

  keys.tap(KEY_UP);  // back
  keys.tap(KEY_Z);
  EXPECT_EQ(shot.wait_for_menu(screen, 40), 40);

  keys.tap(KEY_UP);  // quit
  keys.tap(KEY_Z);
  EXPECT_EQ(wait_for(pid, 20000), 0) << "quit ends the program cleanly";
  keys.close();
  server.stop();
  std::string log;
  tovo_test::read_file(home.path + "/.halvorn/tovo/log.txt", &log);
  EXPECT_NE(log.find("tarq_items_created: 0"), std::string::npos) << log;
}

}  // namespace
