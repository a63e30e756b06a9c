// The pause menu through the frame loop with keys typed on the host keyboard:
// opening on P, navigation, the options page, a cart item's event, Escape,
// typed characters dropped while the menu is open, and keys tapped faster
// than a tick around the menu's closing, with a cart that counts its presses.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/machine/button.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/run_chain.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/platform/events.h"
#include "engine/tarq.h"
#include "player/frame.h"
#include "player/frame_step.h"
#include "player/key_queue_read.h"
#include "player/keyqueue.h"
#include "player/pause_menu.h"
#include "player/shell_state.h"
#include "script/api/api.h"
#include "sound/sound.h"
#include "tests/player/player_reset.h"
#include "tests/support/cart_machine.h"

namespace {

constexpr int32_t KEY_P = 19, KEY_Z = 29, KEY_X = 27, KEY_LEFT = 80, KEY_RIGHT = 79, KEY_DOWN = 81, KEY_UP = 82,
                  KEY_ESCAPE = 41;

struct frame_menu : ::testing::Test {
  tovo_cart* cart = nullptr;

  void SetUp() override {
    tovo_test::reset_player_globals();
    cart = pstate().cart = tarq_create_tovo_cart();
    app.volume = 128;
    cconfig.sound_volume = 128;
    shell.mode = TOVO_MODE_RUNNING;
    shell.program_started = 1;
    shell.frame_rate = 30;
    run_state().running = 1;
    run_state().mainloop_exists = 0;  // the tick checks the pause button itself
  }
  void TearDown() override {
    tarq_release_keys();
    tarq_clear_key_queue();
    app.pause_state = 0;
    app.menu_event = 0;
    shell.mode = 0;
    shell.program_started = 0;
    run_state().running = 0;
    tarq_request_quit(0);
    tarq_set_audio_pause(0);
    if (cart && pstate().cart == cart) pstate().cart = nullptr;
    tarq_destroy_tovo_cart(cart);
  }

  // One host frame with these keys down (pressed this frame), due one tick:
  // its pump, a tick after the last, then the frame's update.
  void frame(std::initializer_list<int32_t> keys) {
    uint8_t down[TARQ_NUM_KEYS] = {};
    for (int32_t k : keys) down[k] = 1;
    pump_t += 40;
    tarq_update_key_tables(down, TARQ_NUM_KEYS, 0, pump_t);
    for (int32_t k : keys) tarq_set_key(k, 3);
    app.accumulator = 0;
    app.last_t = tarq_get_time() + TOVO_TIME_OFFSET - 40;
    tovo_frame_update();
  }
  // A key tapped: down for one frame, up for the next.
  void tap(int32_t key) {
    frame({key});
    frame({});
  }
  const char* selected() const { return pause_menu.item[pause_menu.selected].label; }
  int32_t pump_t = 0;
};

TEST_F(frame_menu, OpenNavigateOptionsAndEscape) {
  tap(KEY_P);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  EXPECT_STREQ(selected(), "continue");
  tap(KEY_UP);
  EXPECT_STREQ(selected(), "quit");
  tap(KEY_DOWN);
  tap(KEY_DOWN);
  EXPECT_STREQ(selected(), "options");
  tap(KEY_Z);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_OPTIONS);
  tap(KEY_DOWN);
  tap(KEY_LEFT);
  tap(KEY_LEFT);
  tap(KEY_LEFT);
  tap(KEY_LEFT);
  EXPECT_EQ(app.volume, 8) << "128 - 4 x 32 stops at 8";
  tap(KEY_RIGHT);
  EXPECT_EQ(app.volume, 40);
  EXPECT_EQ(cconfig.sound_volume, 40);
  tovo_key_queue_push('q');
  tap(KEY_ESCAPE);
  EXPECT_EQ(app.pause_state, 0);
  EXPECT_EQ(tovo_key_queue_length(), 0) << "closing empties the keyboard queue";
}

TEST_F(frame_menu, TypedCharactersAreDroppedWhileTheMenuIsOpen) {
  tap(KEY_P);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  tarq_push_key_code('a');
  frame({});
  EXPECT_EQ(tovo_key_queue_length(), 0);
  tap(KEY_Z);  // continue
  EXPECT_EQ(app.pause_state, 0);
  tarq_push_key_code('a');
  frame({});
  EXPECT_EQ(tovo_key_queue_pop(), 'a');
}

// Nothing typed while a page is open reaches the cart, on a page that serves
// no typed codes (the controls picture) too, and neither does the key that
// closes the page, which the engine hands over in the same frame.
TEST_F(frame_menu, CodesTypedOnAnyPageAndTheClosingKeyNeverReachTheCart) {
  const std::vector<int32_t> to_options = {KEY_DOWN, KEY_Z};
  const std::vector<int32_t> to_controls = {KEY_DOWN, KEY_Z, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_Z};
  const struct {
    const char* what;
    std::vector<int32_t> to_page;
    int32_t page;
    int32_t close, code;  // the key that closes the page, and its code
  } cases[] = {
      {"main menu, Escape", {}, TOVO_PAUSE_MENU, KEY_ESCAPE, 27},
      {"main menu, continue", {}, TOVO_PAUSE_MENU, KEY_Z, 'z'},
      {"options page, Escape", to_options, TOVO_PAUSE_OPTIONS, KEY_ESCAPE, 27},
      {"controls page, Escape", to_controls, TOVO_PAUSE_CONTROLS, KEY_ESCAPE, 27},
      {"controls page, p", to_controls, TOVO_PAUSE_CONTROLS, KEY_P, 'p'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tap(KEY_P);
    for (int32_t key : c.to_page) tap(key);
    ASSERT_EQ(app.pause_state, c.page);
    for (int32_t code : {'g', 'h'}) {
      tarq_push_key_code(code);
      frame({});
    }
    tarq_push_key_code(c.code);
    tap(c.close);
    ASSERT_EQ(app.pause_state, 0);
    frame({});
    EXPECT_EQ(tovo_key_queue_length(), 0) << "code " << tovo_key_queue_pop();
    tovo_key_queue_clear();
  }
}

TEST_F(frame_menu, CartItemEventReachesTheRunLoop) {
  snprintf(run_state().menu_label[1], sizeof run_state().menu_label[1], "sound fx");
  tap(KEY_P);
  tap(KEY_DOWN);
  ASSERT_STREQ(selected(), "sound fx");
  frame({KEY_RIGHT});
  EXPECT_EQ(run_state().menu_selected[1], TOVO_MENU_EVENT_RIGHT);
  EXPECT_EQ(app.menu_event, 1);
  EXPECT_EQ(app.pause_state, 0);
  frame({});
  EXPECT_EQ(app.menu_event, 0) << "the next slice serves the event";
  EXPECT_EQ(run_state().menu_selected[1], TOVO_MENU_EVENT_RIGHT) << "until the cart asks for it";
}

// Host frames against the wait the engine makes after them. While the menu
// is open every frame is drawn, whether its tick ran or not, and then waits
// until the next frame, once its pump has slept, finds the next tick due: one
// drawn frame a tick. A playing frame that is drawn never waits after itself.
TEST_F(frame_menu, OpenMenuFramesAreDrawnThenWaitUntilTheNextTick) {
  const int32_t sleeps[] = {cconfig.foreground_sleep_ms, cconfig.background_sleep_ms};
  cconfig.foreground_sleep_ms = cconfig.background_sleep_ms = 5;
  // Engine time at which a frame step first finds a tick due.
  auto tick_due_at = [] {
    for (int32_t ms = 0; ms < 1000; ms++) {
      int32_t acc = app.accumulator, rest = app.accumulator_rest, last = app.last_t;
      tovo_frame_step(&acc, &rest, &last, app.last_t + ms, 30, shell.frame_rate, 0);
      if (acc >= TOVO_TICK) return app.last_t + ms - TOVO_TIME_OFFSET;
    }
    return -1;
  };
  auto host_frame = [](int32_t elapsed_ms) {
    tarq_loop.skip_frame = tarq_loop.wait_after_frame = 0;
    tarq_release_keys();
    app.accumulator = 0;
    app.last_t = tarq_get_time() + TOVO_TIME_OFFSET - elapsed_ms;
    tovo_frame_update();
  };
  host_frame(40);
  EXPECT_EQ(tarq_loop.skip_frame, 0);
  EXPECT_EQ(tarq_loop.wait_after_frame, 0) << "a drawn playing frame";
  tap(KEY_P);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  for (int32_t elapsed : {40, 0, 40}) {  // a tick due, none, one again
    SCOPED_TRACE(elapsed);
    host_frame(elapsed);
    EXPECT_EQ(tarq_loop.skip_frame, 0);
    ASSERT_EQ(tarq_loop.wait_after_frame, 1);
    EXPECT_EQ(tarq_loop.wait_until_t + tarq_pump_sleep_ms(), tick_due_at());
  }
  EXPECT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  cconfig.foreground_sleep_ms = sleeps[0];
  cconfig.background_sleep_ms = sleeps[1];
  tarq_loop.wait_after_frame = 0;
}

TEST_F(frame_menu, QuitEndsTheMainLoop) {
  tap(KEY_P);
  tap(KEY_UP);
  tap(KEY_Z);
  EXPECT_EQ(tarq_quit_requested(), 1);
}

// A cart with a main loop that counts the presses of O and X, run through
// the frame loop at 30 ticks a second by a host that draws twice as often:
// every other host frame has no tick, and a key tapped in such a frame is
// down for that frame only, as a key pressed and let go between two pumps.
struct menu_taps : ::testing::Test {
  void SetUp() override {
    tovo_test::reset_player_globals();
    tovo_test::create_cart_machine();
    app.volume = 128;
    cconfig.sound_volume = 128;
    cconfig.headless = 1;
    shell.mode = TOVO_MODE_STOPPED;
    shell.frame_rate = 30;
    tovo_test::set_cart_code("o=0 x=0 function _update() if btnp(4) then o+=1 end if btnp(5) then x+=1 end end");
    run_state().pending_action = TOVO_PENDING_RUN;
    for (int i = 0; i < 3; i++) frame({}, true);
  }
  void TearDown() override {
    tarq_release_keys();
    app.pause_state = 0;
    run_state().pending_action = TOVO_PENDING_SUSPEND;
    frame({}, true);
    tovo_test::destroy_cart_machine();
    cconfig.headless = 0;
    shell.mode = 0;
    shell.program_started = 0;
    run_state().running = 0;
    run_state().pending_action = 0;
    tarq_request_quit(0);
    tarq_set_audio_pause(0);
  }

  // One host frame with these keys down, with one tick or none.
  void frame(std::initializer_list<int32_t> keys, bool tick) {
    tarq_release_keys();
    for (int32_t k : keys) tarq_set_key(k, 3);
    tarq_unblock_released_keys();
    app.accumulator = 0;
    app.last_t = tarq_get_time() + TOVO_TIME_OFFSET - (tick ? 40 : 0);
    tovo_frame_update();
  }
  // A key tapped in a frame without a tick, then a frame with one.
  void tap(int32_t key) {
    frame({key}, false);
    frame({}, true);
  }
  int32_t count(const char* name) {
    lua_getglobal(L0_cart(), name);
    int32_t n = lua_type(L0_cart(), -1) == LUA_TNUMBER ? (int32_t)lua_tointeger(L0_cart(), -1) : -1;
    lua_pop(L0_cart(), 1);
    return n;
  }
};

// Each tap of P opens the menu once and each tap of Z closes it, the next
// P coming in the first frame after the close; the cart never sees the Z
// that the menu took.
TEST_F(menu_taps, EveryTapOpensOrClosesTheMenuOnce) {
  ASSERT_EQ(shell.mode, TOVO_MODE_RUNNING);
  ASSERT_EQ(count("o"), 0);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    tap(KEY_P);
    EXPECT_EQ(app.pause_state, TOVO_PAUSE_MENU) << "the tap was lost";
    frame({}, true);
    EXPECT_EQ(app.pause_state, TOVO_PAUSE_MENU);
    tap(KEY_Z);
    EXPECT_EQ(app.pause_state, 0) << "continue";
  }
  for (int i = 0; i < 4; i++) frame({}, true);
  EXPECT_EQ(app.pause_state, 0) << "the menu opened again on its own";
  EXPECT_EQ(count("o"), 0) << "the O that chose continue reached the cart";
  EXPECT_EQ(count("x"), 0);
}

// Keys tapped while the menu closes: X in the frame right after the closing
// tick reaches the cart exactly once; P tapped with the Z that chooses
// "continue" is the menu's too, and does not open it again.
TEST_F(menu_taps, TapsAtTheCloseAreNeitherLostNorDoubled) {
  tap(KEY_P);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  frame({KEY_Z}, true);
  ASSERT_EQ(app.pause_state, 0);
  tap(KEY_X);
  for (int i = 0; i < 40; i++) frame({}, i % 2 == 0);  // long enough for a repeat
  EXPECT_EQ(count("x"), 1);
  EXPECT_EQ(count("o"), 0);

  tap(KEY_P);
  ASSERT_EQ(app.pause_state, TOVO_PAUSE_MENU);
  frame({KEY_Z, KEY_P}, false);
  frame({}, true);
  EXPECT_EQ(app.pause_state, 0);
  for (int i = 0; i < 4; i++) frame({}, true);
  EXPECT_EQ(app.pause_state, 0) << "the P chosen with Z opened the menu again";
  EXPECT_EQ(count("o"), 0);
  EXPECT_EQ(count("x"), 1);
}

}  // namespace
