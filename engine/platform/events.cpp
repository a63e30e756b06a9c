// The event pump: sleep, key tables, then every pending platform event, with
// the engine's own hotkeys (fullscreen toggle and quick quit); whether the
// application is in the foreground.
#include <SDL.h>

#include <cstring>

#include "engine/config.h"
#include "engine/log_format.h"
#include "engine/platform/events.h"
#include "engine/platform/host.h"
#include "engine/platform/joystick.h"
#include "engine/platform/video.h"
#include "engine/platform/window.h"
#include "engine/tarq.h"

namespace {

constexpr int32_t CHORD_MS = 40;
// How long a fullscreen toggle's key counts as held without being reported:
// longer than the system's delay before it repeats a held key.
constexpr int32_t TOGGLE_HOLD_MS = 1000;
// How soon the system's repeat of a held key follows its first report (a
// few times its interval between repeats).
constexpr int32_t REPEAT_FOLLOWS_MS = 250;
constexpr int TEXT_PER_PUMP = 64;

// The pump's record: only this file changes it.
struct tarq_event_pump {
  int32_t tarq_system_active;    // 1 while the window is shown and focused
  int32_t tarq_touch_active;     // a finger is down
  int32_t last_ctrl_keypress_t;  // the last code that reached the hotkey step
  int32_t last_inactive_time;    // the window's last activation
  int32_t codes_this_pump;
  int32_t hold_key;                  // the key of a fullscreen toggle, held through it (0 none)
  int32_t hold_seen_t;               // when that key was last reported
  int32_t reset_ups;                 // releases of it queued as the old window went
  int32_t toggle_asked;              // 1: a fresh report of it would toggle, if not the system's repeat
  int32_t toggle_asked_t;            // when that report came
  uint8_t key_event[TARQ_NUM_KEYS];  // 1: the key's down event came in this pump
  char typed[TEXT_PER_PUMP];         // characters of emulated text input, queued at the pump's end
  int typed_count;
};

tarq_event_pump pump;

}  // namespace

int32_t tarq_system_is_active() { return pump.tarq_system_active; }
void tarq_set_system_active(int32_t flag) { pump.tarq_system_active = flag; }
void tarq_events_reset() { pump = tarq_event_pump{}; }

static bool held(int a, int b) { return tarq_key_down(a) || tarq_key_down(b); }
static bool ctrl_held() { return held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL); }
static bool alt_held() { return held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT); }
static bool shift_held() { return held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT); }

static bool elapsed_below(int32_t now, int32_t since, int32_t ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since)) < ms;
}

// A key marked down by an event of this pump (the key state is not
// needed to see it).
static void mark_down(int sc) {
  tarq_mark_key_down(sc);
  if (sc >= 0 && sc < TARQ_NUM_KEYS) pump.key_event[sc] = 1;
}

// The program ends through the main loop, which shuts the engine down.
static void quit_at_once() { tarq_request_quit(TARQ_QUIT_AT_ONCE); }

// A fullscreen toggle by a hotkey makes the window anew: the system reports
// every key released (events queued as the old window goes) and forgets
// them, so that a key still held comes back as a fresh press when the
// system repeats it, and a key let go meanwhile is never reported released.
// The hotkey's key is held through that until a release of its own, or
// until it has not been reported for a while: a press of it in the meantime
// is the same hold (no return reaching the pause button). Such a press that
// would toggle is one only when it proves to be a press of its own: when it
// is let go, or when the system's repeat does not follow it soon.
static void toggle_fullscreen_for(int32_t sc, int32_t now) {
  const int32_t before = tarq_get_time();
  tarq_toggle_fullscreen();
  tarq_block_key(sc);
  pump.hold_key = sc;
  // Counted from the new window on: making it can take a while.
  pump.hold_seen_t = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(tarq_get_time()) -
                                          static_cast<uint32_t>(before));
  pump.reset_ups = 0;
  pump.toggle_asked = 0;
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event queued[TARQ_KEY_QUEUE];
  const int n = SDL_PeepEvents(queued, TARQ_KEY_QUEUE, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
  for (int i = 0; i < n; i++) pump.reset_ups += queued[i].key.keysym.scancode == sc;
}

// Whether a key down event is the held toggle key reported again: the
// system's repeat (a fresh press the first time after the new window came),
// or a press of its own that would toggle (left to the later reports).
static bool held_through_toggle(const SDL_KeyboardEvent& k, int32_t now) {
  const int32_t sc = k.keysym.scancode;
  if (pump.hold_key == 0 || sc != pump.hold_key) return false;
  if (!elapsed_below(now, pump.hold_seen_t, TOGGLE_HOLD_MS)) {
    pump.hold_key = 0;
    return false;
  }
  pump.hold_seen_t = now;
  if (k.repeat) {
    pump.toggle_asked = 0;  // held all along
  } else if (!pump.toggle_asked && (sc == SDL_SCANCODE_F11 || (k.keysym.mod & KMOD_ALT))) {
    pump.toggle_asked = 1;
    pump.toggle_asked_t = now;
  }
  return true;
}

static void key_up(const SDL_KeyboardEvent& k, int32_t now) {
  if (pump.hold_key == 0 || k.keysym.scancode != pump.hold_key) return;
  if (pump.reset_ups > 0) {
    pump.reset_ups--;  // the old window's release
    return;
  }
  const bool asked = pump.toggle_asked;
  pump.hold_key = 0;
  pump.toggle_asked = 0;
  // Pressed and let go with no repeat between: a toggle of its own.
  if (asked) {
    toggle_fullscreen_for(k.keysym.scancode, now);
    pump.hold_key = 0;
  }
}

// A press of the held toggle key that would toggle, and that the system's
// repeat has not followed for a while: pressed again, and held.
static void settle_asked_toggle(int32_t now) {
  if (!pump.toggle_asked || pump.hold_key == 0 || elapsed_below(now, pump.toggle_asked_t, REPEAT_FOLLOWS_MS)) return;
  toggle_fullscreen_for(pump.hold_key, now);
}

// The hotkeys and the queue for one code (0: a key event that gave none).
static void hotkey_step(int32_t sc, int32_t code, int32_t now) {
  if (code != 0) {
    if (ctrl_held() && !alt_held() && !shift_held() && elapsed_below(now, pump.last_ctrl_keypress_t, CHORD_MS)) return;
    pump.last_ctrl_keypress_t = now;
  }
  if (sc == SDL_SCANCODE_F11 && !tarq_key_blocked(SDL_SCANCODE_F11)) {
    toggle_fullscreen_for(SDL_SCANCODE_F11, now);
    return;
  }
  if (code == 13 && alt_held() && !tarq_key_blocked(SDL_SCANCODE_RETURN)) {
    toggle_fullscreen_for(SDL_SCANCODE_RETURN, now);
    return;
  }
  if ((sc == SDL_SCANCODE_F4 && alt_held()) || (code == 'q' && ctrl_held())) {
    quit_at_once();
    return;
  }
  if (code != 0 && tarq_push_key_code(code)) pump.codes_this_pump++;
}

// Keys whose chord with alt alone is a hotkey of the engine's.
static bool alt_hotkey(int32_t sc) {
  return sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER || sc == SDL_SCANCODE_F4;
}

// Keys that make a chord with control: the letters and digits (ctrl-letter
// codes, the hotkeys) and minus and equals (the volume). Arrows and the
// other keys stay free, so that a control bound to a button can be held
// while they play.
static bool control_chord_key(int32_t sc) {
  return (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_0) || sc == SDL_SCANCODE_MINUS || sc == SDL_SCANCODE_EQUALS;
}

// Control (or the system key) held for a chord: right alt (which types
// characters on many layouts, with control on some) takes control away.
static bool control_for_chord(int32_t mods) {
  return (mods & TARQ_MOD_CTRL) && (held(TARQ_KEY_LEFT_GUI, TARQ_KEY_RIGHT_GUI) || !tarq_key_down(SDL_SCANCODE_RALT));
}

// The chord a key pressed now belongs to: control with its chord keys, alt
// with its hotkeys; 0 for none.
static int32_t chord_of(int32_t sc) {
  const int32_t mods = tarq_held_mods();
  if (control_chord_key(sc) && control_for_chord(mods)) return mods | TARQ_MOD_CTRL;
  if ((mods & TARQ_MOD_ALT) && alt_hotkey(sc)) return mods & ~TARQ_MOD_CTRL;
  return 0;
}

static void key_down(const SDL_KeyboardEvent& k, int32_t now) {
  const int32_t sc = k.keysym.scancode;
  const int32_t sym = k.keysym.sym;
  mark_down(sc);
  if (held_through_toggle(k, now)) {
    tarq_block_key(sc);
    return;
  }
  if (k.keysym.mod & KMOD_CTRL) mark_down(k.keysym.mod & KMOD_LCTRL ? SDL_SCANCODE_LCTRL : SDL_SCANCODE_RCTRL);
  if (k.keysym.mod & KMOD_ALT) mark_down(k.keysym.mod & KMOD_LALT ? SDL_SCANCODE_LALT : SDL_SCANCODE_RALT);
  if (k.keysym.mod & KMOD_SHIFT) mark_down(k.keysym.mod & KMOD_LSHIFT ? SDL_SCANCODE_LSHIFT : SDL_SCANCODE_RSHIFT);
  if (k.keysym.mod & KMOD_GUI) mark_down(k.keysym.mod & KMOD_LGUI ? TARQ_KEY_LEFT_GUI : TARQ_KEY_RIGHT_GUI);
  // A key already held in its chord is the same press: the key state can
  // show a press a pump before its event arrives, and the system repeats a
  // held key; the chord repeats on the key tables' own clock.
  if (!tarq_key_chorded(sc)) tarq_mark_chord(sc, chord_of(sc));
  // Pressed alone, a chord key waits for the frame that takes it: a control
  // a moment behind it still makes the chord.
  if (!k.repeat && control_chord_key(sc) && !tarq_key_chorded(sc)) tarq_await_chord(sc, now);

  int32_t code = 0;
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) code = 13;
  else if (sym == SDLK_BACKSPACE) code = 8;
  else if (sym == SDLK_ESCAPE) code = 27;
  else if (sym == SDLK_TAB) code = alt_held() || elapsed_below(now, pump.last_inactive_time, CHORD_MS) ? 0 : 9;
  else if (sym == SDLK_RIGHT) mark_down(SDL_SCANCODE_RIGHT);
  else if (sym == SDLK_LEFT) mark_down(SDL_SCANCODE_LEFT);
  else if (sym == SDLK_DOWN) mark_down(SDL_SCANCODE_DOWN);
  else if (sym == SDLK_UP) mark_down(SDL_SCANCODE_UP);

  if (ctrl_held() && !alt_held() && !shift_held()) {
    // The key of the letter or digit (on another layout, not the one
    // pressed) is held in the same chord.
    int32_t key = 0;
    if (sym >= 'a' && sym <= 'z') key = SDL_SCANCODE_A + (sym - 'a');
    else if (sym >= '0' && sym <= '9') key = sym == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (sym - '1');
    if (key != 0) {
      mark_down(key);
      if (!tarq_key_chorded(key)) tarq_mark_chord(key, chord_of(key));
      code = sym;
    }
  }
  if (tarq_key_down(SDL_SCANCODE_RALT)) {
    tarq_set_key(SDL_SCANCODE_LCTRL, 0);
    tarq_set_key(SDL_SCANCODE_RCTRL, 0);
  }

  if (cconfig.emulate_textinput && code == 0) {
    const int32_t c = tarq_us_layout_char(sc, shift_held());
    if (c && pump.typed_count < TEXT_PER_PUMP) pump.typed[pump.typed_count++] = static_cast<char>(c);
  }
  hotkey_step(sc, code, now);
}

static bool from_display_window(uint32_t id) {
  return tarq_window.sdl_window_display && id == SDL_GetWindowID(tarq_window.sdl_window_display);
}

static void window_event(const SDL_WindowEvent& w, int32_t now) {
  // The player has one window of its own; every other event is the main window's.
  pump.tarq_touch_active = 0;
  switch (w.event) {
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST: pump.tarq_system_active = 0; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      pump.tarq_system_active = 1;
      pump.last_inactive_time = now;
      if (from_display_window(w.windowID) && tarq_window.sdl_window) SDL_RaiseWindow(tarq_window.sdl_window);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Only the present window's: a window just replaced may still report.
      if (tarq_window.sdl_window && w.windowID == SDL_GetWindowID(tarq_window.sdl_window))
        tarq_note_window_resized(w.data1, w.data2);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      tarq_request_quit(TARQ_QUIT_AFTER_FRAME);
      tarq_logf("window closed (%d)\n", static_cast<int>(w.event));
      break;
    default: break;
  }
}

// A path that does not fit is refused, never cut short.
static void drop_file(const char* path) {
  if (!path) return;
  if (strlen(path) >= sizeof(tarq_state.dropped_file)) {
    tarq_debug("** dropped file path too long\n");
    return;
  }
  snprintf(tarq_state.dropped_file, sizeof(tarq_state.dropped_file), "%s", path);
  if (tarq_window.sdl_window) SDL_RaiseWindow(tarq_window.sdl_window);
  tarq_state.new_drop = 0;
}

void tarq_handle_event(const SDL_Event& e, int32_t now) {
  tarq_key_event_read_at(now);
  switch (e.type) {
    case SDL_QUIT: quit_at_once(); break;
    case SDL_WINDOWEVENT: window_event(e.window, now); break;
    case SDL_KEYDOWN: key_down(e.key, now); break;
    case SDL_KEYUP: key_up(e.key, now); break;
    case SDL_TEXTINPUT:
      if (!cconfig.emulate_textinput && e.text.text[0] && !e.text.text[1])
        hotkey_step(-1, static_cast<unsigned char>(e.text.text[0]), now);
      break;
    case SDL_CONTROLLERDEVICEADDED: tarq_joystick_added(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: tarq_joystick_removed(e.cdevice.which); break;
    case SDL_FINGERDOWN: pump.tarq_touch_active = 1; break;
    case SDL_FINGERUP: pump.tarq_touch_active = 0; break;
    case SDL_DROPFILE: drop_file(e.drop.file); break;
    default: tarq_mouse_event(e, now); break;
  }
}

int32_t tarq_pump_sleep_ms() {
  const int32_t sleep_ms =
      (cconfig.framebuffer || tarq_is_app_active()) ? cconfig.foreground_sleep_ms : cconfig.background_sleep_ms;
  return sleep_ms < 0 ? 0 : sleep_ms > TARQ_PUMP_SLEEP_MAX_MS ? TARQ_PUMP_SLEEP_MAX_MS : sleep_ms;
}

void tarq_wait_for_event(int32_t ms) {
  if (ms <= 0) return;
  // A null event leaves whatever arrives in the queue for the next pump.
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_WaitEventTimeout(nullptr, ms);
  else SDL_Delay(static_cast<uint32_t>(ms));
}

int tarq_handle_system_messages() {
  SDL_Delay(static_cast<uint32_t>(tarq_pump_sleep_ms()));
  const bool video = SDL_WasInit(SDL_INIT_VIDEO);
  if (video) SDL_ShowCursor(0);
  const int32_t now = tarq_get_time();
  int numkeys = 0;
  const uint8_t* keys = SDL_GetKeyboardState(&numkeys);
  tarq_update_key_tables(keys, numkeys, SDL_GetModState(), now);

  pump.codes_this_pump = 0;
  pump.typed_count = 0;
  memset(pump.key_event, 0, sizeof pump.key_event);
  const int32_t first_code = tarq_key_queue_length();
  tarq_mouse_begin_pump();
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    // What comes after a quit is left unread, as the program ends. Each
    // event counts from when it was read, not from the pump's start: a busy
    // machine can stall the pump between the two, and a letter read late
    // but counted from the start would wait less than its time for its
    // control.
    while (tarq_quit_requested() != TARQ_QUIT_AT_ONCE && SDL_PollEvent(&e)) {
      tarq_handle_event(e, tarq_get_time());
      if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
    }
  }
  // The system's key state can show a press whose event the queue gives
  // only in the next pump, and with it the release of a control that was
  // pressed first: such a press counts from its event, where its chord is
  // known, not from the key state.
  for (int32_t k = 0; k < TARQ_KEY_LEFT_GUI; k++)
    if (!pump.key_event[k] && tarq_key_went_down(k)) tarq_defer_press(k);
  tarq_finish_key_pump(pump.codes_this_pump + pump.typed_count);
  for (int i = 0; i < pump.typed_count; i++) tarq_push_key_code(static_cast<unsigned char>(pump.typed[i]));
  if (tarq_quit_requested() != TARQ_QUIT_AT_ONCE) tarq_settle_chords(first_code, now);
  return 0;
}

void tarq_settle_chords(int32_t first_code, int32_t now) {
  settle_asked_toggle(now);
  const int32_t mods = tarq_held_mods();
  if (control_for_chord(mods)) {
    tarq_join_waiting_keys(mods | TARQ_MOD_CTRL);
    const int32_t untaken = tarq_taken_codes();
    tarq_add_queued_mods(untaken, TARQ_MOD_CTRL);
    // A letter typed just before its control is the same ctrl-q.
    for (int32_t i = untaken; i < tarq_key_queue_length(); i++)
      if (tarq_queued_code(i) == 'q') quit_at_once();
    return;
  }
  if (!(mods & TARQ_MOD_ALT)) return;
  // Return held with alt is no pause key, even in a frame whose key state
  // shows it before its event arrives. Pressed just before its alt (its
  // code is queued already), it is the same alt-return.
  bool typed = false;
  for (int32_t i = first_code; i < tarq_key_queue_length(); i++) typed = typed || tarq_queued_code(i) == 13;
  const int32_t returns[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
  for (int32_t sc : returns) {
    if (!tarq_key_went_down(sc) || tarq_key_chorded(sc)) continue;
    tarq_mark_chord(sc, mods);
    if (typed && !tarq_key_blocked(SDL_SCANCODE_RETURN)) {
      tarq_add_queued_mods(first_code, TARQ_MOD_ALT);
      toggle_fullscreen_for(SDL_SCANCODE_RETURN, now);
    }
  }
}

// Whether the application is in the foreground.
int tarq_is_app_active() {
  // Without a window system (framebuffer or headless) there is nothing to
  // lose focus to.
  if (cconfig.framebuffer || cconfig.headless) return 1;
  if (tarq_system_is_active()) return 1;
  if (tarq_window.sdl_window && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() == tarq_window.sdl_window)
    return 1;
  return 0;
}
