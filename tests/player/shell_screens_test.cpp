// The shell's own pages drawn with the build's data pod, read back from the
// page they were drawn on: the pause menu's pointer stands clear of its
// frame, and the controls page's title and button lamps can be told apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/gfx.h"
#include "engine/data/pod.h"
#include "engine/data/text_layout.h"
#include "engine/formats/pod_file.h"
#include "engine/platform/events.h"
#include "player/pause_menu.h"
#include "player/shell_state.h"
#include "tests/player/built_datapod.h"

namespace {

constexpr uint8_t WHITE = 7;

struct shell_screens : ::testing::Test {
  tarq_pod* pod = nullptr;
  tarq_bitmap* page = nullptr;
  int32_t saved_spacing = 0;
  void SetUp() override {
    pod = tarq_load_pod(built_datapod().c_str());
    ASSERT_NE(pod, nullptr);
    shell.resources = tarq_load_pod_item(pod, 1);
    shell.font = tarq_load_pod_item(pod, 2);
    ASSERT_TRUE(shell.resources && shell.font);
    page = tarq_create_bitmap(128, 128, 8);
    saved_spacing = tarq_get_text_spacing();
    tarq_set_text_spacing(1);  // the player's spacing
    tarq_release_keys();
  }
  void TearDown() override {
    tarq_set_text_spacing(saved_spacing);
    tarq_destroy_bitmap(page);
    shell.resources = tarq_destroy_pod(shell.resources);
    shell.font = tarq_destroy_pod(shell.font);
    tarq_destroy_pod(pod);
    app.pause_state = 0;
  }
  // The 8x8 patch of the page at (x, y), as text rows ('#' white).
  std::string patch(int32_t x, int32_t y) const {
    std::string rows;
    for (int32_t j = 0; j < 8; j++) {
      for (int32_t i = 0; i < 8; i++) rows += page->rows[y + j][x + i] == WHITE ? '#' : '.';
      rows += '\n';
    }
    return rows;
  }
};

int differing(const std::string& a, const std::string& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
  return n;
}

}  // namespace

// The selected item's pointer sits one column clear of the frame's left
// edge (x 24), not against it.
TEST_F(shell_screens, PauseMenuPointerStandsClearOfItsFrame) {
  app.pause_state = TOVO_PAUSE_MENU;
  build_paused_menu();
  pause_menu.selected = 0;
  draw_paused_menu(page);
  const int32_t h = ((pause_menu.count + 1) * 8) / 2;
  const int32_t pointer_y = 8 * 0 - h + 69;
  int pointer_pixels = 0, touching = 0;
  for (int32_t y = pointer_y; y < pointer_y + 7; y++) {
    EXPECT_EQ(page->rows[y][24], WHITE) << "the frame's edge at row " << y;
    touching += page->rows[y][25] == WHITE;
    for (int32_t x = 26; x < 32; x++) pointer_pixels += page->rows[y][x] == WHITE;
  }
  EXPECT_EQ(touching, 0) << "the pointer runs into the frame";
  EXPECT_GE(pointer_pixels, 10) << "no pointer drawn";
}

// The controls page: the letters of its title stand apart (eight letters,
// eight runs of lit columns), and the six button lamps of a player each show
// a glyph that differs clearly from the others'.
TEST_F(shell_screens, ControlsPageTitleAndLampsCanBeToldApart) {
  app.pause_state = TOVO_PAUSE_CONTROLS;
  draw_paused_controls_menu(page);
  tarq_bitmap* picture = (tarq_bitmap*)cpod_get_item(shell.resources, 246, TARQ_ITEM_BITMAP);
  ASSERT_NE(picture, nullptr);
  const int32_t left = 64 - picture->width / 2, top = 64 - picture->height / 2;

  // The title "controls" on the first rows of the picture.
  int runs = 0;
  bool in_run = false;
  for (int32_t x = left + 2; x < left + picture->width - 2; x++) {
    bool lit = false;
    for (int32_t y = top + 3; y < top + 10; y++) lit = lit || page->rows[y][x] == WHITE;
    if (lit && !in_run) runs++;
    in_run = lit;
  }
  EXPECT_EQ(runs, 8) << "the title's letters run together";

  // Player 0's lamps: the four directions in a row, then O and X.
  std::vector<std::string> lamps;
  for (int32_t j = 0; j < 4; j++) lamps.push_back(patch(82 - picture->width / 2 + 8 * j, 78 - picture->height / 2));
  lamps.push_back(patch(82 - picture->width / 2, 89 - picture->height / 2));
  lamps.push_back(patch(90 - picture->width / 2, 89 - picture->height / 2));
  const char* names[] = {"left", "right", "up", "down", "O", "X"};
  for (size_t a = 0; a < lamps.size(); a++)
    for (size_t b = a + 1; b < lamps.size(); b++)
      EXPECT_GE(differing(lamps[a], lamps[b]), 8) << names[a] << " and " << names[b] << " look alike\n"
                                                  << lamps[a] << "\n"
                                                  << lamps[b];
}
