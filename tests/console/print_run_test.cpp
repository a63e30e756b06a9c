// print inside a running cart: a wait ends the frame, the run loop finishes
// the text on later ticks before the program goes on, and the cart's console
// lines scroll unless it turns scrolling off while it runs.
#include <string>

#include "console/machine/machine_record.h"
#include "console/print/console_print.h"
#include "console/print/print.h"
#include "console/print/print_pending.h"
#include "console/run/run_record.h"
#include "engine/data/pod.h"
#include "engine/data/text.h"
#include "tests/support/cart_harness.h"
#include "tests/support/synthetic_font.h"

namespace {

class PrintRunTest : public tovo_test::CartHarness {
 protected:
  tarq_pod* font = nullptr;
  tarq_pod* saved = nullptr;

  void SetUp() override {
    CartHarness::SetUp();
    font = make_synthetic_font_pod();
    saved = tovo_console_font();
    tovo_set_console_font(font);
    init_print_context();
  }
  void TearDown() override {
    init_print_context();
    CartHarness::TearDown();
    tovo_set_console_font(saved);
    tarq_destroy_pod(font);
  }
  // The glyph code drawn in colour v in the narrow cell at (x, y).
  int code_at(int x, int y, uint8_t v) {
    int code = 0;
    for (int r = 0; r < 2; r++) {
      for (int j = 0; j < 4; j++) {
        if (pstate().screens[0]->pixels[(y + r) * 128 + x + j] == v) code |= 1 << (4 * r + j);
      }
    }
    return code;
  }
};

TEST_F(PrintRunTest, AWaitSpansTicksAndHoldsTheProgram) {
  start("cls() w = print('a\\^3b', 0, 0, 7) after = 1");
  tick();
  EXPECT_EQ(code_at(0, 0, 7), 'a');
  EXPECT_EQ(code_at(4, 0, 7), 0);
  EXPECT_EQ(global("w"), "nil");
  EXPECT_EQ(global("after"), "nil");
  tick(3);  // three frames waited
  EXPECT_EQ(code_at(4, 0, 7), 0);
  EXPECT_EQ(global("after"), "nil");
  tick();
  EXPECT_EQ(code_at(4, 0, 7), 'b');
  EXPECT_EQ(global("after"), "1");
}

TEST_F(PrintRunTest, ARunDropsAWaitingPrint) {
  start("cls() print('a\\^9b', 0, 0, 7)");
  tick();
  EXPECT_EQ(code_at(0, 0, 7), 'a');
  ASSERT_TRUE(print_text_pending());
  // A new run starts at once: the old text neither holds it nor goes on.
  start("x = 1");
  EXPECT_FALSE(print_text_pending());
  tick();
  EXPECT_EQ(global("x"), "1");
  tick(12);
  EXPECT_EQ(code_at(4, 0, 7), 0);
}

TEST_F(PrintRunTest, CartLinesScrollUnlessBit6Of5f36) {
  // Each scroll charges 65536 cycles (doubled): the loop spans slices.
  start("cls() for i = 1, 30 do print('x') end done = peek(0x5f27)");
  tick(30);
  EXPECT_EQ(global("done"), "120");
  start("cls() poke(0x5f36, 0x40) for i = 1, 30 do print('x') end done = peek(0x5f27)");
  tick();
  EXPECT_EQ(global("done"), "180");
}

// A console line holds 32 characters: 32 take one line, 33 two. The lines a
// message takes are cleared first (to colour 0), and at the bottom of the
// screen the room for all of them is made before any is drawn, so that a
// long message scrolls up whole with what stood above it.
TEST_F(PrintRunTest, ConsoleLinesWrapAt32CharactersAndMakeRoomFirst) {
  const int32_t running = run_state().running, exec = run_state().exec;
  run_state().running = 0;
  run_state().exec = 0;
  // The test font's glyphs fill their 4-pixel cell, the console font's leave
  // a column for the spacing: no spacing here keeps 4 pixels a character.
  const int32_t spacing = tarq_fonts.tarq_font_spacing;
  tarq_fonts.tarq_font_spacing = 0;
  tarq_bitmap* const saved_target = pstate().draw_target;
  pstate().draw_target = pstate().screens[0];  // console lines go to the draw target
  pstate().camera_y = 0;
  pstate().cursor_x = 0;
  uint8_t* px = pstate().screens[0]->pixels;
  auto pattern = [](int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 5 + 1); };
  auto fill = [&] {
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++) px[y * 128 + x] = pattern(x, y);
  };
  // Rows y0..y1 hold nothing but text (7) on cleared ground (0).
  auto cleared = [&](int y0, int y1) {
    for (int y = y0; y <= y1; y++)
      for (int x = 0; x < 128; x++)
        if (px[y * 128 + x] != 0 && px[y * 128 + x] != 7) return false;
    return true;
  };
  auto untouched = [&](int y, int shift) {
    for (int x = 0; x < 128; x++)
      if (px[y * 128 + x] != pattern(x, y + shift)) return false;
    return true;
  };

  fill();
  pstate().cursor_y = 0;
  tovo_print_col(std::string(32, 'a').c_str(), 7);
  EXPECT_EQ(pstate().cursor_y, 6);
  EXPECT_EQ(code_at(0, 0, 7), 'a');
  EXPECT_EQ(code_at(124, 0, 7), 'a');
  EXPECT_TRUE(cleared(0, 5));
  EXPECT_TRUE(untouched(6, 0));

  fill();
  pstate().cursor_y = 0;
  tovo_print_col((std::string(31, 'a') + "bc").c_str(), 7);
  EXPECT_EQ(pstate().cursor_y, 12);
  EXPECT_EQ(code_at(124, 0, 7), 'b');
  EXPECT_EQ(code_at(0, 6, 7), 'c');  // the 33rd character on the second line
  EXPECT_TRUE(cleared(0, 11));
  EXPECT_TRUE(untouched(12, 0));

  // Three lines from the last line of the screen: two scrolls make their
  // room, then they are drawn, then the cursor's new line scrolls once more.
  fill();
  pstate().cursor_y = 120;
  tovo_print_col((std::string(32, 'a') + std::string(32, 'b') + "c").c_str(), 7);
  EXPECT_EQ(pstate().cursor_y, 120);
  EXPECT_EQ(code_at(0, 102, 7), 'a');
  EXPECT_EQ(code_at(0, 108, 7), 'b');
  EXPECT_EQ(code_at(0, 114, 7), 'c');
  EXPECT_TRUE(cleared(102, 127));
  for (int y = 0; y < 102; y++) ASSERT_TRUE(untouched(y, 18)) << y;  // moved up by three lines

  pstate().draw_target = saved_target;
  tarq_fonts.tarq_font_spacing = spacing;
  run_state().running = running;
  run_state().exec = exec;
}

TEST_F(PrintRunTest, OnlyARunningCartKeepsConsoleLinesFromScrolling) {
  start("poke(0x5f36, 0x40)");
  tick();
  ASSERT_EQ(pstate().ram[0x5f36], 0x40);
  const int32_t running = run_state().running, program = run_state().program;
  const struct {
    const char* what;
    int32_t running, program, cursor_y;
  } cases[] = {
      {"the cart runs", 1, 1, 126},
      {"the cart has stopped", 0, 1, 120},
      {"a prompt line", 1, 0, 120},
  };
  for (const auto& c : cases) {
    run_state().running = c.running;
    run_state().program = c.program;
    pstate().camera_y = 0;
    pstate().cursor_y = 120;
    tovo_print_col("x", 7);
    EXPECT_EQ(pstate().cursor_y, c.cursor_y) << c.what;
  }
  run_state().running = running;
  run_state().program = program;
}

}  // namespace
