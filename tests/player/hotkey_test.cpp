// Hotkeys with injected keys and time: mute and volume, the function keys and
// ctrl-digits, typed characters into the keyboard queue, ctrl-r, ctrl-v; and
// the message bar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/bindings/stat.h"
#include "console/machine/button.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/print/host_output.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/data/gfx.h"
#include "engine/platform/events.h"
#include "engine/platform/host.h"
#include "player/capture/clip_record.h"
#include "player/cart/disk_state.h"
#include "player/hotkey.h"
#include "player/key_queue_read.h"
#include "player/keyqueue.h"
#include "player/message.h"
#include "player/pause_menu.h"
#include "player/shell_state.h"
#include "tests/support/temp_dir.h"

namespace {

// These key numbers are used only through their names below. CTRL and ALT are held as modifiers,
// and the others are pressed.
constexpr int32_t CTRL = 224, ALT = 226;
constexpr int32_t KEY_M = 16, KEY_MINUS = 45, KEY_EQUALS = 46, KEY_F1 = 58, KEY_F4 = 61, KEY_F6 = 63, KEY_F7 = 64,
                  KEY_F9 = 66, KEY_6 = 35, KEY_8 = 37, KEY_9 = 38, KEY_0 = 39;

// The run loop's clock, which the tests hold and move themselves.
int32_t& fake_now = run_state().held_clock_ms;

// Holds the run loop's clock at 100000 ms and starts with no key down, an empty queue, no message,
// and no working cart file. Loops over cases call SetUp again for each case to get back to this
// state.
struct hotkey_fixture : ::testing::Test {
  void SetUp() override {
    run_state().clock_held = 1;
    fake_now = 100000;
    tarq_keys_init();
    std::memset(down, 0, sizeof down);
    // A first pump at time 0 with nothing in `down` sets the key tables before any test presses a
    // key.
    pump_at(0);
    message_bar = {};
    hotkeys = {};
    tovo_key_queue_clear();
    tovo_set_player_clipboard(nullptr);
    app.pause_state = 0;
    app.volume = 0;
    app.allow_function_keys = 1;
    app.gif_len = 16;
    app.gif_reset_mode = 0;
    cconfig.sound_volume = 256;
    pstate().reset_counter = 0;
    run_state().set_filename[0] = 0;
    // No working cart file: ctrl-r restarts without reading a cart that
    // an earlier test named (which would become a working cart that the
    // fixture never frees).
    std::memset(&disk_state, 0, sizeof disk_state);
    reset_video();
  }
  void TearDown() override {
    run_state().clock_held = 0;
    tarq_release_keys();
    tarq_clear_key_queue();
  }

  // A pump of the engine at that time, with the held keys down.
  void pump_at(int32_t t) {
    pump_t = t;
    // Only keys recorded in `down` stay down across this pump. Keys given by press alone are not
    // in `down`.
    tarq_update_key_tables(down, TARQ_NUM_KEYS, 0, t);
  }
  // The tick that serves the codes typed so far: its frame comes the
  // chord's wait after them, and takes the keys first.
  void serve_keys() {
    // The codes are served one chord wait after the last pump, so a typed code and its chord are
    // read together, as in a real frame.
    pump_at(pump_t + TARQ_CHORD_WAIT_MS);
    tarq_take_keys();
    process_running_keypresses();
  }
  int32_t pump_t = 0;
  uint8_t down[TARQ_NUM_KEYS] = {};

  // Unlike hold, press does not record the key in `down`, so it is not held through the next pump.
  void press(int32_t key) { tarq_set_key(key, 3); }
  void hold(int32_t key) {
    tarq_set_key(key, 1);
    down[key] = 1;
  }
  // A key pressed with control held, as the pump marks it.
  void chord(int32_t key) { tarq_mark_chord(key, TARQ_MOD_CTRL); }
  void type(int32_t code) { tarq_push_key_code(code); }
};

TEST_F(hotkey_fixture, MuteAndVolumeKeys) {
  struct {
    int32_t key, volume, sound, want_volume, want_sound;
    const char* message;
  } cases[] = {
      {KEY_M, 100, 100, 100, 0, "sound off (ctrl-m)"},
      {KEY_M, 0, 0, 0, 256, "sound on (ctrl-m)"},
      {KEY_M, 64, 0, 64, 64, "sound on (ctrl-m)"},
      {KEY_MINUS, 40, 40, 8, 8, " volume:   --------   (ctrl-/+)"},
      {KEY_MINUS, 20, 20, 0, 0, " volume:   --------   (ctrl-/+)"},
      {KEY_MINUS, 300, 300, 256, 256, " volume:   \x10\x10\x10\x10\x10\x10\x10\x10   (ctrl-/+)"},
      {KEY_MINUS, 256, 0, 224, 224, " volume:   \x10\x10\x10\x10\x10\x10\x10-   (ctrl-/+)"},
      {KEY_EQUALS, 100, 0, 132, 132, " volume:   \x10\x10\x10\x10----   (ctrl-/+)"},
      {KEY_EQUALS, 250, 250, 256, 256, " volume:   \x10\x10\x10\x10\x10\x10\x10\x10   (ctrl-/+)"},
      {KEY_EQUALS, -40, 0, 0, 0, " volume:   --------   (ctrl-/+)"},
  };
  // The cases fit a step of 32 clamped to 0 to 256, with the sound volume set to the new volume.
  // For example, 100 + 32 = 132, 20 - 32 clamps to 0, and 300 - 32 clamps to 256. The line shows
  // one filled mark per whole 32: 132 gives 4, 224 gives 7, 8 gives none.
  for (auto& c : cases) {
    SetUp();
    app.volume = c.volume;
    cconfig.sound_volume = c.sound;
    hold(CTRL);
    chord(c.key);
    // A typed code in the buffer shows whether the hotkey emptied the key buffer: the volume keys
    // empty it, ctrl-m does not.
    type('x');
    process_volume_hotkeys();
    EXPECT_EQ(app.volume, c.want_volume) << c.message;
    EXPECT_EQ(cconfig.sound_volume, c.want_sound) << c.message;
    EXPECT_STREQ(message_bar.text, c.message);
    bool volume_key = c.key != KEY_M;
    // The volume line starts 1000 ms in the past, so it is already slid in, and lasts 1900 ms. The
    // mute message starts now and lasts 1400 ms.
    EXPECT_EQ(message_bar.start, fake_now - (volume_key ? 1000 : 0)) << c.message;
    EXPECT_EQ(message_bar.end, fake_now + (volume_key ? 1900 : 1400)) << c.message;
    EXPECT_EQ(tarq_keypressed(), volume_key ? 0 : 1) << "the key buffer is emptied by the volume keys";
    // Neither mute nor the volume keys touch the music volume.
    EXPECT_EQ(cconfig.music_volume, 256);
  }
}

TEST_F(hotkey_fixture, MuteToggleAndVolumeLineOnTheirOwn) {
  struct {
    int32_t volume, sound, want_sound;
    const char* message;
  } cases[] = {
      {100, 100, 0, "sound off (ctrl-m)"},
      {0, 0, 256, "sound on (ctrl-m)"},
      {64, 0, 64, "sound on (ctrl-m)"},
  };
  for (auto& c : cases) {
    SetUp();
    app.volume = c.volume;
    cconfig.sound_volume = c.sound;
    // Muting sets the sound volume to 0. Unmuting restores the remembered volume, or 256 when that
    // is 0, as the second case shows. The remembered volume never changes.
    toggle_mute();
    EXPECT_EQ(cconfig.sound_volume, c.want_sound) << c.message;
    EXPECT_EQ(app.volume, c.volume) << "the remembered volume stays";
    EXPECT_STREQ(message_bar.text, c.message);
    EXPECT_EQ(message_bar.end, fake_now + 1400);
  }
  SetUp();
  app.volume = 100;
  // With volume 100, the line shows 3 filled marks, since 100 / 32 rounds down to 3.
  display_system_volume();
  EXPECT_STREQ(message_bar.text, " volume:   \x10\x10\x10-----   (ctrl-/+)");
  EXPECT_EQ(message_bar.start, fake_now - 1000) << "already slid in";
  EXPECT_EQ(message_bar.end, fake_now + 1900);
}

TEST_F(hotkey_fixture, VolumeKeysNeedCtrl) {
  app.volume = 100;
  cconfig.sound_volume = 100;
  press(KEY_MINUS);
  press(KEY_M);
  process_volume_hotkeys();
  EXPECT_EQ(app.volume, 100);
  EXPECT_EQ(cconfig.sound_volume, 100);
  // Without ctrl, neither the volume nor the mute key has any effect, and no message is shown.
  EXPECT_EQ(message_bar.text[0], 0);
}

TEST_F(hotkey_fixture, VolumeKeysRebuildAnOpenOptionsPage) {
  app.pause_state = TOVO_PAUSE_OPTIONS;
  build_paused_menu();
  app.volume = 64;
  hold(CTRL);
  chord(KEY_EQUALS);
  process_volume_hotkeys();
  // 64 + 32 = 96 gives 3 filled marks. The open options page is rebuilt, so its volume item
  // already shows them.
  EXPECT_STREQ(pause_menu.item[1].label, "volume: \x10\x10\x10-----");
  app.pause_state = 0;
}

TEST_F(hotkey_fixture, FunctionKeyActions) {
  struct {
    int32_t keys[3];
    int32_t allow;
    int32_t want;
  } cases[] = {
      {{KEY_F6}, 1, 1},
      {{KEY_F1}, 1, 1},
      {{KEY_F7}, 1, 2},
      {{KEY_F9}, 1, 4},
      {{KEY_F4}, 1, 4},
      {{KEY_F6}, 0, 0},
      {{CTRL, KEY_6}, 0, 1},
      {{CTRL, KEY_8}, 1, 3},
      {{CTRL, KEY_9, KEY_F6}, 1, 4},
      {{CTRL, KEY_0, KEY_F9}, 1, 0},
      {{ALT, KEY_F6}, 1, 0},
      {{KEY_9}, 1, 0},
  };
  for (auto& c : cases) {
    tarq_keys_init();
    app.allow_function_keys = c.allow;
    // Zero entries in keys pad each case and are skipped. When the case starts with CTRL, its
    // other keys are marked as chord keys rather than plain presses.
    bool ctrl = c.keys[0] == CTRL;
    for (int32_t k : c.keys)
      if (k == CTRL || k == ALT) hold(k);
      else if (k && ctrl) chord(k);  // a key pressed with control is in its chord
      else if (k) press(k);
    // With allow 0, F6 does nothing but ctrl-6 still acts. ctrl-9 wins over F6, ctrl-0 with F9
    // gives 0, and neither alt-F6 nor a plain 9 acts.
    EXPECT_EQ(tovo_function_key_action(), c.want) << c.keys[0] << " " << c.keys[1];
  }
}

TEST_F(hotkey_fixture, ClipAndScreenshotKeys) {
  tovo_test::temp_home home;
  tarq_bitmap* frame = tarq_create_bitmap(128, 128, 8);
  tarq_bitmap* old_display = shell.display;

  press(KEY_F9);
  process_function_hotkeys();
  // With nothing recorded, F9 only reports it and names ctrl-8.
  EXPECT_STREQ(message_bar.text, "no video recorded (rec: ctrl-8)");
  EXPECT_EQ(message_bar.end, fake_now + 1900);

  for (int i = 0; i < 40; i++) record_video_frame(frame);
  tarq_keys_init();
  hold(CTRL);
  chord(KEY_8);
  process_function_hotkeys();
  EXPECT_STREQ(message_bar.text, "set video starting point");
  EXPECT_EQ(message_bar.end, fake_now + 1400);
  // ctrl-8 marks the current point as the clip's start, which resets its index to 0.
  EXPECT_EQ(video_clip.index, 0);

  for (int i = 0; i < 40; i++) record_video_frame(frame);
  app.gif_reset_mode = 1;
  tarq_keys_init();
  hold(CTRL);
  chord(KEY_9);
  process_function_hotkeys();
  // The 40 frames recorded since the start point are saved and reported as a 1 second gif, and the
  // message names the file under ~/Desktop.
  EXPECT_STREQ(message_bar.text, "saved 1 second gif: ~/Desktop/TOVO_0.gif") << "the message names the folder";
  EXPECT_TRUE(tovo_test::file_exists(home.path() + "/Desktop/TOVO_0.gif"));
  EXPECT_EQ(video_clip.index, 0) << "gif_reset_mode 1 empties the clip after saving";

  tarq_keys_init();
  press(KEY_F6);
  shell.display = frame;
  process_function_hotkeys();
  EXPECT_STREQ(message_bar.text, "saved screenshot: ~/Desktop/TOVO_0.png");
  EXPECT_TRUE(tovo_test::file_exists(home.path() + "/Desktop/TOVO_0.png"));
  // With no display, F6 has nothing to capture and reports that saving the screenshot failed.
  shell.display = nullptr;
  process_function_hotkeys();
  EXPECT_STREQ(message_bar.text, "** failed to save screenshot");

  shell.display = old_display;
  tarq_destroy_bitmap(frame);
}

TEST_F(hotkey_fixture, TypedCharactersEnterTheQueue) {
  // Pairs of typed code and queued code. Capitals map to 128 onward ('A' is 128, 'Z' is 153), 127
  // becomes 8, codes above 153 and -1 are dropped, and space and return pass unchanged.
  const int32_t typed[][2] = {{'a', 'a'}, {'A', 128}, {'Z', 153}, {127, 8},   {153, 153},
                              {154, -1},  {200, -1},  {-1, -1},   {' ', ' '}, {'\r', '\r'}};
  for (auto& t : typed) {
    tovo_key_queue_clear();
    type(t[0]);
    serve_keys();
    EXPECT_EQ(tovo_key_queue_pop(), t[1]) << t[0];
    EXPECT_EQ(tovo_key_queue_pop(), -1);
  }
}

TEST_F(hotkey_fixture, QueueDropsCodesWhilePausedOrFull) {
  // While the pause menu is open, typed codes are dropped rather than queued.
  app.pause_state = TOVO_PAUSE_MENU;
  type('q');
  serve_keys();
  EXPECT_EQ(tovo_key_queue_length(), 0);
  app.pause_state = 0;
  // With the queue full, a new code is dropped and the oldest codes stay; popping one frees one
  // place.
  for (int i = 0; i < TOVO_KEY_QUEUE; i++) tovo_key_queue_push('a');
  type('b');
  serve_keys();
  EXPECT_EQ(tovo_key_queue_length(), TOVO_KEY_QUEUE);
  EXPECT_EQ(tovo_key_queue_pop(), 'a');
  EXPECT_EQ(tovo_key_queue_length(), TOVO_KEY_QUEUE - 1);
}

TEST_F(hotkey_fixture, CtrlLettersEnterAsHighCodes) {
  hold(CTRL);
  type('a');
  type('z');
  type('o');
  serve_keys();
  // With ctrl held, a letter is queued as its code plus 95: 'a' is 97 + 95 = 192, 'z' gives 217,
  // and 'o' gives 206.
  EXPECT_EQ(tovo_key_queue_pop(), 192);
  EXPECT_EQ(tovo_key_queue_pop(), 217);
  EXPECT_EQ(tovo_key_queue_pop(), 206);
  // ctrl-o sets the resource display to 1 and ctrl-p sets it back to 0.
  EXPECT_EQ(hotkeys.resource_display, 1);
  type('p');
  serve_keys();
  EXPECT_EQ(hotkeys.resource_display, 0);
}

TEST_F(hotkey_fixture, CtrlRRestartsAtMostOncePer500Ms) {
  app.pause_state = TOVO_PAUSE_MENU;
  hold(CTRL);
  type('r');
  serve_keys();
  // ctrl-r restarts even from the pause menu, closes that menu, and still queues its code.
  EXPECT_EQ(pstate().reset_counter, 1);
  EXPECT_EQ(app.pause_state, 0) << "ctrl-r closes the pause menu";
  EXPECT_EQ(tovo_key_queue_pop(), 'r' + 95);

  pstate().reset_counter = 0;  // the glitch has played
  fake_now += 300;
  type('r');
  serve_keys();
  // Only 300 ms have passed since the last restart, under the 500 ms wait, so nothing restarts.
  EXPECT_EQ(pstate().reset_counter, 0) << "300 ms after the last restart";

  fake_now += 201;
  // 501 ms have now passed, but a reset counter above 0 still blocks the restart.
  pstate().reset_counter = 3;  // a glitch is playing: no restart
  type('r');
  serve_keys();
  EXPECT_EQ(pstate().reset_counter, 3);

  pstate().reset_counter = 0;
  type('r');
  type('x');
  serve_keys();
  // The wait is over and no glitch is playing, so the cart restarts. The time is recorded, and the
  // other typed code is cleared with the key buffer.
  EXPECT_EQ(pstate().reset_counter, 1);
  EXPECT_EQ(hotkeys.last_reload_t, fake_now);
  EXPECT_EQ(tarq_keypressed(), 0) << "the key buffer is emptied";
}

// A chord's letter typed in one frame is read in a later one, after its
// control was let go (a tick is not due every host frame): the code keeps its
// control. And the letter's key, held in the chord, holds no button: ctrl-m
// presses no X, ctrl-p opens no pause menu, even as a tap latched between
// ticks.
TEST_F(hotkey_fixture, AChordActsTheSameWhenReadInALaterFrame) {
  hold(CTRL);
  chord(KEY_M);
  chord(SDL_SCANCODE_P);
  chord(SDL_SCANCODE_R);
  type('m');
  type('p');
  type('r');
  // Taps are latched, and then every key is released, as a later host frame would see them before
  // the tick that reads the codes.
  latch_key_taps(TOVO_INPUT_CART);
  tarq_release_keys();  // the next frame: every key up
  int32_t display = hotkeys.resource_display;
  serve_keys();
  EXPECT_EQ(tovo_key_queue_pop(), 'm' + 95);
  EXPECT_EQ(tovo_key_queue_pop(), 'p' + 95);
  EXPECT_EQ(tovo_key_queue_pop(), 'r' + 95);
  EXPECT_EQ(tovo_key_queue_pop(), -1) << "no plain letter reached the cart";
  EXPECT_NE(hotkeys.resource_display, display) << "ctrl-p toggled the display";
  EXPECT_EQ(pstate().reset_counter, 1) << "ctrl-r restarted the cart";
  read_buttons();
  // None of the chord letters may register as a held button, even though their taps were latched
  // while ctrl was down.
  for (int b = 0; b < TOVO_BUTTONS; b++) EXPECT_EQ(pstate().held[0][b], 0) << "button " << b;
  pstate().reset_counter = 0;
}

TEST_F(hotkey_fixture, CtrlVStoresTheClipboardForTheCart) {
  tarq_set_clipboard_text("Hi there");
  hold(CTRL);
  type('v');
  serve_keys();
  ASSERT_NE(tovo_player_clipboard_text(), nullptr);
  EXPECT_STREQ(tovo_player_clipboard_text(), "Hi there");
  EXPECT_EQ(tovo_key_queue_pop(), 'v' + 95);

  // An empty clipboard does not replace the text stored by the earlier ctrl-v.
  tarq_set_clipboard_text("");
  type('v');
  serve_keys();
  ASSERT_NE(tovo_player_clipboard_text(), nullptr);
  EXPECT_STREQ(tovo_player_clipboard_text(), "Hi there") << "an empty clipboard keeps the old text";
}

TEST_F(hotkey_fixture, MessageTimesAndSlide) {
  show_message("hello", 1000);
  EXPECT_STREQ(message_bar.text, "hello");
  EXPECT_EQ(message_bar.colour, 15);
  EXPECT_EQ(message_bar.start, 100000);
  // The end is the duration plus 400 ms: 100000 + 1000 + 400 = 101400.
  EXPECT_EQ(message_bar.end, 101400);
  // The bar slides in from 10 pixels over the first 200 ms and out over the last 200 ms, and sits
  // at 0 between.
  const int32_t offsets[][2] = {{100000, 10}, {100100, 5}, {100199, 0}, {100700, 0},
                                {101200, 0},  {101300, 5}, {101399, 9}};
  for (auto& o : offsets) EXPECT_EQ(tovo_message_offset(o[0]), o[1]) << o[0];

  show_message_2("saved %d second gif to desktop", 1500, 16, 0);
  EXPECT_STREQ(message_bar.text, "saved 16 second gif to desktop");
  std::string long_text(400, 'x');
  show_message(long_text.c_str(), 10);
  // Text longer than the bar holds is cut to 255 characters.
  EXPECT_EQ(strlen(message_bar.text), 255u);
}

TEST_F(hotkey_fixture, MessageBarIsDrawnUntilItsEnd) {
  tarq_bitmap* page = tarq_create_bitmap(128, 128, 8);
  show_message("hello", 1000);
  draw_message_bar(page, 100500);
  // Half way through the message, the bar fills rows 121 to 127 in colour 8, and row 120 stays
  // clear.
  EXPECT_EQ(page->rows[121][0], 8);
  EXPECT_EQ(page->rows[127][127], 8);
  EXPECT_EQ(page->rows[120][0], 0);
  tarq_clear_bitmap(page);
  draw_message_bar(page, 100120);  // sliding in: 4 pixels lower
  EXPECT_EQ(page->rows[124][0], 0);
  EXPECT_EQ(page->rows[125][0], 8);
  tarq_clear_bitmap(page);
  // At its end time the message is no longer drawn.
  draw_message_bar(page, 101400);
  EXPECT_EQ(page->rows[125][5], 0);

  snprintf(message_bar.hover, sizeof message_bar.hover, "tip");
  // Long after the message ended, a hover text still draws the bar.
  draw_message_bar(page, 200000);
  EXPECT_EQ(page->rows[121][0], 8);
  EXPECT_EQ(message_bar.hover[0], 0) << "the hover text is cleared at every draw";

  // A text longer than a line (a saved file's path) grows the bar upwards
  // by a line, so that its end is drawn, not cut off.
  tarq_clear_bitmap(page);
  show_message("saved screenshot: ~/Desktop/TOVO_0.png", 1000);
  draw_message_bar(page, 100500);
  // The longer text adds one row of text, so the bar starts at row 115 instead of 121.
  EXPECT_EQ(page->rows[115][0], 8);
  EXPECT_EQ(page->rows[114][0], 0);

  tarq_clear_bitmap(page);
  show_message("devkit keyboard enabled", 2000);
  draw_message_bar(page, 101000);
  EXPECT_EQ(page->rows[119][0], 0);
  // This message is drawn in colour 6, from row 120 to row 126, and row 119 stays clear.
  EXPECT_EQ(page->rows[120][50], 6);
  EXPECT_EQ(page->rows[126][127], 6);
  tarq_destroy_bitmap(page);
}

}  // namespace
