// The shell's "config.txt" keys and command-line switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/io/file.h"
#include "engine/tracked_mem.h"
#include "player/hotkey.h"
#include "player/shell_config.h"
#include "player/shell_state.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks how the shell reads and writes its config.txt keys and how it parses command-line
// switches, all through the global `app`, `shell`, `run_state()` and `cconfig` records. SetUp
// zeroes the three records and only then applies the defaults, so every test starts from the same
// default values whatever an earlier test left behind. It also keeps a copy of `cconfig` for
// TearDown to put back, since several switches and keys change the sound volume or headless mode.
// `args` builds an argv the way the shell expects it, and `saved_text` captures what the config
// writer produces as a string.
struct shell_config : ::testing::Test {
  void SetUp() override {
    memset(&app, 0, sizeof app);
    memset(&shell, 0, sizeof shell);
    memset(&run_state(), 0, sizeof run_state());
    set_default_app_config();
    saved = cconfig;
  }
  void TearDown() override {
    // Closing the record files and nulling the pointers lets TearDown run twice in a row, as the
    // range test's loop does, without closing a file a second time.
    if (app.input_record) fclose(app.input_record);
    if (app.output_record) fclose(app.output_record);
    app.input_record = app.output_record = nullptr;
    cconfig = saved;
  }
  void args(std::vector<const char*> a) {
    // The program name goes first so that the test's first word arrives as argv[1]. The tests
    // below show that the first bare name after it becomes `cart_name`, so argv[0] is never taken
    // as a cart.
    a.insert(a.begin(), "tovo");
    process_arguments((int)a.size(), const_cast<char**>(a.data()));
  }
  std::string saved_text() {
    // The buffer's `size` counts the bytes written, so the text is built from `data` and `size`
    // rather than read up to a NUL.
    tarq_file* f = tarq_create_buffer(0x1000);
    // A return of 0 means the whole config section was written.
    EXPECT_EQ(tovo_save_config(f), 0);
    std::string text((const char*)f->data, (size_t)f->size);
    tarq_destroy_buffer(f);
    return text;
  }
  // Holds the post-default `cconfig` so that TearDown can undo the tests' volume and headless
  // changes.
  tarq_config saved;
};

TEST_F(shell_config, WritesTheExactSectionWithTheDefaults) {
  // Fixed paths make the root_path and cdata_path lines exact, so the whole section can be
  // compared byte for byte.
  snprintf(shell.root_path, sizeof shell.root_path, "/home/u/.halvorn/tovo/carts/");
  snprintf(shell.cdata_path, sizeof shell.cdata_path, "/home/u/.halvorn/tovo/cdata/");
  app.volume = 192;
  // Apart from the volume and the paths, every value here comes from `set_default_app_config`
  // after zeroing. For example, `button_keys` prints thirteen 0s, `screenshot_scale` prints 3 and
  // `gif_len` prints 16.
  const std::string expected =
      "version 0.2.4\n\n"
      "// audio volume: 0..256 \nvolume 192\n\n"
      "\n// Location of tovo's root folder\nroot_path /home/u/.halvorn/tovo/carts/\n\n"
      "\n// Location of cartridge save data\ncdata_path /home/u/.halvorn/tovo/cdata/\n\n"
      "\n// Specify which player index joystick control begins at (0..7)\njoystick_index 0\n\n"
      "\n// Custom keyboard scancodes for buttons. player0 0..6, player1 0..5\n"
      "button_keys 0 0 0 0 0 0 0 0 0 0 0 0 0 \n\n"
      "// Play notes as they are plotted in frequency mode\nlive_notes 0\n\n"
      "// iff 1: when using keyboard cursor, snap to closest pixel / map cel\ncursor_snap 0\n\n"
      "// 0 default  1 dark blue background in code editor  2 black background in code editor   3 gray "
      "background in code editor   \ngui_theme 0\n\n"
      "// scale of screenshots and gifs // 2 means 256x256\nscreenshot_scale 3\ngif_scale 3\n\n"
      "// maximum gif length in seconds (0..120; 0 means no gif recording)\ngif_len 16\n\n"
      "// when 1, reset the recording when pressing ctrl-9 (useful for creating a non-overlapping "
      "sequence)\ngif_reset_mode 0\n\n"
      "// 0 for off. 1 to allow control of a cart's framerate due to host machine's cpu capacity "
      "(recommended)\nhost_framerate_control 1\n\n"
      "// filter splore cartridges\n// 0 off   1 on (exclude cartridge tagged as 'mature' by community)\n"
      "splore_filter 0\n\n"
      "// tab display width (1 ~ 4 spaces)\ntab_width 1\n\n"
      "// 0 off 1 on: draw tab characters as small vertical lines\ndraw_tabs 0\n\n"
      "// 0 off 1 on: record the current cartridge and editor view every 3 seconds (see "
      "[appdata]/activity.log.txt)\nrecord_activity_log 1\n\n"
      "// 0 off 1 on: allow F6..F9 (alternative: ctrl 6..9)\nallow_function_keys 1\n\n"
      "// 0 off 1 on: automatically check for a newer version of a BBS cart each time it is run.\n"
      "check_for_cart_updates 1\n\n"
      "// 0 off 1 on: allow access to hardware GPIO at 0x5f80..0x5fff (might need to sudo tovo)\n"
      "enable_gpio 1\n\n"
      "// hide mouse cursor for n seconds when typing.\nauto_hide_mouse_cursor 5\n\n";
  EXPECT_EQ(saved_text(), expected);
  // Any nonzero `flip_ampersand` is written as 1, on its own line between `enable_gpio` and the
  // mouse-cursor comment. With 0 the line is left out, which is why it is missing from the
  // expected text above.
  app.flip_ampersand = 3;
  EXPECT_NE(saved_text().find("enable_gpio 1\n\nflip_ampersand 1\n\n// hide"), std::string::npos);
}

TEST_F(shell_config, ReadsKeysByPrefixAndKeepsFileValues) {
  // The sound volume starts nonzero, so the volume line reaches the sound too, where 300 is capped
  // at 256.
  cconfig.sound_volume = 100;
  // The lines cover several kinds of input: keys that share a prefix (`gif_len_extra` does not
  // disturb `gif_len`'s 30), an unknown key, a key with no number, and `content_filter`, which
  // writes `splore_filter`.
  const char* lines[] = {"volume 300",
                         "gif_len 30",
                         "button_keys 1 2 3 4 5 6 7 8 9 10 11 12 13",
                         "gif_reset_mode 1",
                         "content_filter 2",
                         "splore_filter 0",
                         "tab_width 3",
                         "flip_ampersand 1",
                         "gif_len_extra nothing",
                         "root_path /tmp/carts/",
                         "unknown_key 5",
                         "auto_hide_mouse_cursor"};
  // Every line returns 0, the known keys, the unknown one and the one without a number alike.
  for (const char* line : lines) EXPECT_EQ(tovo_load_config(line), 0) << line;
  EXPECT_EQ(app.volume, 300);            // the file value is not clamped,
  EXPECT_EQ(cconfig.sound_volume, 256);  // but the sound is never louder than full
  EXPECT_EQ(app.gif_len, 30);
  for (int i = 0; i < 13; i++) EXPECT_EQ(app.button_keys[i], i + 1);
  EXPECT_EQ(app.gif_reset_mode, 0);  // written but never read
  EXPECT_EQ(app.splore_filter, 0);   // the later line wins
  EXPECT_EQ(app.tab_width, 3);
  EXPECT_EQ(app.flip_ampersand, 1);
  EXPECT_STREQ(shell.root_path, "/tmp/carts/");
  EXPECT_EQ(app.auto_hide_mouse_cursor, 5);  // no number: unchanged
  // On its own, `content_filter 2` leaves `splore_filter` at 1. The 0 seen above came from the
  // `splore_filter 0` line that followed it in the list.
  tovo_load_config("content_filter 2");
  EXPECT_EQ(app.splore_filter, 1);
}

TEST_F(shell_config, VolumeLineLeavesMutedSoundMuted) {
  // With the sound muted at 0, a volume line changes only `app.volume` and leaves the sound off.
  cconfig.sound_volume = 0;
  tovo_load_config("volume 128");
  EXPECT_EQ(app.volume, 128);
  EXPECT_EQ(cconfig.sound_volume, 0);
  // Sound turned on again at a remembered volume above full plays at full.
  tovo_load_config("volume 999");
  // Unmuting takes the remembered 999 and caps it, so the sound plays at 256.
  toggle_mute();
  EXPECT_EQ(cconfig.sound_volume, 256);
}

// A switch value outside its setting's range is clamped or refused, with one
// line on standard error naming the switch; a refused one leaves the setting
// as it was (here its default).
TEST_F(shell_config, SwitchValuesOutsideTheirRangesAreClampedOrRefused) {
  // The member pointer lets one loop check a different `app` field for each switch.
  const struct {
    const char* name;
    const char* value;
    int32_t tovo_app_state::*field;
    int32_t want;
    const char* said;  // "" when nothing is said
  } cases[] = {
      {"-joystick", "7", &tovo_app_state::joystick_index, 7, ""},
      {"-joystick", "8", &tovo_app_state::joystick_index, 0, "-joystick 8: out of range (0 to 7); ignored\n"},
      {"-joystick", " -1", &tovo_app_state::joystick_index, 0, "-joystick -1: out of range (0 to 7); ignored\n"},
      {"-gif_len", "0", &tovo_app_state::gif_len, 0, ""},
      {"-gif_len", "120", &tovo_app_state::gif_len, 120, ""},
      {"-gif_len", "500", &tovo_app_state::gif_len, 120, "-gif_len 500: out of range (0 to 120); 120 is used\n"},
      {"-gif_len", " -3", &tovo_app_state::gif_len, 0, "-gif_len -3: out of range (0 to 120); 0 is used\n"},
      {"-screenshot_scale", "0", &tovo_app_state::screenshot_scale, 1,
       "-screenshot_scale 0: out of range (1 to 8); 1 is used\n"},
      {"-screenshot_scale", "8", &tovo_app_state::screenshot_scale, 8, ""},
      {"-screenshot_scale", "100", &tovo_app_state::screenshot_scale, 8,
       "-screenshot_scale 100: out of range (1 to 8); 8 is used\n"},
      {"-gif_scale", "9", &tovo_app_state::gif_scale, 8, "-gif_scale 9: out of range (1 to 8); 8 is used\n"},
      {"-gui_theme", "3", &tovo_app_state::gui_theme, 3, ""},
      {"-gui_theme", "4", &tovo_app_state::gui_theme, 0, "-gui_theme 4: out of range (0 to 3); ignored\n"},
      {"-splore_filter", "2", &tovo_app_state::splore_filter, 0, "-splore_filter 2: out of range (0 to 1); ignored\n"},
      {"-gif_reset_mode", "1", &tovo_app_state::gif_reset_mode, 1, ""},
      {"-gif_reset_mode", "5", &tovo_app_state::gif_reset_mode, 0,
       "-gif_reset_mode 5: out of range (0 to 1); ignored\n"},
      {"-volume", "300", &tovo_app_state::volume, 256, "-volume 300: out of range (0 to 256); 256 is used\n"},
      {"-volume", "0", &tovo_app_state::volume, 0, ""},
      // switches with no key in config.txt take any number
      {"-glitch_test", "999", &tovo_app_state::glitch_test, 999, ""},
  };
  for (const auto& c : cases) {
    // Resetting before each case matters because a refused value is compared with the default. For
    // example, `-joystick 8` expects 0, which holds only if the previous case's 7 has been wiped.
    TearDown();
    SetUp();
    // Capturing starts before parsing so that the single warning line, or nothing at all, can be
    // compared.
    testing::internal::CaptureStderr();
    args({c.name, c.value});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.name << " " << c.value;
    EXPECT_EQ(app.*c.field, c.want) << c.name << " " << c.value;
  }
}

TEST_F(shell_config, SwitchesTakeTheirValues) {
  // A nonzero sound volume lets `-volume` pass through to the sound; the clamped 256 lands in both
  // places.
  cconfig.sound_volume = 50;
  testing::internal::CaptureStderr();
  // The first bare name becomes the cart and `-p` takes "level2" as its parameter. The second bare
  // name, "more.kx", goes to `further_names`, and every other switch consumes the word that
  // follows it.
  args({"game.kx", "-p", "level2", "more.kx", "-volume", "300", "-tv_frame", "1", "-displays_x", "3", "-glitch_test",
        "2", "-joystick", "4", "-accept_future", "1", "-gpio_base", "x"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "-volume 300: out of range (0 to 256); 256 is used\n");
  EXPECT_STREQ(app.cart_name, "game.kx");
  EXPECT_STREQ(run_state().pending_param, "level2");  // made current when the cart first runs
  ASSERT_EQ(app.further_count, 1);
  EXPECT_STREQ(app.further_names[0], "more.kx");
  EXPECT_EQ(app.volume, 256);  // the switch clamps
  EXPECT_EQ(cconfig.sound_volume, 256);
  EXPECT_EQ(app.tv_frame, 1);
  EXPECT_EQ(app.displays_x, 3);
  EXPECT_EQ(app.glitch_test, 2);
  EXPECT_EQ(app.joystick_index, 4);
  EXPECT_EQ(app.accept_future, 1);
  // "x" is no number, so it reads as 0.
  EXPECT_EQ(app.gpio_base, 0);  // a value that is no number reads as 0
}

TEST_F(shell_config, FlagSwitchesAndTheirEffects) {
  // `-x` sets exec, run_requested and headless together, and the name after it still becomes the
  // cart.
  args({"-x", "cart.kx"});
  EXPECT_EQ(run_state().exec, 1);
  EXPECT_EQ(app.run_requested, 1);
  EXPECT_EQ(cconfig.headless, 1);
  EXPECT_STREQ(app.cart_name, "cart.kx");
  // Only `app` is zeroed here, so the `exec` flag set in `run_state()` by `-x` stays at 1 through
  // the next parse.
  memset(&app, 0, sizeof app);
  // `-kiosk` also sets `browser_requested`.
  args({"-run", "-kiosk", "-global_api"});
  EXPECT_EQ(app.run_requested, 1);
  EXPECT_EQ(app.kiosk, 1);
  EXPECT_EQ(app.browser_requested, 1);
  EXPECT_EQ(app.global_api, 1);
  EXPECT_EQ(run_state().exec, 1);  // left from before: switches only set
}

TEST_F(shell_config, UnknownSwitchesPipesAndExportNames) {
  // The unknown `-width` consumes "580" as its value. After "|", neither "other.kx" nor "-run"
  // takes effect.
  args({"-width", "580", "cart.kx", "|", "other.kx", "-run"});
  EXPECT_STREQ(app.cart_name, "cart.kx");  // 580 went to the unknown switch
  EXPECT_EQ(app.further_count, 0);
  EXPECT_EQ(app.run_requested, 0);
  memset(&app, 0, sizeof app);
  // `-export` takes the next word whole as its value, even though it begins with a dash.
  args({"-export", "-game.bin", "cart.kx"});
  EXPECT_STREQ(app.export_name, "-game.bin");  // a dash value is taken whole
  EXPECT_STREQ(app.cart_name, "cart.kx");
  memset(&app, 0, sizeof app);
  // A ">" ends the names the same way "|" does, so "b.kx" is not added to `further_names`.
  args({"a.kx", ">", "b.kx"});
  EXPECT_STREQ(app.cart_name, "a.kx");
  EXPECT_EQ(app.further_count, 0);
}

TEST_F(shell_config, FurtherNamesStopAtTheirRoom) {
  std::vector<std::string> names;
  std::vector<const char*> a;
  // Of the 40 names, the first becomes the cart and the rest fill `further_names`, where slot i
  // holds cart(i+1). That is why slot 32 holds "cart33.kx".
  for (int i = 0; i < 40; i++) names.push_back("cart" + std::to_string(i) + ".kx");
  for (const std::string& n : names) a.push_back(n.c_str());
  args(a);
  EXPECT_STREQ(app.cart_name, "cart0.kx");
  // The count stops at `TOVO_FURTHER_NAMES` rather than reaching the 39 names offered.
  ASSERT_EQ(app.further_count, TOVO_FURTHER_NAMES);
  EXPECT_STREQ(app.further_names[32], "cart33.kx");
}

TEST_F(shell_config, RecordFilesOpenOnce) {
  tovo_test::temp_dir dir;
  std::string in = dir.file("in.rec"), out = dir.file("out.rec"), out2 = dir.file("out2.rec");
  // The input record must exist because `-i` opens an existing file.
  ASSERT_TRUE(tovo_test::write_file(in, "x"));
  // Once an output record is open, a second `-o` is ignored, so "out2.rec" is never created.
  args({"-i", in.c_str(), "-o", out.c_str(), "-o", out2.c_str()});
  EXPECT_NE(app.input_record, nullptr);
  EXPECT_NE(app.output_record, nullptr);
  EXPECT_TRUE(tovo_test::file_exists(out));
  EXPECT_FALSE(tovo_test::file_exists(out2));
}

}  // namespace
