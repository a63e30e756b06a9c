// The engine's command-line options. Each option name is compared over the
// length of the table's name only, so an argument matches every name it
// begins with; the last match in table order wins.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/config.h"
#include "engine/data/math.h"
#include "engine/log.h"
#include "engine/log_format.h"
#include "engine/platform/window.h"
#include "engine/tarq.h"

namespace {

enum option_kind { OPT_NUMBER, OPT_TEXT, OPT_RECT, OPT_FLAG };

enum option_id {
  O_WIDTH,
  O_HEIGHT,
  O_SHOW_FPS,
  O_WINDOWED,
  O_WINDOW_X,
  O_WINDOW_Y,
  O_FRAMELESS,
  O_FULLSCREEN_METHOD,
  O_FOREGROUND_SLEEP_MS,
  O_SOUND_VOLUME,
  O_MUSIC_VOLUME,
  O_MIX_BUFFER_SIZE,
  O_SOFTWARE_BLIT,
  O_HOME,
  O_DESKTOP,
  O_PIXEL_PERFECT,
  O_DRAW_RECT,
  O_TIMEOUT,
  O_HEADLESS,
  O_PERF_TIMING,
  O_FRAMEBUFFER,
  O_X,
  O_BACKGROUND_SLEEP_MS,
  O_EMULATE_TEXTINPUT,
  O_DEFERRED_DEALLOC,
  O_EXT_DISPLAY,
  O_PREBLIT_SCALE,
  O_DISPLAY,
  O_LOG_SYSTEM_INFO,
  O_COUNT
};

struct option_row {
  const char* name;
  option_id id;
  option_kind kind;
};

// clang-format off
const option_row option_table[] = {
    {"width", O_WIDTH, OPT_NUMBER},
    {"height", O_HEIGHT, OPT_NUMBER},
    {"show_fps", O_SHOW_FPS, OPT_NUMBER},
    {"windowed", O_WINDOWED, OPT_NUMBER},
    {"window_x", O_WINDOW_X, OPT_NUMBER},
    {"window_y", O_WINDOW_Y, OPT_NUMBER},
    {"frameless", O_FRAMELESS, OPT_NUMBER},
    {"fullscreen_method", O_FULLSCREEN_METHOD, OPT_NUMBER},
    {"foreground_sleep_ms", O_FOREGROUND_SLEEP_MS, OPT_NUMBER},
    {"sound_volume", O_SOUND_VOLUME, OPT_NUMBER},
    {"sound", O_SOUND_VOLUME, OPT_NUMBER},
    {"music_volume", O_MUSIC_VOLUME, OPT_NUMBER},
    {"music", O_MUSIC_VOLUME, OPT_NUMBER},
    {"mix_buffer_size", O_MIX_BUFFER_SIZE, OPT_NUMBER},
    {"software_blit", O_SOFTWARE_BLIT, OPT_NUMBER},
    {"software_blitter", O_SOFTWARE_BLIT, OPT_NUMBER},
    {"home", O_HOME, OPT_TEXT},
    {"desktop", O_DESKTOP, OPT_TEXT},
    {"pixel_perfect", O_PIXEL_PERFECT, OPT_NUMBER},
    {"draw_rect", O_DRAW_RECT, OPT_RECT},
    {"timeout", O_TIMEOUT, OPT_NUMBER},
    {"headless", O_HEADLESS, OPT_FLAG},
    {"perf_timing", O_PERF_TIMING, OPT_NUMBER},
    {"framebuffer", O_FRAMEBUFFER, OPT_FLAG},
    {"x", O_X, OPT_FLAG},  // any name whose first letter is x
    {"background_sleep_ms", O_BACKGROUND_SLEEP_MS, OPT_NUMBER},
    {"emulate_textinput", O_EMULATE_TEXTINPUT, OPT_NUMBER},
    {"deferred_dealloc", O_DEFERRED_DEALLOC, OPT_NUMBER},
    {"ext_display", O_EXT_DISPLAY, OPT_NUMBER},
    {"preblit_scale", O_PREBLIT_SCALE, OPT_NUMBER},
    {"display", O_DISPLAY, OPT_NUMBER},
    {"log_system_info", O_LOG_SYSTEM_INFO, OPT_NUMBER},
};
// clang-format on

// A decimal integer at the start of the text, 0 when there is none; values
// beyond the int32 range are held at its ends. `end` gets the first unread byte.
int32_t read_int(const char* text, const char** end) {
  char* stop = nullptr;
  long v = strtol(text, &stop, 10);
  if (end) *end = stop;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void set_flag(option_id id) {
  if (id == O_FRAMEBUFFER) cconfig.framebuffer = 1;
  else cconfig.headless = 1;
}

// Paths given as options must fit their 1024-byte settings; a longer text
// is refused and the setting keeps its value.
void set_text(char* dst, const char* option, const char* text) {
  if (strlen(text) >= static_cast<size_t>(TARQ_PATH_MAX)) {
    tarq_logf("** option -%s: text of %zu bytes is too long; ignored\n", option, strlen(text));
    return;
  }
  snprintf(dst, TARQ_PATH_MAX, "%s", text);
}

// "x,y,w,h": as many of the four numbers as the text holds.
void set_draw_rect(const char* text) {
  int32_t* fields[4] = {&cconfig.draw_rect_x, &cconfig.draw_rect_y, &cconfig.draw_rect_w, &cconfig.draw_rect_h};
  cconfig.draw_rect_x = 0;
  cconfig.draw_rect_y = 0;
  cconfig.draw_rect_w = 4096;
  cconfig.draw_rect_h = 4096;
  const char* p = text;
  for (int i = 0; i < 4; i++) {
    if (i > 0) {
      if (*p != ',') return;
      p++;
    }
    const char* end = nullptr;
    int32_t v = read_int(p, &end);
    if (end == p) return;
    *fields[i] = v;
    p = end;
  }
}

// The setting a number option sets; null for the others.
int32_t* number_field(option_id id) {
  tarq_config& c = cconfig;
  switch (id) {
    case O_WIDTH: return &c.window_width;
    case O_HEIGHT: return &c.window_height;
    case O_SHOW_FPS: return &c.show_fps;
    case O_WINDOWED: return &c.windowed;
    case O_WINDOW_X: return &c.window_x;
    case O_WINDOW_Y: return &c.window_y;
    case O_FRAMELESS: return &c.frameless;
    case O_FULLSCREEN_METHOD: return &c.fullscreen_method;
    case O_FOREGROUND_SLEEP_MS: return &c.foreground_sleep_ms;
    case O_SOUND_VOLUME: return &c.sound_volume;
    case O_MUSIC_VOLUME: return &c.music_volume;
    case O_MIX_BUFFER_SIZE: return &c.mix_buffer_size;
    case O_SOFTWARE_BLIT: return &c.software_blit;
    case O_PIXEL_PERFECT: return &c.pixel_perfect;
    case O_TIMEOUT: return &c.timeout;
    case O_PERF_TIMING: return &c.perf_timing;
    case O_BACKGROUND_SLEEP_MS: return &c.background_sleep_ms;
    case O_EMULATE_TEXTINPUT: return &c.emulate_textinput;
    case O_DEFERRED_DEALLOC: return &c.deferred_dealloc;
    case O_EXT_DISPLAY: return &c.ext_display;
    case O_PREBLIT_SCALE: return &c.preblit_scale;
    case O_DISPLAY: return &c.display;
    case O_LOG_SYSTEM_INFO: return &c.log_system_info;
    default: return nullptr;
  }
}

// What the last pass gave a number option: the argument that named it
// (empty when the pass gave none; cut to its first 40 characters) and the
// setting's value before the pass.
struct given_option {
  char name[41];
  int32_t before;
};
given_option given[O_COUNT];

void set_value(const option_row& row, const char* name, const char* text) {
  if (row.kind == OPT_TEXT) {
    set_text(row.id == O_HOME ? cconfig.home_path : cconfig.desktop_path, row.name, text);
    return;
  }
  if (row.kind == OPT_RECT) {
    set_draw_rect(text);
    return;
  }
  int32_t* field = number_field(row.id);
  if (!field) return;
  given_option& g = given[row.id];
  if (!g.name[0]) g.before = *field;
  snprintf(g.name, sizeof g.name, "%s", name);
  int32_t v = read_int(text, nullptr);
  if (row.id == O_TIMEOUT) v = tarq_clamp(v, 1, 240);
  if (row.id == O_PREBLIT_SCALE) v = tarq_clamp(v, 0, 8);
  *field = v;
}

// The ranges of the options whose settings config.txt keeps.
struct option_range {
  option_id id;
  tarq_switch_range range;
};

const option_range option_ranges[] = {
    {O_SOUND_VOLUME, {0, TARQ_VOLUME_MAX, true, false}},
    {O_MUSIC_VOLUME, {0, TARQ_VOLUME_MAX, true, false}},
    {O_FOREGROUND_SLEEP_MS, {0, TARQ_SLEEP_MS_MAX, true, false}},
    {O_BACKGROUND_SLEEP_MS, {0, TARQ_SLEEP_MS_MAX, true, false}},
    {O_FULLSCREEN_METHOD, {0, TARQ_FULLSCREEN_METHOD_MAX, false, false}},
    {O_MIX_BUFFER_SIZE, {TARQ_MIX_BUFFER_MIN, TARQ_MIX_BUFFER_MAX, false, true}},
};

void say(const char* text, bool report) {
  if (!report) return;
  fputs(text, stderr);
  tarq_debug(text);
}

// The window size the pass gave, with the other side as it stood: one no
// window can have is refused whole.
void check_window_size(bool report) {
  const given_option& w = given[O_WIDTH];
  const given_option& h = given[O_HEIGHT];
  if (!w.name[0] && !h.name[0]) return;
  const int32_t x = cconfig.window_width, y = cconfig.window_height;
  if (tarq_window_size_usable(x, y)) return;
  char names[128] = "";
  if (w.name[0]) snprintf(names, sizeof names, "%s %d", w.name, static_cast<int>(x));
  if (h.name[0])
    snprintf(names + strlen(names), sizeof names - strlen(names), "%s%s %d", w.name[0] ? " " : "", h.name,
             static_cast<int>(y));
  char text[256];
  snprintf(text, sizeof text, "%s: a window of %d x %d cannot be used (each side %d to %d); ignored\n", names,
           static_cast<int>(x), static_cast<int>(y), static_cast<int>(TARQ_WINDOW_SIDE_MIN),
           static_cast<int>(TARQ_WINDOW_SIDE_MAX));
  say(text, report);
  if (w.name[0]) cconfig.window_width = w.before;
  if (h.name[0]) cconfig.window_height = h.before;
}

}  // namespace

bool tarq_switch_value(const char* name, int32_t v, const tarq_switch_range& range, bool report, int32_t* out) {
  if ((v >= range.lo && v <= range.hi) || (range.zero_too && v == 0)) {
    *out = v;
    return true;
  }
  char text[160];
  int n = snprintf(text, sizeof text, "%.40s %d: out of range (%s%d to %d); ", name, static_cast<int>(v),
                   range.zero_too ? "0, or " : "", static_cast<int>(range.lo), static_cast<int>(range.hi));
  if (range.clamp) *out = tarq_clamp(v, range.lo, range.hi);
  if (range.clamp) snprintf(text + n, sizeof text - n, "%d is used\n", static_cast<int>(*out));
  else snprintf(text + n, sizeof text - n, "ignored\n");
  say(text, report);
  return range.clamp;
}

void tarq_check_arguments(bool report) {
  for (const option_range& r : option_ranges) {
    const given_option& g = given[r.id];
    int32_t* field = number_field(r.id);
    if (g.name[0] && !tarq_switch_value(g.name, *field, r.range, report, field)) *field = g.before;
  }
  check_window_size(report);
}

void tarq_process_arguments(int argc, char** argv) {
  for (given_option& g : given) g = given_option{};
  if (argc < 2 || !argv) return;
  const option_row* pending = nullptr;
  const char* pending_name = nullptr;  // the argument that named it
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!arg) break;
    if (arg[0] == '&' || arg[0] == '|' || arg[0] == '>') break;
    if (arg[0] == '-') {
      const char* name = arg + 1;
      for (const option_row& row : option_table) {
        if (strncmp(name, row.name, strlen(row.name)) != 0) continue;
        if (row.kind == OPT_FLAG) {
          set_flag(row.id);
          pending = nullptr;
        } else {
          pending = &row;
          pending_name = arg;
        }
      }
      continue;
    }
    if (pending) {
      set_value(*pending, pending_name, arg);
      pending = nullptr;
    }
  }
}
