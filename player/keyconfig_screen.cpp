/*
 * A step-by-step page that binds one key to each of the 13 button rows. keyconfig_init saves
 * app.button_keys as a backup and starts at row 0. keyconfig_update then waits until no key is
 * held, takes the next held key into the current row, and copies the table into
 * button_config().keys. keyconfig_keypress and keyconfig_close restore the backup when the page is
 * left before the last row, and keyconfig_draw shows the page from the same shared state.
 */
#include "player/keyconfig_screen.h"

#include <SDL_scancode.h>

#include <cstdio>
#include <cstring>

#include "console/machine/button.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "engine/data/gfx.h"
#include "engine/platform/events.h"
#include "player/shell_state.h"

// Shared with the pause menu, which calls keyconfig_init and draws through keyconfig_draw;
// key_index is the row being asked, and reaching TOVO_KEYCONFIG_DONE means the page has finished.
tovo_keyconfig_state keyconfig;

namespace {

constexpr int32_t ESCAPE = 27;
constexpr int32_t CURSOR_ROW_AFTER = 120;
constexpr int32_t PICTURE_DONE = 168, PICTURE_FIRST = 169, PICTURE_PAUSE = 175;

// Row labels, padded to 11 characters; 142 and 151 are the O and X glyphs.
const char* const BUTTON_NAME[TOVO_BUTTON_KEYS] = {
    "p1 left    ", "p1 right   ", "p1 up      ", "p1 down    ",   "p1 \x8e      ", "p1 \x97      ", "p2 left    ",
    "p2 right   ", "p2 up      ", "p2 down    ", "p2 \x8e      ", "p2 \x97      ", "pause      "};
// Shown in place of a key name for every row whose stored code is 0; the Delete and Backspace keys
// set a row to 0.
const char* const DEFAULT_KEY_NAME[TOVO_BUTTON_KEYS] = {"left", "right", "up", "down", "z / c / n", "x / v / m", "s",
                                                        "f",    "e",     "d",  "tab",  "q",         "p / enter"};

// The live button table follows the configured keys.
void apply_keys() {
  // Offset by one: app.button_keys[0], p1 left, lands in keys[1], and keys[0] is never written
  // here. The controls picture reads the same entries, so its rows 1..4, 5..6, 7..10 and 11..12
  // are p1's directions, p1's O and X, p2's directions and p2's O and X.
  for (int32_t i = 0; i < TOVO_BUTTON_KEYS; i++) button_config().keys[i + 1] = app.button_keys[i];
}

// Puts back the bindings saved by keyconfig_init and pushes them straight into the live table, so
// a cancelled page leaves no partial binding behind.
void restore_backup() {
  memcpy(app.button_keys, keyconfig.backup, sizeof app.button_keys);
  apply_keys();
}

void leave_sub_mode() { shell.sub_mode = 0; }

// Caps lock is never counted as held, so it can't be bound and can't keep the page waiting for
// every key to be released.
bool key_down(int32_t scancode) { return scancode != SDL_SCANCODE_CAPSLOCK && tarq_key_down(scancode); }

}  // namespace

// Called both by keyconfig_open and by the pause menu's key-config item, so each opening takes a
// fresh backup and starts again at row 0.
void keyconfig_init() {
  memcpy(keyconfig.backup, app.button_keys, sizeof keyconfig.backup);
  keyconfig.key_index = 0;
  keyconfig.ready = 0;
}

// The page is drawn once to the first screen straight away, before the first update runs.
void keyconfig_open() {
  keyconfig_init();
  shell.sub_mode = 1;
  block_buttons();
  keyconfig_draw(pstate().screens[0]);
}

// A two-phase step. While not ready, it only checks for a frame where no key is down (and rows
// remain), then returns, so the key that opened the page or bound the last row is never taken for
// the next row.
void keyconfig_update() {
  if (!keyconfig.ready) {
    keyconfig.ready = keyconfig.key_index < TOVO_KEYCONFIG_DONE;
    for (int32_t k = 0; k < TARQ_NUM_KEYS && keyconfig.ready; k++)
      if (key_down(k)) keyconfig.ready = 0;
    return;
  }
  // Every key found down in this scan fills the next row, until all rows are filled.
  for (int32_t k = 0; k < TARQ_NUM_KEYS && keyconfig.key_index < TOVO_KEYCONFIG_DONE; k++) {
    if (!key_down(k)) continue;
    bool to_default = k == SDL_SCANCODE_DELETE || k == SDL_SCANCODE_BACKSPACE;
    app.button_keys[keyconfig.key_index++] = to_default ? 0 : k;
    keyconfig.ready = 0;
  }
  apply_keys();
  // Once every row is filled, the engine's key queue is emptied, dropping the queued presses of
  // the keys just bound.
  if (keyconfig.key_index >= TOVO_KEYCONFIG_DONE) tarq_clear_key_queue();
}

// Escape before the last row cancels: the backup is restored and the page redrawn with it. After
// the last row, any key, Escape included, leaves and puts the console cursor at row 120.
void keyconfig_keypress(int32_t code) {
  bool done = keyconfig.key_index >= TOVO_KEYCONFIG_DONE;
  if (code == ESCAPE && !done) {
    restore_backup();
    if (pstate().screens[0]) keyconfig_draw(pstate().screens[0]);
    leave_sub_mode();
  } else if (done) {
    leave_sub_mode();
    pstate().cursor_y = CURSOR_ROW_AFTER;
  }
}

// Leaving an unfinished page keeps nothing from it; a finished one keeps the new keys.
void keyconfig_close() {
  if (keyconfig.key_index < TOVO_KEYCONFIG_DONE) restore_backup();
}

void keyconfig_draw(tarq_bitmap* b) {
  if (!b) return;
  const int32_t index = keyconfig.key_index;
  const bool done = index >= TOVO_KEYCONFIG_DONE;
  tarq_rectfill(b, 0, 0, 127, 127, 1);
  tarq_rectfill(b, 4, 41, 123, 124, 6);
  tarq_rectfill(b, 0, 0, 127, 6, 7);
  tovo_shell_text_at(b, "player key config", 6, 1, 12);
  // The picture follows the row: index 7 (p2 right) takes 169 + 7 % 6 = 170, the same picture as
  // p1 right, while the pause row and the finished page each have their own.
  int32_t item = done ? PICTURE_DONE : index == TOVO_BUTTON_KEYS - 1 ? PICTURE_PAUSE : PICTURE_FIRST + index % 6;
  tarq_bitmap* picture = tovo_shell_resource(item);
  if (picture) tarq_draw_sprite(picture, b, 0, 0, 6, 8, picture->width, picture->height);
  if (!done) {
    tovo_shell_text_at(b, "press key for:", 60, 12, 6);
    tovo_shell_text_at(b, BUTTON_NAME[index], 60, 19, 7);
    tovo_shell_text_at(b, "del for default", 60, 26, 13);
    tovo_shell_text_at(b, "esc to cancel", 60, 33, 13);
  } else {
    tovo_shell_text_at(b, "saved config.", 60, 12, 11);
    tovo_shell_text_at(b, "press escape", 60, 22, 12);
    tovo_shell_text_at(b, "to continue", 60, 29, 12);
  }
  for (int32_t i = 0; i < TOVO_BUTTON_KEYS; i++) {
    // 13 rows, 6 pixels apart, from y 44 down to y 116.
    int32_t y = 44 + 6 * i;
    int32_t key = app.button_keys[i];
    char row[64];
    if (key == 0) {
      snprintf(row, sizeof row, "%s : %s", BUTTON_NAME[i], DEFAULT_KEY_NAME[i]);
    } else {
      // Codes are held to 0..255 before tarq_get_key_name is asked for a name.
      int32_t scancode = key < 0 ? 0 : key > 255 ? 255 : key;
      snprintf(row, sizeof row, "%s : %s", BUTTON_NAME[i], tarq_get_key_name(scancode));
    }
    for (char* p = row; *p; p++)
      if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    bool asked = i == index;
    // The row being asked is drawn on a highlight band with a darker text colour.
    if (asked) tarq_rectfill(b, 7, y - 1, 120, y + 5, 14);
    tovo_shell_text_at(b, row, 10, y, asked ? 1 : 5);
  }
}
