#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/config.h"
#include "engine/platform/events.h"
#include "engine/platform/window.h"
#include "engine/tarq.h"

namespace {

struct Keys : ::testing::Test {
  uint8_t sdl[SDL_NUM_SCANCODES] = {};
  void SetUp() override {
    tarq_config_default();
    cconfig.headless = 0;  // without a back page the fullscreen toggle flips the mode only
    tarq_keys_reset();
    tarq_events_reset();
    tarq_window.tarq_screen_mode = 1;
    tarq_request_quit(0);  // whatever an earlier test asked for
  }
  void TearDown() override { tarq_config_default(); }
  void frame(int32_t now, uint32_t mods = 0) { tarq_update_key_tables(sdl, SDL_NUM_SCANCODES, mods, now); }
  static SDL_Event key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
  }
  // The system's repeat of a key it has seen held.
  static SDL_Event repeat(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e = key(sc, sym, mod);
    e.key.repeat = 1;
    return e;
  }
  static SDL_Event key_up(SDL_Scancode sc, uint16_t mod = 0) {
    SDL_Event e = key(sc, 0, mod);
    e.type = SDL_KEYUP;
    return e;
  }
  std::vector<std::pair<int32_t, int32_t>> drain_chords() {
    std::vector<std::pair<int32_t, int32_t>> out;
    while (tarq_keypressed()) {
      int32_t mods = 0;
      int32_t code = tarq_readkey_chord(&mods);
      out.push_back({code, mods});
    }
    return out;
  }
  static SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof(e.text.text), "%s", t);
    return e;
  }
  std::vector<int32_t> drain() {
    std::vector<int32_t> out;
    while (tarq_keypressed()) out.push_back(tarq_readkey());
    return out;
  }
};

}  // namespace

TEST_F(Keys, HeldKeyPressesThenRepeatsAfterTheDelayThenEvery80ms) {
  std::vector<std::pair<int32_t, int32_t>> seen;  // (time, state) for each frame
  sdl[SDL_SCANCODE_A] = 1;
  for (int32_t t = 0; t <= 700; t += 10) {
    frame(t);
    seen.push_back({t, tarq_get_key_state(SDL_SCANCODE_A)});
  }
  std::vector<int32_t> threes;
  for (auto [t, s] : seen) {
    ASSERT_TRUE(s == 1 || s == 3) << t;
    if (s == 3) threes.push_back(t);
  }
  // The press, then the first repeat 500 ms after the frame that first saw
  // the key held over a frame, then every 80 ms.
  EXPECT_EQ(threes, (std::vector<int32_t>{0, 510, 590, 670}));
  sdl[SDL_SCANCODE_A] = 0;
  frame(710);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_A), 0);
}

TEST_F(Keys, AllHeldKeysRepeatTogetherAndBlockedKeysReadUp) {
  sdl[SDL_SCANCODE_A] = 1;
  frame(0);
  frame(10);
  sdl[SDL_SCANCODE_B] = 1;
  sdl[SDL_SCANCODE_C] = 1;
  frame(300);
  tarq_block_key(SDL_SCANCODE_C);
  frame(310);  // a new press restarts the shared delay
  for (int32_t t = 320; t < 810; t += 10) {
    frame(t);
    EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_A), 1) << t;
  }
  frame(810);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_A), 3);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_B), 3);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_C), 0);  // blocked while held
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_C), 1);       // but still down
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_D), 0);
  EXPECT_EQ(tarq_key_down(-1), 0);
  EXPECT_EQ(tarq_key_down(TARQ_NUM_KEYS), 0);
  EXPECT_EQ(tarq_get_any_key_down(), SDL_SCANCODE_A);
  sdl[SDL_SCANCODE_C] = 0;
  frame(820);
  EXPECT_EQ(tarq_key_blocked(SDL_SCANCODE_C), 0);  // released: unblocked
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_C), 0);
  tarq_block_key(TARQ_NUM_KEYS);  // out of range: ignored
}

TEST_F(Keys, PseudoKeysAndModifiers) {
  frame(0, KMOD_RCTRL);
  EXPECT_EQ(tarq_get_key_state(TARQ_KEY_CTRL), 3);
  frame(10, KMOD_RCTRL);
  EXPECT_EQ(tarq_get_key_state(TARQ_KEY_CTRL), 1);
  EXPECT_EQ(tarq_get_key_state(TARQ_KEY_ALT), 0);
  frame(20, KMOD_LGUI);
  EXPECT_EQ(tarq_get_key_state(TARQ_KEY_GUI), 3);
  EXPECT_EQ(tarq_get_key_state(TARQ_KEY_CTRL), 3);  // control falls back to the GUI keys
  sdl[SDL_SCANCODE_RSHIFT] = 1;
  frame(30);
  EXPECT_NE(tarq_get_key_state(TARQ_KEY_SHIFT), 0);
  EXPECT_EQ(tarq_get_key_state(512), 0);
  EXPECT_EQ(tarq_get_key_state(-7), 0);
  sdl[SDL_SCANCODE_CAPSLOCK] = 1;
  sdl[SDL_SCANCODE_RSHIFT] = 0;
  frame(40);
  EXPECT_EQ(tarq_get_any_key_down(), 0);  // caps lock does not count
  EXPECT_STREQ(tarq_get_key_name(SDL_SCANCODE_SPACE), "SPACE");
  EXPECT_STREQ(tarq_get_key_name(0), "?");
  EXPECT_STREQ(tarq_get_key_name(9999), "?");
}

TEST_F(Keys, KeyCodesAndTheNoCodePress) {
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN), 0);
  tarq_handle_event(key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), 100);
  tarq_handle_event(key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), 200);
  tarq_handle_event(key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 300);
  tarq_handle_event(key(SDL_SCANCODE_TAB, SDLK_TAB), 400);
  tarq_handle_event(text("z"), 500);
  tarq_handle_event(text("zz"), 510);  // more than one byte: no code
  tarq_handle_event(key(SDL_SCANCODE_UP, SDLK_UP), 600);
  EXPECT_EQ(drain(), (std::vector<int32_t>{13, 13, 8, 27, 9, 'z'}));
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_UP), 1);

  // A press that made no code still tells the reader something happened.
  sdl[SDL_SCANCODE_F2] = 1;
  frame(700);
  tarq_finish_key_pump(0);
  EXPECT_EQ(drain(), (std::vector<int32_t>{-1}));
  tarq_finish_key_pump(1);
  EXPECT_TRUE(drain().empty());
}

// The pump's closing no-code press: only a key that reads as pressed this
// frame makes it, wherever the key sits in the table.
TEST_F(Keys, NoCodePressOnlyForAKeyReadAsPressed) {
  struct pump_case {
    const char* name;
    int32_t scancode;
    int32_t frames;  // frames seen with the key down, 10 ms apart
    bool block;      // blocked after the last frame
    bool code;       // a -1 is queued
  };
  const pump_case cases[] = {
      {"no key", -1, 1, false, false},
      {"fresh press", SDL_SCANCODE_A, 1, false, true},
      {"held over a frame", SDL_SCANCODE_A, 2, false, false},
      {"held into the repeat", SDL_SCANCODE_A, 52, false, true},
      {"fresh but blocked", SDL_SCANCODE_A, 1, true, false},
      {"last key of the table", TARQ_NUM_KEYS - 1, 1, false, true},
      {"last key, held", TARQ_NUM_KEYS - 1, 2, false, false},
  };
  for (const pump_case& c : cases) {
    SCOPED_TRACE(c.name);
    tarq_keys_reset();
    memset(sdl, 0, sizeof sdl);
    if (c.scancode >= 0) sdl[c.scancode] = 1;
    for (int32_t f = 0; f < c.frames; f++) frame(f * 10);
    if (c.block) tarq_block_key(c.scancode);
    tarq_finish_key_pump(0);
    EXPECT_EQ(drain(), c.code ? std::vector<int32_t>{-1} : std::vector<int32_t>{});
  }
  // Keys past the count SDL reports read up, even if they were down.
  tarq_keys_reset();
  memset(sdl, 0, sizeof sdl);
  sdl[300] = 1;
  frame(0);
  EXPECT_EQ(tarq_key_down(300), 1);
  tarq_update_key_tables(sdl, 300, 0, 10);
  EXPECT_EQ(tarq_key_down(300), 0);
}

// Any entry that is not up, made by any writer of the table and wherever it
// sits in the table, is seen; once all are up again none is.
TEST_F(Keys, AnyKeyEntrySeesEveryWriter) {
  const struct {
    const char* name;
    void (*write)(uint8_t* sdl);
  } writers[] = {
      {"the pump, first key", [](uint8_t* sdl) { sdl[0] = 1; }},
      {"the pump, last key", [](uint8_t* sdl) { sdl[TARQ_NUM_KEYS - 1] = 1; }},
      {"set", [](uint8_t*) { tarq_set_key(200, 3); }},
      {"hold", [](uint8_t*) { tarq_hold_key(TARQ_NUM_KEYS - 1); }},
      {"mark", [](uint8_t*) { tarq_mark_key_down(SDL_SCANCODE_CAPSLOCK); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    tarq_keys_reset();
    memset(sdl, 0, sizeof sdl);
    frame(0);
    EXPECT_FALSE(tarq_any_key_entry());
    w.write(sdl);
    frame(10);  // the table-only writers' entries are put back to the pump's
    w.write(sdl);
    EXPECT_TRUE(tarq_any_key_entry());
    tarq_release_keys();
    EXPECT_FALSE(tarq_any_key_entry());
  }
}

TEST_F(Keys, TabRightAfterFocusAndTabWithAltGiveNoCode) {
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  tarq_handle_event(focus, 1000);
  EXPECT_EQ(tarq_system_is_active(), 1);
  tarq_handle_event(key(SDL_SCANCODE_TAB, SDLK_TAB), 1030);
  tarq_handle_event(key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT), 1100);
  EXPECT_TRUE(drain().empty());
  tarq_set_key(SDL_SCANCODE_LALT, 0);
  tarq_handle_event(key(SDL_SCANCODE_TAB, SDLK_TAB), 1200);
  EXPECT_EQ(drain(), (std::vector<int32_t>{9}));
}

TEST_F(Keys, ControlChordsAndDigits) {
  tarq_handle_event(key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), 0);
  tarq_handle_event(key(SDL_SCANCODE_A, 'a', KMOD_LCTRL), 100);
  tarq_handle_event(key(SDL_SCANCODE_B, 'b', KMOD_LCTRL), 120);  // 20 ms later: dropped
  tarq_handle_event(key(SDL_SCANCODE_C, 'c', KMOD_LCTRL), 200);
  tarq_handle_event(key(SDL_SCANCODE_7, '7', KMOD_LCTRL), 300);
  tarq_handle_event(key(SDL_SCANCODE_0, '0', KMOD_LCTRL), 400);
  EXPECT_EQ(drain(), (std::vector<int32_t>{'a', 'c', '7', '0'}));
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_A), 1);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_7), 1);  // a control-digit marks its own key
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_0), 1);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_D), 0);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_J), 0);

  // Right alt (alt-gr) takes the control keys away.
  tarq_handle_event(key(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), 500);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_LCTRL), 0);
}

TEST_F(Keys, QueueHolds32Codes) {
  for (int i = 0; i < 33; i++) tarq_handle_event(text(i == 32 ? "!" : "x"), i * 100);
  const std::vector<int32_t> codes = drain();
  EXPECT_EQ(codes.size(), 32u);
  EXPECT_EQ(codes.back(), 'x');
}

TEST_F(Keys, AltReturnAndF11ToggleOnceUntilReleased) {
  tarq_handle_event(key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), 0);
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 100);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0);
  tarq_handle_event(repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 200);  // held: the system repeats
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0);
  EXPECT_TRUE(drain().empty());                           // the same hold: no return typed
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_RETURN), 0);  // consumed

  sdl[SDL_SCANCODE_LALT] = 1;  // return released, alt still held
  tarq_handle_event(key_up(SDL_SCANCODE_RETURN, KMOD_LALT), 250);
  frame(300, KMOD_LALT);
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 400);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 1);

  sdl[SDL_SCANCODE_LALT] = 0;
  frame(500);
  tarq_handle_event(key(SDL_SCANCODE_F11, SDLK_F11), 600);
  tarq_handle_event(repeat(SDL_SCANCODE_F11, SDLK_F11), 700);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(Keys, EmulatedTextInputUsesAUsLayout) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  cconfig.emulate_textinput = 1;
  cconfig.foreground_sleep_ms = cconfig.background_sleep_ms = 0;
  const SDL_Event events[] = {key(SDL_SCANCODE_0, '0'),
                              key(SDL_SCANCODE_A, 'a', KMOD_LSHIFT),
                              key(SDL_SCANCODE_1, '1', KMOD_LSHIFT),
                              key(SDL_SCANCODE_SLASH, '/', KMOD_LSHIFT),
                              key(SDL_SCANCODE_F3, SDLK_F3),
                              text("q")};  // text events are not used now
  for (SDL_Event e : events) SDL_PushEvent(&e);
  tarq_handle_system_messages();
  EXPECT_EQ(drain(), (std::vector<int32_t>{'0', 'a', '!', '?'}));
  SDL_Quit();
  const struct {
    int sc, shift, c;
  } layout[] = {{SDL_SCANCODE_A, 1, 'a'},          {SDL_SCANCODE_SPACE, 0, ' '},
                {SDL_SCANCODE_1, 1, '!'},          {SDL_SCANCODE_2, 1, '@'},
                {SDL_SCANCODE_0, 1, ')'},          {SDL_SCANCODE_9, 0, '9'},
                {SDL_SCANCODE_APOSTROPHE, 1, '"'}, {SDL_SCANCODE_GRAVE, 1, '~'},
                {SDL_SCANCODE_SEMICOLON, 0, ';'},  {SDL_SCANCODE_F1, 0, 0}};
  for (const auto& l : layout) EXPECT_EQ(tarq_us_layout_char(l.sc, l.shift), l.c) << l.sc;
}

TEST_F(Keys, WheelDropCloseAndQuickClick) {
  tarq_state = tarq_engine_state{};
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = 1;
  e.wheel.y = -2;
  tarq_handle_event(e, 0);
  tarq_handle_event(e, 0);
  EXPECT_EQ(tarq_state.wheel_y, -4);
  EXPECT_EQ(tarq_state.last_wheel_x, 2);

  char path[] = "/tmp/some cart.kx.png";
  e = SDL_Event{};
  e.type = SDL_DROPFILE;
  e.drop.file = path;
  tarq_state.new_drop = 1;
  tarq_handle_event(e, 0);
  EXPECT_STREQ(tarq_state.dropped_file, path);
  EXPECT_EQ(tarq_state.new_drop, 0);
  std::string too_long(TARQ_PATH_MAX + 10, 'a');
  e.drop.file = too_long.data();
  tarq_handle_event(e, 0);
  EXPECT_STREQ(tarq_state.dropped_file, path);  // refused, not cut short

  tarq_mouse_begin_pump();
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = 3;
  tarq_handle_event(e, 40);
  e.type = SDL_MOUSEBUTTONUP;
  tarq_handle_event(e, 50);
  EXPECT_EQ(tarq_state.quick_click_button, 3);
  EXPECT_EQ(tarq_state.quick_click_time, 50);

  tarq_request_quit(0);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  tarq_handle_event(e, 60);
  EXPECT_EQ(tarq_quit_requested(), TARQ_QUIT_AFTER_FRAME);
  tarq_request_quit(0);
}

// The quit keys and the system's quit event ask the main loop to end at once;
// the process goes on (the loop shuts the engine down), and ctrl-q types
// nothing. A plain q or F4 without alt is only a key.
TEST_F(Keys, QuitKeysAndTheQuitEventAskTheLoopToEndAtOnce) {
  SDL_Event quit_event{};
  quit_event.type = SDL_QUIT;
  struct quit_case {
    const char* name;
    std::vector<SDL_Event> events;
    int32_t quit;
    bool typed;  // a code reaches the queue
  };
  const quit_case cases[] = {
      {"ctrl-q",
       {key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), key(SDL_SCANCODE_Q, 'q', KMOD_LCTRL)},
       TARQ_QUIT_AT_ONCE,
       false},
      {"alt-F4", {key(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)}, TARQ_QUIT_AT_ONCE, false},
      {"the system's quit", {quit_event}, TARQ_QUIT_AT_ONCE, false},
      {"q", {key(SDL_SCANCODE_Q, 'q'), text("q")}, 0, true},
      {"F4", {key(SDL_SCANCODE_F4, SDLK_F4)}, 0, false},
  };
  for (const quit_case& c : cases) {
    SCOPED_TRACE(c.name);
    tarq_keys_init();
    tarq_events_reset();
    tarq_request_quit(0);
    for (const SDL_Event& e : c.events) tarq_handle_event(e, 100);
    EXPECT_EQ(tarq_quit_requested(), c.quit);
    EXPECT_EQ(!drain().empty(), c.typed);
  }
  tarq_request_quit(0);
}

// Waiting for a typed code ends with none when a quit is asked for, instead
// of pumping for ever.
TEST_F(Keys, ReadkeyGivesUpWhenTheLoopIsToEnd) {
  tarq_request_quit(TARQ_QUIT_AFTER_FRAME);
  EXPECT_EQ(tarq_readkey(), 0);
  tarq_push_key_code('z');
  EXPECT_EQ(tarq_readkey(), 'z');  // a code already typed is still given
  tarq_request_quit(0);
}

// The calls through which code outside the key module moves the tables and
// the queue read back through the readers, as the pump's own steps do.
TEST_F(Keys, WritersOfTheTablesReadBackAsThePumpWould) {
  struct step {
    const char* name;
    void (*act)();
    int32_t state, down, blocked, queued;  // of scancode A afterwards; codes queued
  };
  constexpr int32_t A = SDL_SCANCODE_A;
  const step steps[] = {
      {"set pressed", [] { tarq_set_key(A, 3); }, 3, 1, 0, 0},
      {"set down, up the frame before", [] { tarq_set_key(A, 1); }, 3, 1, 0, 0},
      {"held since the frame before", [] { tarq_hold_key(A); }, 1, 1, 0, 0},
      {"marking a held key keeps it held", [] { tarq_mark_key_down(A); }, 1, 1, 0, 0},
      {"blocked: reads up, still down", [] { tarq_block_key(A); }, 0, 1, 1, 0},
      {"a down key stays blocked", [] { tarq_unblock_released_keys(); }, 0, 1, 1, 0},
      {"released", [] { tarq_release_keys(); }, 0, 0, 1, 0},
      {"a released key is unblocked", [] { tarq_unblock_released_keys(); }, 0, 0, 0, 0},
      {"marked down again", [] { tarq_mark_key_down(A); }, 1, 1, 0, 0},
      {"two codes queued", [] { tarq_push_key_code('x'), tarq_push_key_code('y'); }, 1, 1, 0, 1},
      {"queue emptied, keys kept", [] { tarq_clear_key_queue(); }, 1, 1, 0, 0},
      {"outside the table: ignored", [] { tarq_set_key(-1, 3), tarq_set_key(TARQ_NUM_KEYS, 3); }, 1, 1, 0, 0},
      {"init clears tables and queue", [] { tarq_push_key_code('z'), tarq_keys_init(); }, 0, 0, 0, 0},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(tarq_get_key_state(A), s.state);
    EXPECT_EQ(tarq_key_down(A), s.down);
    EXPECT_EQ(tarq_key_blocked(A), s.blocked);
    EXPECT_EQ(tarq_keypressed(), s.queued);
  }
  EXPECT_EQ(tarq_key_blocked(-1), 0);
  EXPECT_EQ(tarq_key_blocked(TARQ_NUM_KEYS), 0);
}

// The resets put the repeat clock and the pump's clocks back to where they
// are at program start, whatever an earlier run left.
TEST_F(Keys, ResetsForgetTheClocks) {
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  tarq_handle_event(focus, 5000);
  sdl[SDL_SCANCODE_A] = 1;
  frame(5000);  // the next repeat is due at 5500
  tarq_events_reset();
  tarq_keys_reset();
  EXPECT_EQ(tarq_system_is_active(), 0);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_A), 0);
  tarq_hold_key(SDL_SCANCODE_A);
  frame(10);  // the clock at 0: a repeat is due, the held key reads pressed
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_A), 3);
  tarq_handle_event(key(SDL_SCANCODE_TAB, SDLK_TAB), 4990);  // no activation just before
  EXPECT_EQ(drain(), (std::vector<int32_t>{9}));
}

// A key pressed while control is held belongs to its chord: it reads up
// (no button sees it) until released, the hotkeys learn of it through
// tarq_key_chord in the frame of the press, and its code keeps the control
// however late it is read.
TEST_F(Keys, ChordKeysReadUpAndTheirCodesKeepTheModifier) {
  frame(0);
  tarq_handle_event(key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), 50);
  tarq_handle_event(key(SDL_SCANCODE_M, 'm', KMOD_LCTRL), 50);
  tarq_settle_chords(0, 50);
  EXPECT_EQ(tarq_key_down(SDL_SCANCODE_M), 1);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_M), 0);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_M), TARQ_MOD_CTRL);
  // The next frames: both keys up; the code still carries its control.
  frame(70);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_M), 0);
  EXPECT_EQ(drain_chords(), (std::vector<std::pair<int32_t, int32_t>>{{'m', TARQ_MOD_CTRL}}));
  // Held in the chord, the key repeats as a chord and still reads up.
  sdl[SDL_SCANCODE_LCTRL] = sdl[SDL_SCANCODE_MINUS] = 1;
  frame(100, KMOD_LCTRL);
  tarq_handle_event(key(SDL_SCANCODE_MINUS, '-', KMOD_LCTRL), 100);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_MINUS), 0);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_MINUS), TARQ_MOD_CTRL);
  frame(110, KMOD_LCTRL);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_MINUS), 0);
  frame(610, KMOD_LCTRL);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_MINUS), TARQ_MOD_CTRL) << "the chord repeats with held keys";
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_MINUS), 0);
  // Released, the key is free again: pressed alone it reads pressed.
  sdl[SDL_SCANCODE_LCTRL] = sdl[SDL_SCANCODE_MINUS] = 0;
  frame(700);
  sdl[SDL_SCANCODE_MINUS] = 1;
  frame(710);
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_MINUS), 3);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_MINUS), 0);
  // Shift alone makes no chord, and neither does right alt (alt-gr).
  tarq_keys_reset();
  tarq_handle_event(key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), 800);
  tarq_handle_event(key(SDL_SCANCODE_S, 's', KMOD_LSHIFT), 800);
  sdl[SDL_SCANCODE_LSHIFT] = sdl[SDL_SCANCODE_S] = 1;
  frame(800 + TARQ_CHORD_WAIT_MS, KMOD_LSHIFT);
  tarq_take_keys();
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_S), 3);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_S), 0);
  sdl[SDL_SCANCODE_LSHIFT] = sdl[SDL_SCANCODE_S] = 0;
  tarq_handle_event(key(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT | KMOD_LCTRL), 900);
  tarq_handle_event(key(SDL_SCANCODE_Q, 'q', KMOD_RALT | KMOD_LCTRL), 900);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_Q), 0);
  EXPECT_EQ(tarq_quit_requested(), 0);
}

// The keys of a chord that arrive within one frame make the same chord in
// any order: a letter before its control, return before its alt.
TEST_F(Keys, AChordWithinOneFrameActsTheSameInAnyOrder) {
  struct order_case {
    const char* what;
    std::vector<SDL_Event> events;
    SDL_Scancode letter;
    int32_t chord;
    std::vector<std::pair<int32_t, int32_t>> codes;
    int32_t screen_mode;  // after the frame (1: fullscreen, as it starts)
  };
  const order_case cases[] = {
      {"control, then m",
       {key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), key(SDL_SCANCODE_M, 'm', KMOD_LCTRL)},
       SDL_SCANCODE_M,
       TARQ_MOD_CTRL,
       {{'m', TARQ_MOD_CTRL}},
       1},
      {"m, then control",
       {key(SDL_SCANCODE_M, 'm'), text("m"), key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL)},
       SDL_SCANCODE_M,
       TARQ_MOD_CTRL,
       {{'m', TARQ_MOD_CTRL}},
       1},
      {"return, then alt",
       {key(SDL_SCANCODE_RETURN, SDLK_RETURN), key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
       SDL_SCANCODE_RETURN,
       TARQ_MOD_ALT,
       {{13, TARQ_MOD_ALT}},
       0},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    memset(sdl, 0, sizeof sdl);
    frame(0);
    frame(1000);
    const int32_t first = tarq_key_queue_length();
    for (const SDL_Event& e : c.events) tarq_handle_event(e, 1000);
    tarq_settle_chords(first, 1000);
    EXPECT_EQ(tarq_get_key_state(c.letter), 0) << "the key reached the buttons";
    EXPECT_EQ(tarq_key_chord(c.letter) & c.chord, c.chord);
    EXPECT_EQ(drain_chords(), c.codes);
    EXPECT_EQ(tarq_window.tarq_screen_mode, c.screen_mode);
    EXPECT_EQ(tarq_quit_requested(), 0);
  }
  // ctrl-q in either order ends the program.
  SetUp();
  frame(0);
  tarq_handle_event(text("q"), 0);
  tarq_handle_event(key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), 0);
  tarq_settle_chords(0, 0);
  EXPECT_EQ(tarq_quit_requested(), TARQ_QUIT_AT_ONCE);
  tarq_request_quit(0);
}

// A letter pressed without control awaits it until the application takes
// a frame's input at least the chord's wait after the press: a control that
// goes down before then, in a later pump too, makes the chord with it (the
// letter never reads pressed, its code carries the control, a q quits),
// while a take after the wait lets the letter through as a press of its
// own, a tap too.
TEST_F(Keys, ALetterPressedAloneAwaitsItsControlUntilAFrameTakesIt) {
  constexpr int32_t W = TARQ_CHORD_WAIT_MS;
  enum act { LETTER, LETTER_UP, CTRL, TAKE };
  struct step {
    int32_t t;
    act what;
  };
  struct await_case {
    const char* what;
    SDL_Scancode letter;
    SDL_Keycode sym;
    std::vector<step> steps;             // each in a pump of its own, at its time
    std::vector<int32_t> read_at_takes;  // the letter's state right after each take
    std::vector<std::pair<int32_t, int32_t>> codes;
    int32_t quit;
  };
  const await_case cases[] = {
      {"ctrl 8 ms after m",
       SDL_SCANCODE_M,
       'm',
       {{1000, LETTER}, {1008, CTRL}, {1000 + W, TAKE}},
       {0},
       {{'m', TARQ_MOD_CTRL}},
       0},
      {"ctrl after a take too soon after m",
       SDL_SCANCODE_M,
       'm',
       {{1000, LETTER}, {1000 + W / 2, TAKE}, {1000 + W - 1, CTRL}, {1000 + 2 * W, TAKE}},
       {0, 0},
       {{'m', TARQ_MOD_CTRL}},
       0},
      {"ctrl after the take that let m through",
       SDL_SCANCODE_M,
       'm',
       {{1000, LETTER}, {1000 + W, TAKE}, {1001 + W, CTRL}},
       {3},
       {{'m', 0}},
       0},
      {"m tapped before the take",
       SDL_SCANCODE_M,
       'm',
       {{1000, LETTER}, {1005, LETTER_UP}, {1000 + W, TAKE}},
       {3},
       {{'m', 0}},
       0},
      {"m tapped, then ctrl",
       SDL_SCANCODE_M,
       'm',
       {{1000, LETTER}, {1005, LETTER_UP}, {1010, CTRL}, {1000 + W, TAKE}},
       {0},
       {{'m', TARQ_MOD_CTRL}},
       0},
      {"ctrl 8 ms after q",
       SDL_SCANCODE_Q,
       'q',
       {{1000, LETTER}, {1008, CTRL}},
       {},
       {{'q', TARQ_MOD_CTRL}},
       TARQ_QUIT_AT_ONCE},
  };
  for (const await_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    memset(sdl, 0, sizeof sdl);
    frame(0);
    uint32_t mods = 0;
    bool chord_seen = false;
    std::vector<int32_t> read;
    for (const step& s : c.steps) {
      if (s.what == LETTER) sdl[c.letter] = 1;
      if (s.what == LETTER_UP) sdl[c.letter] = 0;
      if (s.what == CTRL) sdl[SDL_SCANCODE_LCTRL] = 1, mods = KMOD_LCTRL;
      frame(s.t, mods);
      const int32_t first = tarq_key_queue_length();
      if (s.what == LETTER) {
        tarq_handle_event(key(c.letter, c.sym, static_cast<uint16_t>(mods)), s.t);
        tarq_handle_event(text(c.sym == 'm' ? "m" : "q"), s.t);
      }
      if (s.what == LETTER_UP) tarq_handle_event(key_up(c.letter), s.t);
      if (s.what == CTRL) tarq_handle_event(key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), s.t);
      tarq_settle_chords(first, s.t);
      chord_seen = chord_seen || (tarq_key_chord(c.letter) & TARQ_MOD_CTRL) != 0;
      if (s.what == TAKE) {
        tarq_take_keys();
        read.push_back(tarq_get_key_state(c.letter));
      } else if (s.what == LETTER) {
        EXPECT_EQ(tarq_get_key_state(c.letter), 0) << "pressed before its frame took it";
      }
    }
    EXPECT_EQ(read, c.read_at_takes);
    const bool chord = c.codes[0].second != 0;
    EXPECT_EQ(chord_seen, chord) << "the hotkeys saw the chord";
    EXPECT_EQ(tarq_quit_requested(), c.quit);
    // A frame well after: every code can be read.
    frame(c.steps.back().t + 2 * W, mods);
    tarq_take_keys();
    EXPECT_EQ(tarq_taken_codes(), tarq_key_queue_length());
    EXPECT_EQ(drain_chords(), c.codes);
    tarq_request_quit(0);
  }
}

// A pump can be held up between its start and reading its events (a busy
// machine): a letter and its code read late in their pump count from their
// reading, so that the control read a little after still makes the chord.
TEST_F(Keys, ALetterReadLateInItsPumpCountsFromItsReading) {
  constexpr int32_t W = TARQ_CHORD_WAIT_MS;
  frame(0);
  sdl[SDL_SCANCODE_M] = 1;
  frame(1000);
  const int32_t first = tarq_key_queue_length();
  tarq_handle_event(key(SDL_SCANCODE_M, 'm'), 1000 + W / 2);
  tarq_handle_event(text("m"), 1000 + W / 2);
  tarq_settle_chords(first, 1000);
  frame(1000 + W);  // the pump's start is the wait past, the reading not
  tarq_take_keys();
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_M), 0);
  EXPECT_EQ(tarq_taken_codes(), 0);
  sdl[SDL_SCANCODE_LCTRL] = 1;
  frame(1000 + W + 2, KMOD_LCTRL);
  tarq_handle_event(key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), 1000 + W + 2);
  tarq_settle_chords(tarq_key_queue_length(), 1000 + W + 2);
  EXPECT_NE(tarq_key_chord(SDL_SCANCODE_M) & TARQ_MOD_CTRL, 0);
  frame(1000 + 3 * W, KMOD_LCTRL);
  tarq_take_keys();
  const std::vector<std::pair<int32_t, int32_t>> codes = {{'m', TARQ_MOD_CTRL}};
  EXPECT_EQ(drain_chords(), codes);
}

// A code waits for the frame that takes it: typed alone, until the chord's
// wait has passed since it was typed; with control, at once. A code never
// passes one typed before it, and the queue's own readers take any code.
TEST_F(Keys, CodesWaitForTheTakeInTheOrderTheyWereTyped) {
  constexpr int32_t W = TARQ_CHORD_WAIT_MS;
  frame(1000);
  tarq_push_key_code('a');
  frame(1005, KMOD_LCTRL);
  tarq_push_key_code('b');  // with control
  tarq_take_keys();
  EXPECT_EQ(tarq_taken_codes(), 0) << "a was typed 5 ms ago; b comes after it";
  frame(1000 + W, KMOD_LCTRL);
  tarq_take_keys();
  EXPECT_EQ(tarq_taken_codes(), 2);
  tarq_push_key_code('c');
  EXPECT_EQ(tarq_taken_codes(), 2) << "a code typed since waits for the next take";
  EXPECT_EQ(tarq_readkey(), 'a');
  EXPECT_EQ(tarq_taken_codes(), 1);
  EXPECT_EQ(tarq_readkey(), 'b');
  EXPECT_EQ(tarq_readkey(), 'c') << "read without a take";
  EXPECT_EQ(tarq_taken_codes(), 0);
  tarq_push_key_code('d');
  frame(1000 + 3 * W);
  tarq_take_keys();
  EXPECT_EQ(tarq_taken_codes(), 1);
  tarq_clear_key_queue();
  EXPECT_EQ(tarq_taken_codes(), 0);
}

// Alt-return makes the window anew. The system then reports the keys
// released (queued as the old window goes) and forgets them: return, still
// held, comes back as a fresh press when the system repeats it, and as
// repeats after that. That is the same hold, which neither toggles again
// nor reaches the pause button; a release of its own ends it.
TEST_F(Keys, ReturnHeldThroughItsFullscreenToggleStaysTheSameHold) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // The release the old window's end queues, before the toggle happens.
  SDL_Event released = key_up(SDL_SCANCODE_RETURN, KMOD_LALT);
  ASSERT_EQ(SDL_PushEvent(&released), 1);
  tarq_handle_event(key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), 0);
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 0);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0);
  // The next frames read the queue: the release, then return again.
  sdl[SDL_SCANCODE_LALT] = 1;
  frame(100, KMOD_LALT);
  SDL_Event e;
  while (SDL_PollEvent(&e)) tarq_handle_event(e, 100);
  tarq_settle_chords(0, 100);
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 650);
  sdl[SDL_SCANCODE_RETURN] = 1;
  frame(690, KMOD_LALT);
  tarq_handle_event(repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 690);
  tarq_settle_chords(0, 690);
  frame(1200, KMOD_LALT);
  tarq_handle_event(repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 1200);
  tarq_settle_chords(0, 1200);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0) << "toggled again";
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_RETURN), 0) << "return reached the buttons";
  EXPECT_TRUE(drain().empty());
  // Let go, then pressed with alt again: a toggle of its own.
  tarq_handle_event(key_up(SDL_SCANCODE_RETURN, KMOD_LALT), 1300);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 0);
  sdl[SDL_SCANCODE_RETURN] = 0;
  frame(1350, KMOD_LALT);
  tarq_handle_event(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), 1400);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 1);
  SDL_Quit();
}

// After a toggle the system says nothing when its key is let go (it already
// reported it released as the old window went), so a fresh press of it soon
// after is either the system's repeat of the key still held or a press of
// its own: what follows tells. The system's repeat follows a held key within
// a fraction of a second, and a press of its own is let go or goes on
// without a repeat. A press a second after the last report is a press of
// its own at once.
TEST_F(Keys, AFreshPressOfTheToggleKeySoonAfterItsToggleIsToldByWhatFollows) {
  struct after_case {
    const char* what;
    SDL_Scancode sc;
    SDL_Keycode sym;
    uint16_t mod;
    std::vector<std::pair<int32_t, SDL_Event>> events;  // after the fresh press at 600
    int32_t screen_mode;                                // at 2000 (1: fullscreen, as it starts)
  };
  const after_case cases[] = {
      {"F11 repeated", SDL_SCANCODE_F11, SDLK_F11, 0, {{640, repeat(SDL_SCANCODE_F11, SDLK_F11)}}, 0},
      {"F11 let go", SDL_SCANCODE_F11, SDLK_F11, 0, {{660, key_up(SDL_SCANCODE_F11)}}, 1},
      {"F11 held without a repeat", SDL_SCANCODE_F11, SDLK_F11, 0, {}, 1},
      {"alt-return repeated",
       SDL_SCANCODE_RETURN,
       SDLK_RETURN,
       KMOD_LALT,
       {{640, repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}},
       0},
      {"alt-return let go", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, {{660, key_up(SDL_SCANCODE_RETURN)}}, 1},
      {"return let go without alt", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {{660, key_up(SDL_SCANCODE_RETURN)}}, 0},
  };
  for (const after_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    memset(sdl, 0, sizeof sdl);
    if (c.mod) tarq_handle_event(key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), 0);
    tarq_handle_event(key(c.sc, c.sym, KMOD_LALT), 0);  // the toggle
    ASSERT_EQ(tarq_window.tarq_screen_mode, 0);
    frame(100, c.mod);  // the key up in the key state, let go or not
    tarq_handle_event(key(c.sc, c.sym, c.mod), 600);
    for (auto [t, e] : c.events) {
      frame(t, c.mod);
      tarq_handle_event(e, t);
      tarq_settle_chords(0, t);
    }
    for (int32_t t = 700; t <= 2000; t += 100) {
      frame(t, c.mod);
      tarq_settle_chords(0, t);
    }
    EXPECT_EQ(tarq_window.tarq_screen_mode, c.screen_mode);
    EXPECT_TRUE(drain().empty()) << "return reached the queue";
  }
  // Over a second after the last report the key is free: its press toggles
  // at once.
  SetUp();
  tarq_handle_event(key(SDL_SCANCODE_F11, SDLK_F11), 0);
  frame(100);
  tarq_handle_event(key(SDL_SCANCODE_F11, SDLK_F11), 1100);
  EXPECT_EQ(tarq_window.tarq_screen_mode, 1);
}

// The system's key state can show a press a pump before the queue gives its
// event, together with the release of the control pressed just before it
// (ctrl down, m down, ctrl up, then the pump; m's event next pump). Such a
// press counts from its event: it reads up until then, so no button sees m
// without its control, and the event's pump makes the chord.
TEST_F(Keys, APressTheKeyStateShowsBeforeItsEventCountsFromTheEvent) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  cconfig.foreground_sleep_ms = cconfig.background_sleep_ms = 0;
  uint8_t* state = const_cast<uint8_t*>(SDL_GetKeyboardState(nullptr));
  tarq_handle_system_messages();
  state[SDL_SCANCODE_M] = 1;  // m held, control already let go
  tarq_handle_system_messages();
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_M), 0) << "m counted before its event";
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_M), 0);
  SDL_Event events[] = {key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), key(SDL_SCANCODE_M, 'm', KMOD_LCTRL),
                        key_up(SDL_SCANCODE_LCTRL), key_up(SDL_SCANCODE_M)};
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
  tarq_handle_system_messages();
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_M), 0);
  EXPECT_EQ(tarq_key_chord(SDL_SCANCODE_M), TARQ_MOD_CTRL);
  for (auto [code, mods] : drain_chords()) EXPECT_EQ(mods, TARQ_MOD_CTRL) << code;
  // A key with its event in the same pump is pressed in that pump's frame
  // (an arrow: a letter would await its control).
  state[SDL_SCANCODE_M] = 0;
  tarq_handle_system_messages();
  state[SDL_SCANCODE_LEFT] = 1;
  SDL_Event left = key(SDL_SCANCODE_LEFT, SDLK_LEFT);
  ASSERT_EQ(SDL_PushEvent(&left), 1);
  tarq_handle_system_messages();
  EXPECT_EQ(tarq_get_key_state(SDL_SCANCODE_LEFT), 3);
  state[SDL_SCANCODE_LEFT] = 0;
  SDL_Quit();
}
