// Game controllers: connecting devices to slots, hot-plug with compaction,
// and reading axes and buttons with the at-rest validation.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "engine/log_format.h"
#include "engine/platform/joystick.h"
#include "engine/tarq.h"

// Slot table shared by every joystick function here. Used slots are kept contiguous from index 0
// by compact_slots.
tarq_joystick_state tarq_joysticks;

// An axis reading within ±16383 counts as at rest. read_axis passes no values for an axis until it
// has read within this band once.
constexpr int32_t AXIS_REST = 16383;

// One-shot messages, once per program run.
static bool said_not_attached[TARQ_MAX_JOYSTICKS];
// One-shot log flags, kept per slot index rather than per device. After compaction a different
// controller in that slot stays silenced.
static bool said_axis[TARQ_MAX_JOYSTICKS][TARQ_JOYSTICK_AXES];
static bool said_button[TARQ_MAX_JOYSTICKS][TARQ_JOYSTICK_BUTTONS];

static bool slot_used(const tarq_joystick_slot& s) { return s.controller || s.joystick; }

// Zeroes the whole slot: handles, instance_id and the axis and button validation. A controller put
// back into a slot must validate again.
static void close_slot(tarq_joystick_slot& s) {
  if (s.controller) SDL_GameControllerClose(s.controller);
  if (s.joystick) SDL_JoystickClose(s.joystick);
  memset(&s, 0, sizeof(s));
}

// Whatever the slot held is closed first. Opening as a game controller is tried before a raw
// joystick. If both opens fail, the slot stays zeroed and so reads as unused.
static void connect_joystick(int32_t slot, int32_t device) {
  tarq_joystick_slot& s = tarq_joysticks.metacon[slot];
  close_slot(s);
  tarq_logf("connecting joystick %d\n", device);
  SDL_Joystick* j = nullptr;
  if (SDL_IsGameController(device) && (s.controller = SDL_GameControllerOpen(device))) {
    tarq_logf("Controller %d: %s\n", device, SDL_GameControllerName(s.controller));
    j = SDL_GameControllerGetJoystick(s.controller);
  } else {
    s.joystick = SDL_JoystickOpen(device);
    if (!s.joystick) return;
    j = s.joystick;
    tarq_logf("Unmapped Joystick %d: %s\n", device, SDL_JoystickName(j));
  }
  // The instance id, not the device index, is what tarq_joystick_removed and tarq_joystick_added
  // match against.
  s.instance_id = SDL_JoystickInstanceID(j);
  tarq_logf(" Number of Axes: %d\n", SDL_JoystickNumAxes(j));
  tarq_logf(" Number of Buttons: %d\n", SDL_JoystickNumButtons(j));
  tarq_logf(" Number of Balls: %d\n", SDL_JoystickNumBalls(j));
  if (s.controller) {
    // The mapping string is allocated by SDL, so it is freed with SDL_free; a null result is
    // logged as empty.
    char* mapping = SDL_GameControllerMapping(s.controller);
    tarq_logf(" Mapping: %s\n", mapping ? mapping : "");
    SDL_free(mapping);
  }
}

// Used slots move down, in order, over the empty ones.
static void compact_slots() {
  // Example: slots [A, -, B, -] become [A, B, -, -]. Order is kept and `to` never passes `from`.
  int32_t to = 0;
  for (int32_t from = 0; from < TARQ_MAX_JOYSTICKS; from++) {
    if (!slot_used(tarq_joysticks.metacon[from])) continue;
    if (from != to) {
      tarq_joysticks.metacon[to] = tarq_joysticks.metacon[from];
      // The source is cleared so the moved handles are not seen as a second used slot and are not
      // closed twice.
      memset(&tarq_joysticks.metacon[from], 0, sizeof(tarq_joysticks.metacon[from]));
    }
    to++;
  }
}

int tarq_joystick_init() {
  memset(tarq_joysticks.metacon, 0, sizeof(tarq_joysticks.metacon));
  // The built-in list ends at a null entry. add_sdl_controllers runs after it, so file mappings
  // with the same GUID update the built-in ones.
  for (int i = 0; controller_db_mapping[i]; i++) SDL_GameControllerAddMapping(controller_db_mapping[i]);
  add_sdl_controllers();
  tarq_debug(">searching for joysticks\n");
  const int count = SDL_NumJoysticks();
  tarq_logf("found %d joysticks\n", count);
  // At start slot i takes device i; devices past TARQ_MAX_JOYSTICKS are not opened.
  for (int32_t i = 0; i < count && i < TARQ_MAX_JOYSTICKS; i++) connect_joystick(i, i);
  tarq_debug("<ok\n");
  // readable refuses every read until this flag is set, and tarq_joystick_exit clears it again.
  tarq_joysticks.tarq_joystick_inited = 1;
  return 0;
}

int tarq_joystick_exit() {
  for (auto& s : tarq_joysticks.metacon) close_slot(s);
  tarq_joysticks.tarq_joystick_inited = 0;
  return 0;
}

// SDL's device count, which can differ from the number of used slots.
int32_t tarq_count_joysticks() { return SDL_NumJoysticks(); }

// A device already open in a slot (SDL also announces the devices present at
// start) is not opened twice; a new one takes the first free slot. The
// device index is no slot number: after a removal and compaction, slot d may
// hold another open controller (which connecting into slot d would drop),
// and a device index of 8 or more may come with slots free.
void tarq_joystick_added(int32_t device) {
  // Compacting first makes free_slot the lowest free index right after the used ones.
  compact_slots();
  const int32_t id = SDL_JoystickGetDeviceInstanceID(device);
  int32_t free_slot = -1;
  for (int32_t i = 0; i < TARQ_MAX_JOYSTICKS; i++) {
    if (slot_used(tarq_joysticks.metacon[i]) && tarq_joysticks.metacon[i].instance_id == id) return;
    if (!slot_used(tarq_joysticks.metacon[i]) && free_slot < 0) free_slot = i;
  }
  // A negative id means SDL gave no instance for that device index.
  if (free_slot < 0 || id < 0) return;
  connect_joystick(free_slot, device);
  // The 0x100 bit makes the event nonzero even for device 0. It is set only when an open
  // succeeded.
  if (slot_used(tarq_joysticks.metacon[free_slot])) tarq_state.joystick_connected = device | 0x100;
}

void tarq_joystick_removed(int32_t instance_id) {
  bool found = false;
  for (int32_t i = 0; i < TARQ_MAX_JOYSTICKS; i++) {
    if (!slot_used(tarq_joysticks.metacon[i]) || tarq_joysticks.metacon[i].instance_id != instance_id) continue;
    close_slot(tarq_joysticks.metacon[i]);
    // The event carries the slot index, not the device index, with 0x100 marking it.
    tarq_state.joystick_disconnected = 0x100 + i;
    found = true;
    break;
  }
  if (!found) {
    printf("** failed to disconnect");
    fflush(stdout);
  }
  // The slots above the closed one shift down by one, so the index that names a controller changes
  // for callers.
  compact_slots();
}

static int32_t read_axis(int32_t n, int32_t axis, const char* which) {
  tarq_joystick_slot& s = tarq_joysticks.metacon[n];
  int32_t v = 0;
  if (axis < 0 || axis >= TARQ_JOYSTICK_AXES) return 0;
  // A controller handle is used only while attached. A detached one has no joystick handle, so it
  // falls to the not-attached branch and reads 0.
  if (s.controller && SDL_GameControllerGetAttached(s.controller)) {
    v = SDL_GameControllerGetAxis(s.controller, static_cast<SDL_GameControllerAxis>(axis));
  } else if (s.joystick) {
    v = SDL_JoystickGetAxis(s.joystick, axis);
  } else {
    if (!said_not_attached[n]) tarq_logf("** could not read joystick %d (not attached)\n", n);
    said_not_attached[n] = true;
    return 0;
  }
  // Example: a stick held at 30000 when connected reads 0 until it once reads within ±16383; from
  // then on every value passes through.
  if (s.axis_validated[axis]) return v;
  if (v < -AXIS_REST || v > AXIS_REST) {
    if (!said_axis[n][axis]) {
      printf("** %s axis %d not validated on joystick %d\n", which, axis, n);
      fflush(stdout);
    }
    said_axis[n][axis] = true;
    return 0;
  }
  s.axis_validated[axis] = 1;
  return v;
}

static int32_t read_buttons(int32_t n) {
  tarq_joystick_slot& s = tarq_joysticks.metacon[n];
  const bool controller = s.controller && SDL_GameControllerGetAttached(s.controller);
  if (!controller && !s.joystick) return 0;
  // Game controllers are read over all TARQ_JOYSTICK_BUTTONS; a raw joystick over its own count,
  // capped by the loop at the same limit.
  const int32_t count = controller ? TARQ_JOYSTICK_BUTTONS : SDL_JoystickNumButtons(s.joystick);
  int32_t mask = 0;
  for (int32_t b = 0; b < count && b < TARQ_JOYSTICK_BUTTONS; b++) {
    const bool down = controller ? SDL_GameControllerGetButton(s.controller, static_cast<SDL_GameControllerButton>(b))
                                 : SDL_JoystickGetButton(s.joystick, b);
    const uint32_t bit = 1u << b;
    if (!down) {
      // A button must be seen up once before its presses count. One held down at connection reads
      // up until it is released.
      s.buttons_validated |= bit;
      continue;
    }
    if (s.buttons_validated & bit) {
      mask |= static_cast<int32_t>(bit);
    } else if (controller && !said_button[n][b]) {
      tarq_logf("** button %d not validated on joystick %d\n", b, n);
      said_button[n][b] = true;
    }
  }
  return mask;
}

// Index n must name a used slot; an index of 8 or more reads nothing.
static bool readable(int32_t n) {
  // n must also be below SDL's device count, so a slot index at or past that count reads nothing.
  return tarq_joysticks.tarq_joystick_inited && n >= 0 && n < TARQ_MAX_JOYSTICKS && n < SDL_NumJoysticks() &&
         slot_used(tarq_joysticks.metacon[n]);
}

void tarq_get_joystick_axes(int32_t n, int32_t ax, int32_t ay, int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (!readable(n)) return;
  const int32_t vx = read_axis(n, ax, "x"), vy = read_axis(n, ay, "y");
  if (x) *x = vx;
  if (y) *y = vy;
}

void tarq_get_joystick(int32_t n, int32_t* x, int32_t* y, int32_t* buttons) {
  if (buttons) *buttons = 0;
  // Axes 0 and 1 are read as x and y.
  tarq_get_joystick_axes(n, 0, 1, x, y);
  // buttons was zeroed above and stays 0 when the slot is not readable.
  if (readable(n) && buttons) *buttons = read_buttons(n);
}
