/*
 * One message bar at the foot of the screen, shared through message_bar. show_message stores the
 * text, together with a start time and an end time that includes TOVO_MESSAGE_EXTRA_MS.
 * draw_message_bar, called each frame with the clock, draws the bar while it lasts, sliding it in
 * and out through tovo_message_offset. Two exact texts select a framed devkit layout with a
 * picture. When no message is showing, the hover text is drawn instead, and it is cleared on every
 * draw, so whoever sets it must set it again each frame.
 */
#include "player/message.h"

#include <cstdio>
#include <cstring>

#include "console/run/run_state.h"
#include "engine/data/gfx.h"
#include "player/shell_state.h"

tovo_message_bar message_bar;

namespace {

constexpr int32_t BAR_COLOUR = 8;
constexpr size_t BAR_CHARS = 32;  // characters on one line of the bar
constexpr int32_t BAR_LINE = 6;   // pixels a line
constexpr int32_t HOVER_COLOUR = 2;
constexpr int32_t MOUSE_PICTURE = 226;
constexpr int32_t KEYBOARD_PICTURE = 227;

void picture_at(tarq_bitmap* page, int32_t item, int32_t x, int32_t y) {
  if (tarq_bitmap* b = tovo_shell_resource(item)) tarq_draw_sprite(b, page, 0, 0, x, y, b->width, b->height);
}

// The framed bars of the devkit notices, with their mouse or keyboard picture.
void draw_devkit_bar(tarq_bitmap* page, int32_t o, bool mouse) {
  tarq_rect(page, 0, 119 + o, 101, 127 + o, 0);
  tarq_rectfill(page, 1, 120 + o, mouse ? 100 : 127, 126 + o, 6);
  tovo_shell_text_at(page, message_bar.text, mouse ? 19 : 3, 122 + o, 1);
  if (mouse) picture_at(page, MOUSE_PICTURE, 2, 112 + o);
  else picture_at(page, KEYBOARD_PICTURE, 109, 112 + o);
}

}  // namespace

void show_message(const char* text, int32_t ms) {
  int32_t now = tovo_clock();
  // A null text gives an empty message, and a longer text is cut to TOVO_MESSAGE_SIZE - 1
  // characters so the terminator always fits.
  size_t n = text ? strnlen(text, TOVO_MESSAGE_SIZE - 1) : 0;
  if (n) memcpy(message_bar.text, text, n);
  message_bar.text[n] = 0;
  message_bar.start = now;
  message_bar.end = now + ms + TOVO_MESSAGE_EXTRA_MS;
  message_bar.colour = 15;
}

// The format gets exactly two integers. Output past 259 characters is cut here, and again by
// show_message's own limit.
void show_message_2(const char* format, int32_t ms, int32_t a, int32_t b) {
  char text[260];
  snprintf(text, sizeof text, format, a, b);
  show_message(text, ms);
}

// How far down, in pixels, the bar sits: 1 pixel per 20 ms inside the first or last
// TOVO_MESSAGE_SLIDE_MS. At the start and at the end it is SLIDE_MS / 20 down, and 0 in between. A
// start of 0 means nothing was ever shown. The end test comes first, so in a message shorter than
// two slides the sliding out wins.
int32_t tovo_message_offset(int32_t now) {
  if (message_bar.start == 0) return 0;
  if (now > message_bar.end - TOVO_MESSAGE_SLIDE_MS) return (now - message_bar.end + TOVO_MESSAGE_SLIDE_MS) / 20;
  if (now < message_bar.start + TOVO_MESSAGE_SLIDE_MS) return (message_bar.start - now + TOVO_MESSAGE_SLIDE_MS) / 20;
  return 0;
}

void draw_message_bar(tarq_bitmap* page, int32_t now) {
  if (page && now < message_bar.end) {
    int32_t o = tovo_message_offset(now);
    // Only these two exact strings get the framed devkit layout; any other text uses the plain
    // bar.
    if (strcmp(message_bar.text, "devkit mouse enabled") == 0) {
      draw_devkit_bar(page, o, true);
    } else if (strcmp(message_bar.text, "devkit keyboard enabled") == 0) {
      draw_devkit_bar(page, o, false);
    } else {
      // A text longer than the bar's 32 characters (a saved file's path)
      // takes more lines, the bar growing upwards: nothing of it is cut.
      size_t n = strlen(message_bar.text);
      // For example, a 70-character text needs (70 + 31) / 32 = 3 lines, so the top moves up to
      // 121 - 12 = 109.
      int32_t lines = n <= BAR_CHARS ? 1 : (int32_t)((n + BAR_CHARS - 1) / BAR_CHARS);
      int32_t top = 121 - (lines - 1) * BAR_LINE;
      tarq_rectfill(page, 0, top + o, 128, 127 + o, BAR_COLOUR);
      for (int32_t i = 0; i < lines; i++) {
        char line[BAR_CHARS + 1];
        // Each line copies at most 32 characters, starting at its own offset into the text.
        snprintf(line, sizeof line, "%s", message_bar.text + (size_t)i * BAR_CHARS);
        tovo_shell_text_at(page, line, 1, top + 1 + i * BAR_LINE + o, message_bar.colour);
      }
    }
  } else if (page && message_bar.hover[0]) {
    tarq_rectfill(page, 0, 121, 128, 127, BAR_COLOUR);
    tovo_shell_text_at(page, message_bar.hover, 1, 122, HOVER_COLOUR);
  }
  message_bar.hover[0] = 0;
}
