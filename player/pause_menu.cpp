/*
 * The pause menu's item list and its handling. build_paused_menu fills pause_menu.item from
 * app.pause_state: the main list when closed or on the menu, the options list on the options page,
 * and nothing for the other pages. update_paused_menu, called each frame, opens the menu on player
 * 0's pause press, or replaces the list with the update prompt. process_paused_keypresses moves
 * the selection, passes left and right to the volume item and to cart items, and runs the chosen
 * item through choose. Closing always goes through set_paused_menu_state, which empties both key
 * queues.
 */
#include "player/pause_menu.h"

#include <cstdio>
#include <cstring>

#include "console/machine/address_space.h"
#include "console/machine/button.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/run.h"
#include "console/run/run_chain.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/platform/events.h"
#include "engine/platform/window.h"
#include "engine/tarq.h"
#include "player/browser/splore.h"
#include "player/browser/splore_download.h"
#include "player/hotkey.h"
#include "player/keyconfig_screen.h"
#include "player/keyqueue.h"
#include "player/shell_state.h"

tovo_pause_menu pause_menu;

namespace {

// The volume moves in steps of 32 and is held to 8..256, so these keys never reach 0; sound goes
// off only through the sound toggle.
constexpr int32_t VOLUME_STEP = 32;
constexpr int32_t VOLUME_MIN = 8;
constexpr int32_t VOLUME_MAX = 256;
constexpr char GLYPH_BAR_ON = 16;
constexpr char GLYPH_BAR_OFF = 18;

void block_escape() { tarq_block_key(SDL_SCANCODE_ESCAPE); }

// Player 0's pause button pressed this frame while a cart runs. The buttons
// were read and updated before this check (by the cart's epilogue, or by the
// tick), so the frame's press flag holds the answer; button_pressed would
// see the press only once the repeat counter came round, and a short tap
// would never open the menu.
bool pause_pressed() { return button_state().pressed[0][6] && pstate().held[0][6]; }

// Clears this frame's press of a button of player 0 and blocks it until released.
void swallow(int32_t b) {
  pstate().held[0][b] = 0;
  button_state().blocked[0][b] = 1;
}

// One bar per 32 of volume: 200 gives level 6, so six bars then "--". Filled bars take another
// glyph while sound is off, so the remembered volume stays visible while muted.
void volume_label(char* out, int32_t size) {
  int32_t level = app.volume / 32;
  char bars[9];
  for (int32_t i = 1; i <= 8; i++) bars[i - 1] = level < i ? '-' : cconfig.sound_volume ? GLYPH_BAR_ON : GLYPH_BAR_OFF;
  bars[8] = 0;
  snprintf(out, (size_t)size, "volume: %s", bars);
}

// Stores the event in the slot of the cart item (type - TOVO_ITEM_CART, 1..TOVO_MENU_ITEMS),
// raises both flags the cart side reads, and closes the menu.
void cart_event(int32_t type, int32_t event) {
  run_state().menu_selected[type - TOVO_ITEM_CART] = event;
  app.menu_event = 1;
  button_config().menu_callback = 1;
  close_paused_menu();
}

// Starting at 8, one step left stays at 8 and one step right gives 40. The list is rebuilt so the
// volume label shows the new bars.
void change_volume(int32_t delta) {
  int32_t v = app.volume + delta;
  v = v < VOLUME_MIN ? VOLUME_MIN : v > VOLUME_MAX ? VOLUME_MAX : v;
  app.volume = v;
  tovo_set_sound_volume(v);
  build_paused_menu();
}

// Turning sound back on uses the remembered volume, or 256 when that is 0.
void toggle_sound() {
  if (cconfig.sound_volume != 0) tovo_set_sound_volume(0);
  else tovo_set_sound_volume(app.volume != 0 ? app.volume : 256);
  build_paused_menu();
}

// The list is rebuilt for the new page and the selection goes back to its first item.
void open_state(int32_t state) {
  app.pause_state = state;
  build_paused_menu();
  pause_menu.selected = 0;
}

// Runs the chosen item. Some items close the menu first; favourite, quit, options, sound,
// fullscreen and back leave it open.
void choose(int32_t type) {
  switch (type) {
    case TOVO_ITEM_CONTINUE: close_paused_menu(); break;
    case TOVO_ITEM_RESET:
      close_paused_menu();
      pstate().reset_counter = 1;
      break;
    case TOVO_ITEM_FAVOURITE: splore_toggle_favourite_ingame(splore.running_item.lid, splore.running_item.file); break;
    case TOVO_ITEM_SUSPEND:
      close_paused_menu();
      run_state().pending_action = TOVO_PENDING_SUSPEND;
      break;
    case TOVO_ITEM_STOP:
      close_paused_menu();
      // The menu is closed before the program is suspended and the shell switched to the stopped
      // screen, which is then drawn with pen 6.
      suspend_program();
      shell.sub_mode = 0;
      shell.mode = TOVO_MODE_STOPPED;
      pstate().pen = 6;
      break;
    case TOVO_ITEM_RUN_CHAIN:
      follow_current_breadcrumb();
      close_paused_menu();
      break;
    case TOVO_ITEM_QUIT: tarq_request_quit(TARQ_QUIT_AFTER_FRAME); break;
    case TOVO_ITEM_OPTIONS: open_state(TOVO_PAUSE_OPTIONS); break;
    case TOVO_ITEM_SOUND: toggle_sound(); break;
    case TOVO_ITEM_FULLSCREEN:
      tarq_toggle_fullscreen();
      build_paused_menu();
      break;
    case TOVO_ITEM_BACK: open_state(TOVO_PAUSE_MENU); break;
    // The key-config page starts from a fresh backup of the bindings; draw_paused_menu then shows
    // it through keyconfig_draw.
    case TOVO_ITEM_KEYCONFIG:
      keyconfig_init();
      app.pause_state = TOVO_PAUSE_KEYCONFIG;
      block_buttons();
      break;
    case TOVO_ITEM_CONTROLS: app.pause_state = TOVO_PAUSE_CONTROLS; break;
    default:
      // Only types in the cart range (1..TOVO_MENU_ITEMS past TOVO_ITEM_CART) get here with an
      // effect; other types, the volume item included, do nothing when chosen.
      if (type > TOVO_ITEM_CART && type <= TOVO_ITEM_CART + TOVO_MENU_ITEMS) cart_event(type, TOVO_MENU_EVENT_CHOSEN);
      break;
  }
}

}  // namespace

// Items past TOVO_PAUSE_ITEMS are dropped, and a label longer than the item's buffer is cut.
void add_paused_menu_item(const char* label, int32_t type) {
  if (pause_menu.count >= TOVO_PAUSE_ITEMS) return;
  paused_menu_item& item = pause_menu.item[pause_menu.count++];
  memset(item.label, 0, sizeof item.label);
  snprintf(item.label, sizeof item.label, "%s", label);
  item.type = type;
}

void build_paused_menu() {
  pause_menu.count = 0;
  // The closed state builds the main list too, so update_paused_menu and tovo_open_paused_menu can
  // build it before or while switching to the menu.
  if (app.pause_state == TOVO_PAUSE_CLOSED || app.pause_state == TOVO_PAUSE_MENU) {
    add_paused_menu_item("continue", TOVO_ITEM_CONTINUE);
    // Only cart slots with a non-empty label get an item, each typed TOVO_ITEM_CART + slot.
    for (int32_t i = 1; i <= TOVO_MENU_ITEMS; i++)
      if (run_state().menu_label[i][0]) add_paused_menu_item(run_state().menu_label[i], TOVO_ITEM_CART + i);
    add_paused_menu_item("options", TOVO_ITEM_OPTIONS);
    add_paused_menu_item("reset cart", TOVO_ITEM_RESET);
    const char* label = get_run_chain_label();
    if (label) add_paused_menu_item(label, TOVO_ITEM_RUN_CHAIN);
    add_paused_menu_item("quit", TOVO_ITEM_QUIT);
    // A second item with the same quit type is added under "shutdown".
    if (app.run_requested) add_paused_menu_item("shutdown", TOVO_ITEM_QUIT);
  } else if (app.pause_state == TOVO_PAUSE_OPTIONS) {
    add_paused_menu_item(cconfig.sound_volume == 0 ? "sound:off" : "sound:on", TOVO_ITEM_SOUND);
    char volume[TOVO_PAUSE_LABEL + 1];
    volume_label(volume, sizeof volume);
    add_paused_menu_item(volume, TOVO_ITEM_VOLUME);
    add_paused_menu_item(tarq_get_windowed() ? "fullscreen:off" : "fullscreen:on", TOVO_ITEM_FULLSCREEN);
    add_paused_menu_item("controls", TOVO_ITEM_CONTROLS);
    add_paused_menu_item("back", TOVO_ITEM_BACK);
  }
  // The selection is kept in range after the list shrinks: selected 6 with 5 items becomes 4, and
  // an empty list gives 0.
  if (pause_menu.selected >= pause_menu.count) pause_menu.selected = pause_menu.count > 0 ? pause_menu.count - 1 : 0;
}

// A pending newer version takes over the frame, and the flag is cleared so the prompt is built
// only once. Otherwise the menu opens only on a pause press, after the program has started, and
// only while closed.
void update_paused_menu() {
  if (splore.newer_version) {
    splore.newer_version = 0;
    app.pause_state = TOVO_PAUSE_MENU;
    pause_menu.count = 0;
    add_paused_menu_item("update cart", TOVO_ITEM_UPDATE);
    add_paused_menu_item("skip", TOVO_ITEM_CONTINUE);
    pause_menu.selected = 0;
    block_escape();
    block_buttons();
    return;
  }
  if (!pause_pressed() || !shell.program_started || app.pause_state != TOVO_PAUSE_CLOSED) return;
  // With the suppress-once value in the register, this press is used up: the register is reset to
  // 0 and the menu stays closed. Either way, escape and the buttons are then blocked.
  if (pstate().ram[TOVO_REG_PAUSE_SUPPRESS] == TOVO_PAUSE_SUPPRESS_ONCE) {
    tovo_poke(&pstate(), pstate().cart, TOVO_REG_PAUSE_SUPPRESS, 0);
  } else {
    app.pause_state = TOVO_PAUSE_MENU;
    build_paused_menu();
    pause_menu.selected = 0;
  }
  block_escape();
  block_buttons();
}

// The previous selection survives only if asked for and still within the new list. Page 1 switches
// to the controls page, with the main list built behind it.
void tovo_open_paused_menu(int32_t page, int32_t keep_selection) {
  int32_t previous = pause_menu.selected;
  app.pause_state = TOVO_PAUSE_MENU;
  build_paused_menu();
  pause_menu.selected = keep_selection && previous < pause_menu.count ? previous : 0;
  if (page == 1) {
    app.pause_state = TOVO_PAUSE_CONTROLS;
    pause_menu.selected = 0;
  }
}

void set_paused_menu_state(int32_t state) {
  // The queues are emptied only when going from an open page to closed, not on moves between
  // pages.
  if (app.pause_state != TOVO_PAUSE_CLOSED && state == TOVO_PAUSE_CLOSED) {
    // What was typed while a page was open, the key that closes it too,
    // never reaches the cart: neither what the cart's queue holds nor what
    // the engine has yet to hand over.
    tovo_key_queue_clear();
    tarq_clear_key_queue();
  }
  app.pause_state = state;
}

void close_paused_menu() { set_paused_menu_state(TOVO_PAUSE_CLOSED); }

void process_paused_keypresses() {
  int32_t n = pause_menu.count;
  // Up and down wrap: with 5 items, up from item 0 selects item 4.
  if (n > 0 && button_pressed(2, 0)) pause_menu.selected = (pause_menu.selected + n - 1) % n;
  if (n > 0 && button_pressed(3, 0)) pause_menu.selected = (pause_menu.selected + 1) % n;
  bool left = button_pressed(0, 0), right = button_pressed(1, 0);
  // Left and right act only on the volume item and on cart items, and both presses are then
  // swallowed so they don't reach the cart.
  if (n > 0 && (left || right)) {
    int32_t type = pause_menu.item[pause_menu.selected].type;
    if (type == TOVO_ITEM_VOLUME) {
      if (left) change_volume(-VOLUME_STEP);
      if (right) change_volume(VOLUME_STEP);
      swallow(0);
      swallow(1);
    } else if (type > TOVO_ITEM_CART && type <= TOVO_ITEM_CART + TOVO_MENU_ITEMS) {
      cart_event(type, left ? TOVO_MENU_EVENT_LEFT : TOVO_MENU_EVENT_RIGHT);
      swallow(0);
      swallow(1);
    }
  }
  // O, X and pause all choose the selected item; their presses are swallowed first, whether or not
  // the menu is open.
  if (button_pressed(4, 0) || button_pressed(5, 0) || button_pressed(6, 0)) {
    for (int32_t b = 4; b <= 6; b++) swallow(b);
    if (pause_menu.count > 0 && app.pause_state != TOVO_PAUSE_CLOSED) choose(pause_menu.item[pause_menu.selected].type);
  }
  if (!tarq_state.paused && app.pause_state == TOVO_PAUSE_CLOSED) block_buttons();
}
