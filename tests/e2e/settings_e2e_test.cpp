// What the built player keeps in config.txt across starts: the values the
// switches give, held to their settings' ranges, and a config.txt the user
// writes while the player runs. Each run has its own HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using tovo_test::env_or;
using tovo_test::run_result;

const std::vector<std::string> HEADLESS_ENV = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

struct settings_file : ::testing::Test {
  void SetUp() override {
    binary = env_or("TOVO_BINARY", TOVO_TEST_BINARY);
    source = env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR);
  }
  std::string cart(const char* name) const { return source + "/tests/carts/" + name; }
  static std::string app_folder(const tovo_test::temp_dir& home) { return home.path + "/.halvorn/tovo"; }
  std::vector<std::string> env(const tovo_test::temp_dir& home) const {
    std::vector<std::string> e = HEADLESS_ENV;
    e.push_back("HOME=" + home.path);
    return e;
  }
  std::string binary, source;
};

// The value of a key as config.txt holds it: the text after "key " up to
// the line's end or its comment; "<none>" when no line has the key.
std::string kept_value(const std::string& config, const std::string& key) {
  size_t at = ("\n" + config).find("\n" + key + " ");
  if (at == std::string::npos) return "<none>";
  size_t from = at + key.size() + 1, end = config.find('\n', from);
  std::string value = config.substr(from, end == std::string::npos ? std::string::npos : end - from);
  size_t comment = value.find(" //");
  return comment == std::string::npos ? value : value.substr(0, comment);
}

// The lines of standard error that speak of a switch (they begin with '-').
std::string switch_lines(const std::string& err) {
  std::string lines;
  size_t from = 0;
  while (from < err.size()) {
    size_t end = err.find('\n', from);
    if (end == std::string::npos) end = err.size();
    if (err[from] == '-') lines += err.substr(from, end - from) + "\n";
    from = end + 1;
  }
  return lines;
}

// Each switch whose setting config.txt keeps, with a value below, inside and
// above its range (a value below 0 is given with a leading blank, as a
// switch would take it). A value outside is clamped or refused with one line
// on standard error naming the switch, and config.txt keeps only what the
// player can use.
TEST_F(settings_file, SwitchValuesOutsideTheirRangesAreNeverKept) {
  const struct {
    std::vector<std::string> switches;
    const char* key;
    const char* kept;
    const char* said;  // "" when nothing is said
  } cases[] = {
      {{"-sound", " -5"}, "sound_volume", "0", "-sound -5: out of range (0 to 256); 0 is used\n"},
      {{"-sound", "128"}, "sound_volume", "128", ""},
      {{"-sound", "999"}, "sound_volume", "256", "-sound 999: out of range (0 to 256); 256 is used\n"},
      {{"-volume", " -5"}, "volume", "0", "-volume -5: out of range (0 to 256); 0 is used\n"},
      {{"-volume", "100"}, "volume", "100", ""},
      {{"-volume", "300"}, "volume", "256", "-volume 300: out of range (0 to 256); 256 is used\n"},
      {{"-width", "-5", "-height", "7"},
       "window_size",
       "0 0",
       "-height 7: a window of 0 x 7 cannot be used (each side 32 to 8192); ignored\n"},
      {{"-width", "640", "-height", "480"}, "window_size", "640 480", ""},
      {{"-width", "100000", "-height", "100000"},
       "window_size",
       "0 0",
       "-width 100000 -height 100000: a window of 100000 x 100000 cannot be used (each side 32 to 8192); "
       "ignored\n"},
      {{"-foreground_sleep_ms", " -1"},
       "foreground_sleep_ms",
       "0",
       "-foreground_sleep_ms -1: out of range (0 to 200); 0 is used\n"},
      {{"-foreground_sleep_ms", "10"}, "foreground_sleep_ms", "10", ""},
      {{"-background_sleep_ms", "999"},
       "background_sleep_ms",
       "200",
       "-background_sleep_ms 999: out of range (0 to 200); 200 is used\n"},
      {{"-fullscreen_method", " -1"},
       "fullscreen_method",
       "1",
       "-fullscreen_method -1: out of range (0 to 2); ignored\n"},
      {{"-fullscreen_method", "2"}, "fullscreen_method", "2", ""},
      {{"-fullscreen_method", "3"}, "fullscreen_method", "1", "-fullscreen_method 3: out of range (0 to 2); ignored\n"},
      {{"-mix_buffer_size", "100"},
       "mix_buffer_size",
       "1024",
       "-mix_buffer_size 100: out of range (0, or 512 to 8192); ignored\n"},
      {{"-mix_buffer_size", "2048"}, "mix_buffer_size", "2048", ""},
      {{"-mix_buffer_size", "9000"},
       "mix_buffer_size",
       "1024",
       "-mix_buffer_size 9000: out of range (0, or 512 to 8192); ignored\n"},
      {{"-joystick", " -1"}, "joystick_index", "0", "-joystick -1: out of range (0 to 7); ignored\n"},
      {{"-joystick", "3"}, "joystick_index", "3", ""},
      {{"-joystick", "99"}, "joystick_index", "0", "-joystick 99: out of range (0 to 7); ignored\n"},
      {{"-gif_len", " -1"}, "gif_len", "0", "-gif_len -1: out of range (0 to 120); 0 is used\n"},
      {{"-gif_len", "60"}, "gif_len", "60", ""},
      {{"-gif_len", "500"}, "gif_len", "120", "-gif_len 500: out of range (0 to 120); 120 is used\n"},
      {{"-screenshot_scale", "0"}, "screenshot_scale", "1", "-screenshot_scale 0: out of range (1 to 8); 1 is used\n"},
      {{"-screenshot_scale", "5"}, "screenshot_scale", "5", ""},
      {{"-screenshot_scale", "100"},
       "screenshot_scale",
       "8",
       "-screenshot_scale 100: out of range (1 to 8); 8 is used\n"},
      {{"-gif_scale", "0"}, "gif_scale", "1", "-gif_scale 0: out of range (1 to 8); 1 is used\n"},
      {{"-gif_scale", "4"}, "gif_scale", "4", ""},
      {{"-gif_scale", "9"}, "gif_scale", "8", "-gif_scale 9: out of range (1 to 8); 8 is used\n"},
      {{"-gui_theme", " -1"}, "gui_theme", "0", "-gui_theme -1: out of range (0 to 3); ignored\n"},
      {{"-gui_theme", "2"}, "gui_theme", "2", ""},
      {{"-gui_theme", "4"}, "gui_theme", "0", "-gui_theme 4: out of range (0 to 3); ignored\n"},
      {{"-splore_filter", " -1"}, "splore_filter", "0", "-splore_filter -1: out of range (0 to 1); ignored\n"},
      {{"-splore_filter", "1"}, "splore_filter", "1", ""},
      {{"-splore_filter", "2"}, "splore_filter", "0", "-splore_filter 2: out of range (0 to 1); ignored\n"},
      {{"-gif_reset_mode", " -1"}, "gif_reset_mode", "0", "-gif_reset_mode -1: out of range (0 to 1); ignored\n"},
      {{"-gif_reset_mode", "1"}, "gif_reset_mode", "1", ""},
      {{"-gif_reset_mode", "2"}, "gif_reset_mode", "0", "-gif_reset_mode 2: out of range (0 to 1); ignored\n"},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& s : c.switches) what += "[" + s + "]";
    SCOPED_TRACE(what);
    tovo_test::temp_dir home;
    std::vector<std::string> args = {binary};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    args.insert(args.end(), {"-x", cart("ends_at_once.kx")});
    run_result r = tovo_test::run_to_end(args, env(home), home);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(switch_lines(r.err), c.said);
    std::string config;
    ASSERT_TRUE(tovo_test::read_file(app_folder(home) + "/config.txt", &config));
    EXPECT_EQ(kept_value(config, c.key), c.kept) << config;
  }
}

// A config.txt the user writes while the player runs is left as written at
// exit, whether or not there was one at start; one left alone is written
// back. The cart waits for a flag file that the test makes after writing.
TEST_F(settings_file, ConfigWrittenByHandWhileThePlayerRunsIsLeftAsWritten) {
  const std::string by_hand = "sessions 77 // mine\nvolume 64\n";
  const struct {
    const char* what;
    const char* at_start;  // null: no file at start
    bool write_by_hand;
  } cases[] = {
      {"none at start, one written by hand", nullptr, true},
      {"one at start, rewritten by hand", "sessions 5\n", true},
      {"one at start, left alone", "sessions 5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tovo_test::temp_dir home;
    const std::string folder = app_folder(home), config_path = folder + "/config.txt";
    if (c.at_start) {
      ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
      ASSERT_TRUE(tovo_test::write_file(config_path, c.at_start));
    }
    pid_t pid = tovo_test::start_process({binary, "-x", cart("waits_for_go.kx")}, env(home), home);
    ASSERT_GT(pid, 0);
    // Once the cart runs, config.txt has been read.
    const bool ran = tovo_test::wait_for_file_text(home.file("stdout.txt"), "waiting\n", 60000);
    EXPECT_TRUE(ran) << "the cart never ran";
    if (ran && c.write_by_hand) {
      EXPECT_TRUE(tovo_test::write_file(config_path, by_hand));
    }
    EXPECT_TRUE(tovo_test::write_file(folder + "/carts/go.kx", ""));
    EXPECT_EQ(tovo_test::wait_for(pid, 60000), 0);  // ended by then, or killed
    if (!ran) continue;
    std::string config;
    ASSERT_TRUE(tovo_test::read_file(config_path, &config));
    if (c.write_by_hand) {
      EXPECT_EQ(config, by_hand);
    } else {
      EXPECT_EQ(kept_value(config, "sessions"), "6") << config;
    }
  }
}

}  // namespace
