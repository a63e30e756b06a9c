// The config command: settings set with their ranges, the help texts, the
// general list, and run_program running it in place of the program text.
#include <gtest/gtest.h>

#include <string>

#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/print/console_print.h"
#include "console/run/config_command.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "tests/support/cart_harness.h"
#include "tests/support/fake_shell.h"

namespace {

class ConfigTest : public tovo_test::CartHarness {
 protected:
  void SetUp() override {
    CartHarness::SetUp();
    run_state().exec = 1;  // console lines go to standard output
    run_state().running = 0;
  }
  std::string config(const char* args) {
    testing::internal::CaptureStdout();
    run_config(args);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ConfigTest, SettingsAreClampedAndSet) {
  const struct {
    const char* args;
    const char* setting;
    int32_t value;
    const char* out;
  } cases[] = {
      {"volume 1000", "volume", 256, "set volume: 256\n"},
      {"volume 2", "volume", 8, "set volume: 8\n"},
      {"volume 100", "volume", 100, "set volume: 100\n"},
      {"volume loud", "volume", 8, "set volume: 8\n"},  // no number reads 0
      {"volume 99999999999999999999", "volume", 256, "set volume: 256\n"},
      {"gif_len 0", "gif_len", 1, "set gif_len: 1\n"},
      {"gif_len 500", "gif_len", 120, "set gif_len: 120\n"},
      {"gif_reset_mode 7", "gif_reset_mode", 1, "set gif_reset_mode: 1\n"},
      {"sfx_filters 1", "sfx_filters", 1, "set sfx_filters: 1\n"},
      {"gif_scale 9", "gif_scale", 8, "set gif_scale: 8\n"},
      {"screenshot_scale 0", "screenshot_scale", 1, "set screenshot_scale: 1\n"},
      {"tab_width  5", "tab_width", 5, "set tab_width: 5\n"},
      {"enable_gpio -3", "enable_gpio", 0, "set enable_gpio: 0\n"},
      {"theme blue", "theme", 1, "set theme to blue\n"},
      {"theme classicx", "theme", 3, "set theme to classic\n"},
      {"theme auto", "theme", 0, "set theme to auto\n"},
      {"splore_filter on", "splore_filter", 1, "filter on\n"},
      {"splore_filter 0", "splore_filter", 0, "filter off\n"},
      {"splore_filter 1", "splore_filter", 1, "filter on\n"},
      {"splore_filter off", "splore_filter", 0, "filter off\n"},
  };
  for (const auto& c : cases) {
    tovo_shell().set_setting(c.setting, -99);
    EXPECT_EQ(config(c.args), c.out) << c.args;
    EXPECT_EQ(tovo_shell().get_setting(c.setting), c.value) << c.args;
    EXPECT_EQ(pstate().pen, 6) << c.args;
  }
}

TEST_F(ConfigTest, GifLengthRestartsTheRecording) {
  int resets = fake_shell.video_resets;
  config("gif_len 8");
  EXPECT_EQ(fake_shell.video_resets, resets + 1);
  config("gif_scale 2");
  EXPECT_EQ(fake_shell.video_resets, resets + 1);
}

TEST_F(ConfigTest, BareSettingsShowTheirHelp) {
  tovo_shell().set_setting("volume", 64);
  tovo_shell().set_setting("gif_reset_mode", 1);
  tovo_shell().set_setting("enable_gpio", 1);
  tovo_shell().set_setting("splore_filter", 0);
  const std::string themes = "config theme [value]\n\navailable themes:\nauto\nblue\nclassic\n\n";
  const struct {
    const char* args;
    std::string out;
  } cases[] = {
      {"volume", "config volume [val]\nval: 8 quiet .. 256 loud\ncurrent volume: 64\n"},
      {"gif_reset_mode",
       "config gif_reset_mode [mode]\n 0: don't reset after recording\n 1: reset after each recording\n\n"
       "current gif_reset_mode: 1\n"},
      {"enable_gpio", "config enable_gpio [0|1]\ncurrent enable_gpio: 1\n"},
      {"theme", themes},
      {"theme pink", themes},
      {"splore_filter",
       "config filter [on | off]\n\nwhen on, cartridges tagged as\nmature will not be downloaded.\n\n"
       "filter is currently: off\n\n"},
      {"splore_filter maybe",
       "config filter [on | off]\n\nwhen on, cartridges tagged as\nmature will not be downloaded.\n\n"
       "filter is currently: off\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config(c.args), c.out) << c.args;
    EXPECT_EQ(pstate().pen, 6) << c.args;
  }
  EXPECT_EQ(tovo_shell().get_setting("volume"), 64);  // help changes nothing
}

TEST_F(ConfigTest, AnythingElseListsTheSettingsAndLeavesThePenAt14) {
  const std::string list =
      "config [setting]\n\navailable settings:\nvolume\ntheme\ngif_len\ngif_reset_mode\ngif_scale\n"
      "screenshot_scale\nsplore_filter\ntab_width\nenable_gpio\n\n";
  for (const char* args : {"", "sfx_filters", "nonsense", " volume 9"}) {
    EXPECT_EQ(config(args), list) << args;
    EXPECT_EQ(pstate().pen, 14) << args;
  }
}

TEST_F(ConfigTest, SettingsGoThroughTheShellHooks) {
  static std::string seen;
  seen.clear();
  tovo_shell().get_setting = [](const char*) { return 42; };
  tovo_shell().set_setting = [](const char* name, int32_t value) {
    seen += std::string(name) + "=" + std::to_string(value) + ";";
  };
  EXPECT_EQ(config("gif_scale"), "config gif_scale [size]\ncurrent gif_scale: 42\n");
  config("tab_width 3");
  EXPECT_EQ(seen, "tab_width=3;");
  install_fake_shell();
}

// A prompt line is a config command when it is the word and a blank or the
// end. A cart's code is one too, unless it can still be read as a statement
// that begins with the name config: past the blanks and line ends after the
// word comes = , . [ : ( { a quote, a comment or a compound assignment.
TEST(ConfigArgs, OnlyTheWordAndABlankOrTheEnd) {
  const struct {
    const char* text;
    int prompt;
    const char* args;  // null: not a config command
  } cases[] = {
      {"config", 1, ""},
      {"config volume 9", 1, "volume 9"},
      {"config\tx", 1, "x"},
      {"config\n", 1, ""},
      {"configx", 1, nullptr},
      {"conf", 1, nullptr},
      {"", 1, nullptr},
      {" config", 1, nullptr},
      {"config = {a=1}", 1, "= {a=1}"},  // a prompt line is always the command
      // A cart's code that no statement can be: the command.
      {"config", 0, ""},
      {"config volume 1000", 0, "volume 1000"},
      {"config volume 9", 0, "volume 9"},
      {"config theme blue -- my theme", 0, "theme blue -- my theme"},
      {"config\tgif_len 5", 0, "gif_len 5"},
      {"config\n", 0, ""},
      {"config\r\n", 0, "\n"},
      {"config \n", 0, "\n"},
      {"config\nvolume 9", 0, "volume 9"},
      {"config  volume 9", 0, " volume 9"},
      {"config - 1", 0, "- 1"},
      {"config ! x", 0, "! x"},
      {"config 5", 0, "5"},
      // A cart's code that goes on as a statement: the cart's own.
      {"config = {a=1}", 0, nullptr},
      {"config\n= {a=1}", 0, nullptr},
      {"config\r\n= {a=1}", 0, nullptr},
      {"config \t\r\n \v\f= 1", 0, nullptr},
      {"config\t, y = 1, 2", 0, nullptr},
      {"config .x = 1", 0, nullptr},
      {"config\n.x = 1", 0, nullptr},
      {"config [1] = 2", 0, nullptr},
      {"config [[x]]", 0, nullptr},
      {"config :m()", 0, nullptr},
      {"config (1)", 0, nullptr},
      {"config\n(f)()", 0, nullptr},
      {"config {a=1}", 0, nullptr},
      {"config \"x\"", 0, nullptr},
      {"config 'x'", 0, nullptr},
      {"config -- note\n= 1", 0, nullptr},
      {"config --[[note]] = 1", 0, nullptr},
      {"config += 1", 0, nullptr},
      {"config -= 1", 0, nullptr},
      {"config ..= \"x\"", 0, nullptr},
      {"config >>>= 1", 0, nullptr},
      {"config ^^= 1", 0, nullptr},
      {"config \\= 2", 0, nullptr},
      // Only the word itself: a longer name is never the command.
      {"configure volume 1", 0, nullptr},
      {"config_x = 1", 0, nullptr},
      {"config=1", 0, nullptr},
  };
  for (const auto& c : cases) {
    const char* args = tovo_config_args(c.text, c.prompt);
    if (!c.args) EXPECT_EQ(args, nullptr) << c.text << " " << c.prompt;
    else EXPECT_STREQ(args ? args : "(none)", c.args) << c.text << " " << c.prompt;
  }
}

TEST_F(ConfigTest, ACartThatBeginsWithTheWordConfigRunsAsWritten) {
  run_state().exec = 0;
  testing::internal::CaptureStdout();
  start("config = {a=1}\nprinth(config.a)");
  tick(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
  EXPECT_STREQ(tovo_error_log(), "");
  // A cart whose whole code is the word runs the command (its general list)
  // and an empty program.
  run_state().exec = 1;
  testing::internal::CaptureStdout();
  start("config");
  tick(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("config [setting]\n", 0), 0u);
  EXPECT_STREQ(tovo_error_log(), "");
}

// A cart whose code is the command runs it and prints what it prints; a
// cart that begins with the word but reads on as a statement runs as code.
TEST_F(ConfigTest, ACartIsTheCommandOnlyWhenItCannotBeAStatement) {
  const struct {
    const char* code;
    const char* out;
    int32_t volume;  // what the cart leaves the volume at
  } cases[] = {
      {"config volume 1000", "set volume: 256\n", 256},
      {"config volume 2", "set volume: 8\n", 8},
      {"config\tvolume 100\n", "set volume: 100\n", 100},
      {"config volume", "config volume [val]\nval: 8 quiet .. 256 loud\ncurrent volume: 64\n", 64},
      {"config gif_len 500", "set gif_len: 120\n", 64},
      {"config = {volume=3}\nprinth(config.volume)", "3\n", 64},
      {"config , y = 1, 2\nprinth(config..y)", "12\n", 64},
      {"config\n= 5 printh(config)", "5\n", 64},
      {"config -- not the command\n= 7 printh(config)", "7\n", 64},
      {"config {1}",
       "runtime error line 1 tab 0\nconfig {1}\nattempt to call global 'config' (a nil value)\nat line 1 (tab 0)\n",
       64},
  };
  for (const auto& c : cases) {
    tovo_shell().set_setting("volume", 64);
    testing::internal::CaptureStdout();
    start(c.code);
    tick(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.code;
    EXPECT_EQ(tovo_shell().get_setting("volume"), c.volume) << c.code;
  }
}

}  // namespace
