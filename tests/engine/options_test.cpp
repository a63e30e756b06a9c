// The engine's command-line options: argv in, settings out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/tarq.h"

namespace {

void parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tovo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  tarq_process_arguments((int)args.size(), argv.data());
}

struct option_case {
  std::vector<std::string> args;
  std::function<int32_t()> field;
  int32_t want;
};

const option_case option_cases[] = {
    {{"-width", "320", "-height", "200"}, [] { return cconfig.window_width; }, 320},
    {{"-width", "320", "-height", "200"}, [] { return cconfig.window_height; }, 200},
    // an option followed by another option takes no value
    {{"-width", "-height", "200"}, [] { return cconfig.window_width; }, 0},
    {{"-width", "-height", "200"}, [] { return cconfig.window_height; }, 200},
    // unknown names are ignored and leave the pending option as it was
    {{"-foo", "5", "-width", "3"}, [] { return cconfig.window_width; }, 3},
    {{"-width", "-foo", "7"}, [] { return cconfig.window_width; }, 7},
    // a value with no option pending is ignored; each option takes one value
    {{"5", "-width", "6", "7"}, [] { return cconfig.window_width; }, 6},
    // numbers
    {{"-width", "12abc"}, [] { return cconfig.window_width; }, 12},
    {{"-width", "abc"}, [] { return cconfig.window_width; }, 0},
    {{"-width", "99999999999"}, [] { return cconfig.window_width; }, INT32_MAX},
    {{"-window_x", "-5"}, [] { return cconfig.window_x; }, -1},  // "-5" is an option name
    // clamps
    {{"-timeout", "0"}, [] { return cconfig.timeout; }, 1},
    {{"-timeout", "999"}, [] { return cconfig.timeout; }, 240},
    {{"-timeout", "45"}, [] { return cconfig.timeout; }, 45},
    {{"-preblit_scale", "12"}, [] { return cconfig.preblit_scale; }, 8},
    {{"-preblit_scale", "-3"}, [] { return cconfig.preblit_scale; }, 0},
    // prefix matching: an argument matches every name it begins with
    {{"-sound", "100"}, [] { return cconfig.sound_volume; }, 100},
    {{"-sound_volume", "50"}, [] { return cconfig.sound_volume; }, 50},
    {{"-music", "7"}, [] { return cconfig.music_volume; }, 7},
    {{"-music_volume_loud", "9"}, [] { return cconfig.music_volume; }, 9},
    {{"-displays_x", "2"}, [] { return cconfig.display; }, 2},
    {{"-software_blitter2", "1"}, [] { return cconfig.software_blit; }, 1},
    {{"-w", "5"}, [] { return cconfig.window_width; }, 0},  // shorter than every name
    // every setting by its own name
    {{"-show_fps", "1"}, [] { return cconfig.show_fps; }, 1},
    {{"-windowed", "1"}, [] { return cconfig.windowed; }, 1},
    {{"-window_y", "44"}, [] { return cconfig.window_y; }, 44},
    {{"-frameless", "1"}, [] { return cconfig.frameless; }, 1},
    {{"-fullscreen_method", "2"}, [] { return cconfig.fullscreen_method; }, 2},
    {{"-foreground_sleep_ms", "9"}, [] { return cconfig.foreground_sleep_ms; }, 9},
    {{"-background_sleep_ms", "19"}, [] { return cconfig.background_sleep_ms; }, 19},
    {{"-mix_buffer_size", "2048"}, [] { return cconfig.mix_buffer_size; }, 2048},
    {{"-pixel_perfect", "0"}, [] { return cconfig.pixel_perfect; }, 0},
    {{"-perf_timing", "60"}, [] { return cconfig.perf_timing; }, 60},
    {{"-emulate_textinput", "1"}, [] { return cconfig.emulate_textinput; }, 1},
    {{"-deferred_dealloc", "1"}, [] { return cconfig.deferred_dealloc; }, 1},
    {{"-ext_display", "3"}, [] { return cconfig.ext_display; }, 3},
    {{"-log_system_info", "1"}, [] { return cconfig.log_system_info; }, 1},
    // draw_rect: reset to 0,0,4096,4096, then as many numbers as given
    {{"-draw_rect", "10,20"}, [] { return cconfig.draw_rect_x; }, 10},
    {{"-draw_rect", "10,20"}, [] { return cconfig.draw_rect_y; }, 20},
    {{"-draw_rect", "10,20"}, [] { return cconfig.draw_rect_w; }, 4096},
    {{"-draw_rect", "10,20"}, [] { return cconfig.draw_rect_h; }, 4096},
    {{"-draw_rect", "1,2,3,4"}, [] { return cconfig.draw_rect_h; }, 4},
    {{"-draw_rect", "x"}, [] { return cconfig.draw_rect_w; }, 4096},
    // headless by -headless or any name that begins with x; neither takes a value
    {{"-headless"}, [] { return cconfig.headless; }, 1},
    {{"-headless", "3", "-width", "8"}, [] { return cconfig.window_width; }, 8},
    {{"-headless", "3"}, [] { return cconfig.headless; }, 1},
    {{"-xyz"}, [] { return cconfig.headless; }, 1},
    {{"-x"}, [] { return cconfig.headless; }, 1},
    {{"-width", "-xyz", "5"}, [] { return cconfig.window_width; }, 0},
    {{"-framebuffer"}, [] { return cconfig.framebuffer; }, 1},
    {{"-framebuffer"}, [] { return cconfig.headless; }, 0},
    {{"-width", "4"}, [] { return cconfig.headless; }, 0},
    // the arguments stop before one that begins with '>', '&' or '|'
    {{"-width", "5", ">", "-height", "9"}, [] { return cconfig.window_height; }, 0},
    {{"-width", "5", ">", "-height", "9"}, [] { return cconfig.window_width; }, 5},
    {{"-width", ">out.txt", "-height", "9"}, [] { return cconfig.window_width; }, 0},
    {{"-width", "5", "&", "-headless"}, [] { return cconfig.headless; }, 0},
    {{"-width", "5", "|", "-height", "9"}, [] { return cconfig.window_height; }, 0},
    {{"-width", "5", "|grep", "-height", "9"}, [] { return cconfig.window_height; }, 0},
};

std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " " + a;
  return text;
}

TEST(Options, TableOfArgumentsAndSettings) {
  for (const option_case& c : option_cases) {
    tarq_config_default();
    parse(c.args);
    EXPECT_EQ(c.field(), c.want) << "arguments:" << describe(c.args);
  }
}

TEST(Options, NoArgumentsChangeNothing) {
  tarq_config_default();
  tarq_config before = cconfig;
  parse({});
  tarq_process_arguments(0, nullptr);
  EXPECT_EQ(memcmp(&before, &cconfig, sizeof(cconfig)), 0);
}

// tarq_init parses the arguments twice (around reading "config.txt"): a
// second pass over the same arguments must leave the same settings.
TEST(Options, SecondPassGivesTheSameSettings) {
  const std::vector<std::string> args = {"-width",   "320",     "-draw_rect", "1,2", "-home", "/tmp/h",
                                         "-desktop", "/tmp/d/", "-sound",     "12",  "-xyz"};
  tarq_config_default();
  parse(args);
  tarq_config once = cconfig;
  parse(args);
  EXPECT_EQ(memcmp(&once, &cconfig, sizeof(cconfig)), 0);
  EXPECT_STREQ(cconfig.home_path, "/tmp/h");
  EXPECT_STREQ(cconfig.desktop_path, "/tmp/d/");
}

// The values of the options whose settings config.txt keeps are held to
// their ranges after a pass: clamped or refused (the setting keeps what it
// held before the pass, here a config.txt's window size of 800 x 600 or the
// default), each with one line on standard error naming the option as typed.
struct range_case {
  std::vector<std::string> args;
  bool sized;  // a window size of 800 x 600 stood before the pass
  std::function<int32_t()> field;
  int32_t want;
  const char* said;
};

const range_case range_cases[] = {
    {{"-sound", "100"}, false, [] { return cconfig.sound_volume; }, 100, ""},
    {{"-sound", "999"},
     false,
     [] { return cconfig.sound_volume; },
     256,
     "-sound 999: out of range (0 to 256); 256 is used\n"},
    {{"-sound_volume", " -4"},
     false,
     [] { return cconfig.sound_volume; },
     0,
     "-sound_volume -4: out of range (0 to 256); 0 is used\n"},
    {{"-sound", "5", "-sound", "257"},
     false,
     [] { return cconfig.sound_volume; },
     256,
     "-sound 257: out of range (0 to 256); 256 is used\n"},
    {{"-music", "300"},
     false,
     [] { return cconfig.music_volume; },
     256,
     "-music 300: out of range (0 to 256); 256 is used\n"},
    {{"-foreground_sleep_ms", "500"},
     false,
     [] { return cconfig.foreground_sleep_ms; },
     200,
     "-foreground_sleep_ms 500: out of range (0 to 200); 200 is used\n"},
    {{"-background_sleep_ms", "200"}, false, [] { return cconfig.background_sleep_ms; }, 200, ""},
    {{"-fullscreen_method", "0"}, false, [] { return cconfig.fullscreen_method; }, 0, ""},
    {{"-fullscreen_method", "3"},
     false,
     [] { return cconfig.fullscreen_method; },
     1,
     "-fullscreen_method 3: out of range (0 to 2); ignored\n"},
    {{"-mix_buffer_size", "0"}, false, [] { return cconfig.mix_buffer_size; }, 0, ""},  // no sound
    {{"-mix_buffer_size", "8192"}, false, [] { return cconfig.mix_buffer_size; }, 8192, ""},
    {{"-mix_buffer_size", "100"},
     false,
     [] { return cconfig.mix_buffer_size; },
     1024,
     "-mix_buffer_size 100: out of range (0, or 512 to 8192); ignored\n"},
    {{"-width", "100000", "-height", "100000"},
     false,
     [] { return cconfig.window_width; },
     0,
     "-width 100000 -height 100000: a window of 100000 x 100000 cannot be used (each side 32 to 8192); ignored\n"},
    {{"-width", "100000", "-height", "500"},
     true,
     [] { return cconfig.window_height; },
     600,
     "-width 100000 -height 500: a window of 100000 x 500 cannot be used (each side 32 to 8192); ignored\n"},
    {{"-width", "-5", "-height", "7"},
     false,
     [] { return cconfig.window_height; },
     0,
     "-height 7: a window of 0 x 7 cannot be used (each side 32 to 8192); ignored\n"},
    {{"-width", "400"},
     false,
     [] { return cconfig.window_width; },
     0,
     "-width 400: a window of 400 x 0 cannot be used (each side 32 to 8192); ignored\n"},
    {{"-width", "400"}, true, [] { return cconfig.window_width; }, 400, ""},
    {{"-height", "31"},
     true,
     [] { return cconfig.window_height; },
     600,
     "-height 31: a window of 800 x 31 cannot be used (each side 32 to 8192); ignored\n"},
    {{"-width", "0", "-height", "0"}, true, [] { return cconfig.window_width; }, 0, ""},  // the default size
    {{"-width", "8192", "-height", "32"}, false, [] { return cconfig.window_height; }, 32, ""},
    // positions, flags and what config.txt does not keep take any number
    {{"-window_x", "100000"}, false, [] { return cconfig.window_x; }, 100000, ""},
    {{"-show_fps", "7"}, false, [] { return cconfig.show_fps; }, 7, ""},
    {{"-display", "99"}, false, [] { return cconfig.display; }, 99, ""},
};

TEST(Options, ValuesOutsideTheRangesConfigTxtKeepsAreClampedOrRefused) {
  for (const range_case& c : range_cases) {
    for (bool report : {true, false}) {
      tarq_config_default();
      if (c.sized) {
        cconfig.window_width = 800;
        cconfig.window_height = 600;
      }
      testing::internal::CaptureStderr();
      parse(c.args);
      tarq_check_arguments(report);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), report ? c.said : "") << "arguments:" << describe(c.args);
      EXPECT_EQ(c.field(), c.want) << "arguments:" << describe(c.args);
    }
  }
  // The next pass starts afresh: what an earlier pass gave is not checked again.
  tarq_config_default();
  parse({"-sound", "999"});
  parse({"-width", "640"});
  testing::internal::CaptureStderr();
  tarq_check_arguments(true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("-width 640: a window of 640 x 0"), std::string::npos);
  EXPECT_EQ(cconfig.sound_volume, 999);
}

TEST(Options, FolderTextsThatDoNotFitAreRefused) {
  tarq_config_default();
  std::string fits(TARQ_PATH_MAX - 1, 'a');
  parse({"-home", fits, "-desktop", fits});
  EXPECT_EQ(std::string(cconfig.home_path), fits);
  EXPECT_EQ(std::string(cconfig.desktop_path), fits);

  tarq_config_default();
  std::string too_long(TARQ_PATH_MAX, 'b');
  parse({"-home", "/tmp/kept", "-home", too_long, "-desktop", too_long + too_long});
  EXPECT_STREQ(cconfig.home_path, "/tmp/kept");
  EXPECT_STREQ(cconfig.desktop_path, "");
}

}  // namespace
