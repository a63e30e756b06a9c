// The shell's state records and their defaults.
#include "player/shell_state.h"

#include <cstring>

#include "engine/data/gfx.h"
#include "engine/data/pod.h"
#include "engine/data/text.h"

// Both records have static storage, so they start zeroed before any default is set.
tovo_app_state app;
tovo_shell_state shell;

// Sets only the nonzero defaults, plus splore_filter explicitly to 0. Shell start-up zeroes app
// just before calling this and reads the command line after it.
void set_default_app_config() {
  app.show_backup_messages = 1;
  app.host_framerate_control = 1;
  app.shift_glyphs = 1;
  app.tab_width = 1;
  app.record_activity_log = 1;
  app.check_for_cart_updates = 1;
  app.allow_function_keys = 1;
  app.enable_gpio = 1;
  app.gif_len = 16;
  app.gpio_base = -1;
  app.auto_hide_mouse_cursor = 5;
  app.screenshot_scale = 3;
  app.gif_scale = 3;
  app.splore_filter = 0;
}

// Running mode alone is not enough; program_started must also be nonzero.
bool tovo_cart_is_running() { return shell.mode == TOVO_MODE_RUNNING && shell.program_started != 0; }

void tovo_shell_text_at(tarq_bitmap* page, const char* text, int32_t x, int32_t y, int32_t colour) {
  if (shell.font) tarq_draw_text_ex(page, text, shell.font, x, y, TARQ_TEXT_ONE_COLOUR, (uint32_t)colour);
}

tarq_bitmap* tovo_shell_resource(int32_t item) {
  return shell.resources ? (tarq_bitmap*)cpod_get_item(shell.resources, item, TARQ_ITEM_BITMAP) : nullptr;
}
