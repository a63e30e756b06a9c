// Key state tables with press, hold and auto-repeat, and the queue of typed codes.
#include <SDL.h>

#include <cctype>
#include <cstring>

#include "engine/platform/events.h"
#include "engine/tarq.h"

namespace {

// The key module's record: only this file changes it.
struct tarq_key_tables {
  uint8_t tarqkey[TARQ_NUM_KEYS];        // this frame: 0 up, 1 down, 3 pressed or repeated
  uint8_t last_tarqkey[TARQ_NUM_KEYS];   // the frame before
  uint8_t block_tarqkey[TARQ_NUM_KEYS];  // 1: reads up until released
  uint8_t chord[TARQ_NUM_KEYS];          // modifier bits of the chord a held key belongs to
  uint8_t chord_fresh[TARQ_NUM_KEYS];    // 1: that chord was pressed (or repeats) this frame
  uint8_t awaiting[TARQ_NUM_KEYS];       // 1: a chord key pressed alone, not yet taken
  int32_t awaiting_t[TARQ_NUM_KEYS];     // when that press was read
  int32_t tarqkey_buffer[TARQ_KEY_QUEUE];
  int32_t tarqkey_mods[TARQ_KEY_QUEUE];  // the modifiers held with each code
  int32_t tarqkey_t[TARQ_KEY_QUEUE];     // when the event of each code was read
  int32_t tarqkey_buffer_pos;
  int32_t taken_codes;   // codes at the queue's head that a take has let through
  int32_t next_press_t;  // engine time of the next auto-repeat
  int32_t pump_t;        // engine time of the last pump
  int32_t event_t;       // engine time the event in hand was read (the pump's at first)
};

tarq_key_tables tables;

}  // namespace

static bool in_table(int32_t k) { return k >= 0 && k < TARQ_NUM_KEYS; }

int tarq_keys_init() {
  memset(tables.tarqkey, 0, sizeof(tables.tarqkey));
  memset(tables.last_tarqkey, 0, sizeof(tables.last_tarqkey));
  memset(tables.block_tarqkey, 0, sizeof(tables.block_tarqkey));
  memset(tables.chord, 0, sizeof(tables.chord));
  memset(tables.chord_fresh, 0, sizeof(tables.chord_fresh));
  memset(tables.awaiting, 0, sizeof(tables.awaiting));
  tables.tarqkey_buffer_pos = 0;
  tables.taken_codes = 0;
  return 0;
}

void tarq_keys_reset() { tables = tarq_key_tables{}; }

int tarq_keys_exit() { return 0; }

// Time differences wrap like the engine clock.
static bool reached(int32_t now, int32_t t) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(t)) >= 0;
}

// The loops over the tables run over every key without an early exit, so
// that they go many keys at a time.
void tarq_update_key_tables(const uint8_t* sdl_keys, int32_t count, uint32_t sdl_mods, int32_t now) {
  const int32_t n = count < TARQ_NUM_KEYS ? count : TARQ_NUM_KEYS;
  tables.pump_t = tables.event_t = now;
  uint8_t newly_down = 0;
  for (int32_t k = 0; k < n; k++) {
    const uint8_t down = sdl_keys[k] != 0 ? 1 : 0;
    newly_down |= down & (tables.last_tarqkey[k] == 0 ? 1 : 0);
    tables.last_tarqkey[k] = tables.tarqkey[k];
    tables.tarqkey[k] = down;
  }
  for (int32_t k = n < 0 ? 0 : n; k < TARQ_NUM_KEYS; k++) {
    tables.last_tarqkey[k] = tables.tarqkey[k];
    tables.tarqkey[k] = 0;
  }
  if (newly_down) tables.next_press_t = static_cast<int32_t>(static_cast<uint32_t>(now) + TARQ_KEY_REPEAT_DELAY_MS);
  const struct {
    uint32_t mod;
    int key;
  } mods[] = {{KMOD_LCTRL, SDL_SCANCODE_LCTRL}, {KMOD_RCTRL, SDL_SCANCODE_RCTRL}, {KMOD_LALT, SDL_SCANCODE_LALT},
              {KMOD_RALT, SDL_SCANCODE_RALT},   {KMOD_LGUI, TARQ_KEY_LEFT_GUI},   {KMOD_RGUI, TARQ_KEY_RIGHT_GUI}};
  for (const auto& m : mods)
    if (sdl_mods & m.mod) tables.tarqkey[m.key] = 1;
  memset(tables.chord_fresh, 0, sizeof(tables.chord_fresh));
  if (reached(now, tables.next_press_t)) {
    for (int32_t k = 0; k < TARQ_NUM_KEYS; k++) {
      const uint8_t t = tables.tarqkey[k];
      tables.tarqkey[k] = t == 1 && tables.block_tarqkey[k] == 0 ? 3 : t;
      // A held chord repeats with the other keys.
      tables.chord_fresh[k] = t != 0 && tables.chord[k] != 0 ? 1 : 0;
    }
    tables.next_press_t = static_cast<int32_t>(static_cast<uint32_t>(now) + TARQ_KEY_REPEAT_MS);
  }
  tarq_unblock_released_keys();
}

void tarq_unblock_released_keys() {
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k++) {
    const uint8_t up = tables.tarqkey[k] == 0 ? 1 : 0;
    tables.block_tarqkey[k] = up ? 0 : tables.block_tarqkey[k];
    tables.chord[k] = up ? 0 : tables.chord[k];
  }
}

// The two halves of a key's state, as bytes without branches, so that a
// loop over every key goes many keys at a time: down_of is 1 when key k is
// down and not blocked, fresh_of when it was up before or is repeating.
// A key held in a chord, or awaiting one, reads up as a blocked one does.
static uint8_t down_of(int32_t k) {
  return (tables.tarqkey[k] != 0 ? 1 : 0) & (tables.block_tarqkey[k] == 0 ? 1 : 0) & (tables.chord[k] == 0 ? 1 : 0) &
         (tables.awaiting[k] == 0 ? 1 : 0);
}
static uint8_t fresh_of(int32_t k) { return tables.tarqkey[k] == 3 || tables.last_tarqkey[k] == 0 ? 1 : 0; }

static int32_t state_of(int32_t k) {
  if (!down_of(k)) return 0;
  return fresh_of(k) ? 3 : 1;
}

static int32_t either(int32_t a, int32_t b) {
  const int32_t s = state_of(a);
  return s ? s : state_of(b);
}

int32_t tarq_get_key_state(int32_t k) {
  switch (k) {
    case TARQ_KEY_SHIFT: return either(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    case TARQ_KEY_CTRL: {
      const int32_t s = either(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
      return s ? s : either(TARQ_KEY_LEFT_GUI, TARQ_KEY_RIGHT_GUI);
    }
    case TARQ_KEY_ALT: return either(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    case TARQ_KEY_GUI: return either(TARQ_KEY_LEFT_GUI, TARQ_KEY_RIGHT_GUI);
    case TARQ_KEY_EXTRA: return either(TARQ_KEY_EXTRA_FIRST, TARQ_KEY_EXTRA_SECOND);
    default: break;
  }
  if (k < 0 || k >= TARQ_NUM_KEYS) return 0;
  return state_of(k);
}

int32_t tarq_key_down(int32_t k) { return in_table(k) && tables.tarqkey[k] != 0; }

void tarq_block_key(int32_t k) {
  if (in_table(k)) tables.block_tarqkey[k] = 1;
}

int32_t tarq_key_blocked(int32_t k) { return in_table(k) && tables.block_tarqkey[k] != 0; }

void tarq_set_key(int32_t k, int32_t state) {
  if (in_table(k)) tables.tarqkey[k] = static_cast<uint8_t>(state);
}

void tarq_hold_key(int32_t k) {
  if (in_table(k)) tables.tarqkey[k] = tables.last_tarqkey[k] = 1;
}

void tarq_mark_key_down(int32_t k) {
  if (in_table(k) && tables.tarqkey[k] == 0) tables.tarqkey[k] = 1;
}

void tarq_release_keys() { memset(tables.tarqkey, 0, sizeof(tables.tarqkey)); }

void tarq_mark_chord(int32_t k, int32_t mods) {
  if (!in_table(k) || mods == 0) return;
  tables.chord[k] = static_cast<uint8_t>(tables.chord[k] | mods);
  tables.chord_fresh[k] = 1;
  tables.awaiting[k] = 0;
  if (tables.tarqkey[k] == 0) tables.tarqkey[k] = 1;
}

void tarq_key_event_read_at(int32_t now) { tables.event_t = now; }

void tarq_await_chord(int32_t k, int32_t now) {
  if (!in_table(k) || tables.awaiting[k] || tables.chord[k]) return;
  tables.awaiting[k] = 1;
  tables.awaiting_t[k] = now;
}

void tarq_join_waiting_keys(int32_t mods) {
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k++)
    if (tables.awaiting[k]) tarq_mark_chord(k, mods);
}

// Whether the last pump came at least the chord's wait after `since`.
static bool waited(int32_t since) {
  return reached(tables.pump_t, static_cast<int32_t>(static_cast<uint32_t>(since) + TARQ_CHORD_WAIT_MS));
}

void tarq_take_keys() {
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k++) {
    if (!tables.awaiting[k] || !waited(tables.awaiting_t[k])) continue;
    // Pressed alone: a press in the frame that takes it, even when it was
    // let go since (a tap).
    tables.awaiting[k] = 0;
    tables.tarqkey[k] = 3;
  }
  int32_t& n = tables.taken_codes;
  while (n < tables.tarqkey_buffer_pos && ((tables.tarqkey_mods[n] & TARQ_MOD_CTRL) || waited(tables.tarqkey_t[n])))
    n++;
}

int32_t tarq_taken_codes() { return tables.taken_codes; }

int32_t tarq_key_chord(int32_t k) {
  return in_table(k) && tables.tarqkey[k] != 0 && tables.chord_fresh[k] ? tables.chord[k] : 0;
}

int32_t tarq_key_chorded(int32_t k) { return in_table(k) && tables.tarqkey[k] != 0 && tables.chord[k] != 0; }

void tarq_defer_press(int32_t k) {
  if (in_table(k) && tables.last_tarqkey[k] == 0) tables.tarqkey[k] = 0;
}

int32_t tarq_key_went_down(int32_t k) {
  return in_table(k) && tables.tarqkey[k] != 0 && tables.last_tarqkey[k] == 0 ? 1 : 0;
}

int32_t tarq_held_mods() {
  const auto down = [](int32_t a, int32_t b) { return tables.tarqkey[a] != 0 || tables.tarqkey[b] != 0; };
  int32_t mods = 0;
  if (down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL) || down(TARQ_KEY_LEFT_GUI, TARQ_KEY_RIGHT_GUI))
    mods |= TARQ_MOD_CTRL;
  if (down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT)) mods |= TARQ_MOD_ALT;
  if (down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT)) mods |= TARQ_MOD_SHIFT;
  return mods;
}

void tarq_add_queued_mods(int32_t first, int32_t mods) {
  for (int32_t i = first < 0 ? 0 : first; i < tables.tarqkey_buffer_pos; i++) tables.tarqkey_mods[i] |= mods;
}

int32_t tarq_key_queue_length() { return tables.tarqkey_buffer_pos; }

int32_t tarq_queued_code(int32_t i) { return i >= 0 && i < tables.tarqkey_buffer_pos ? tables.tarqkey_buffer[i] : 0; }

int32_t tarq_get_any_key_down() {
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k++)
    if (tables.tarqkey[k] && k != SDL_SCANCODE_CAPSLOCK) return k;
  return 0;
}

bool tarq_any_key_entry() {
  uint64_t any = 0;
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k += 8) {
    uint64_t word;
    memcpy(&word, tables.tarqkey + k, sizeof word);
    any |= word;
  }
  return any != 0;
}

void tarq_finish_key_pump(int32_t codes_this_pump) {
  if (codes_this_pump) return;
  // Whether any key reads as pressed (state 3), all keys at once.
  uint8_t pressed = 0;
  for (int32_t k = 0; k < TARQ_NUM_KEYS; k++) pressed |= down_of(k) & fresh_of(k);
  if (pressed) tarq_push_key_code(-1);
}

int32_t tarq_push_key_code(int32_t code) { return tarq_push_key_code_mods(code, tarq_held_mods()); }

int32_t tarq_push_key_code_mods(int32_t code, int32_t mods) {
  if (tables.tarqkey_buffer_pos >= TARQ_KEY_QUEUE) return 0;
  tables.tarqkey_mods[tables.tarqkey_buffer_pos] = mods;
  tables.tarqkey_t[tables.tarqkey_buffer_pos] = tables.event_t;
  tables.tarqkey_buffer[tables.tarqkey_buffer_pos++] = code;
  return 1;
}

int32_t tarq_keypressed() { return tables.tarqkey_buffer_pos > 0; }

void tarq_clear_key_queue() { tables.tarqkey_buffer_pos = tables.taken_codes = 0; }

int32_t tarq_readkey() { return tarq_readkey_chord(nullptr); }

int32_t tarq_readkey_chord(int32_t* mods) {
  if (mods) *mods = 0;
  // A quit ends the wait with no code: the main loop is to end.
  while (tables.tarqkey_buffer_pos == 0) {
    if (tarq_quit_requested()) return 0;
    tarq_handle_messages();
  }
  const int32_t code = tables.tarqkey_buffer[0];
  if (mods) *mods = tables.tarqkey_mods[0];
  tables.tarqkey_buffer_pos--;
  if (tables.taken_codes > 0) tables.taken_codes--;
  const size_t rest = sizeof(int32_t) * static_cast<size_t>(tables.tarqkey_buffer_pos);
  memmove(tables.tarqkey_buffer, tables.tarqkey_buffer + 1, rest);
  memmove(tables.tarqkey_mods, tables.tarqkey_mods + 1, rest);
  memmove(tables.tarqkey_t, tables.tarqkey_t + 1, rest);
  return code;
}

const char* tarq_get_key_name(int32_t scancode) {
  static char name[64];
  const char* n =
      scancode >= 0 && scancode < SDL_NUM_SCANCODES ? SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) : "";
  if (!n || !*n) return "?";
  snprintf(name, sizeof(name), "%s", n);
  for (char* p = name; *p; p++) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return name;
}

int32_t tarq_us_layout_char(int32_t sc, int32_t shift) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  if (sc == SDL_SCANCODE_SPACE) return ' ';
  static const char digits[] = "1234567890", shifted_digits[] = "!@#$%^&*()";
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return (shift ? shifted_digits : digits)[sc - SDL_SCANCODE_1];
  static const struct {
    int sc;
    char plain, shifted;
  } keys[] = {
      {SDL_SCANCODE_APOSTROPHE, '\'', '"'},  {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_MINUS, '-', '_'},
      {SDL_SCANCODE_PERIOD, '.', '>'},       {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_SEMICOLON, ';', ':'},
      {SDL_SCANCODE_EQUALS, '=', '+'},       {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_BACKSLASH, '\\', '|'},
      {SDL_SCANCODE_RIGHTBRACKET, ']', '}'}, {SDL_SCANCODE_GRAVE, '`', '~'}};
  for (const auto& k : keys)
    if (k.sc == sc) return shift ? k.shifted : k.plain;
  return 0;
}
