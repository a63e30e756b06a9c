// The cart browser's actions: the per-cart menu, entering folders, starting
// local carts, searches, and list pages fetched from a local server.
#include <gtest/gtest.h>

#include <SDL_scancode.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "console/bindings/stat.h"
#include "console/machine/button.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/data/gfx.h"
#include "engine/formats/png.h"
#include "engine/platform/events.h"
#include "engine/platform/host.h"
#include "engine/tarq.h"
#include "player/browser/splore.h"
#include "player/browser/splore_download.h"
#include "player/browser/splore_keys.h"
#include "player/browser/splore_menu.h"
#include "player/browser/splore_shutdown.h"
#include "player/cart/disk_state.h"
#include "player/message.h"
#include "player/pause_menu.h"
#include "player/shell_state.h"
#include "tests/player/disk_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/process.h"

namespace {

// Each test starts in the local list rooted at the fixture's temporary folder, with any earlier
// download, menu, message and pending action cleared; SetUp and TearDown both shut the browser
// down because its state is global and outlives a single test.
struct splore_menu_test : disk_fixture {
  int32_t saved_timeout = 0;
  void SetUp() override {
    disk_fixture::SetUp();
    splore_shutdown();
    cancel_download(nullptr);
    splore_set_bbs_base("http://127.0.0.1:9");  // nothing listens: no request leaves the machine
    app.kiosk = 0;
    splore.list_index = SPLORE_LIST_LOCAL;
    // The trailing slash matters: folder paths are built by appending to the root, and an empty
    // current_folder means the root itself.
    snprintf(shell.root_path, sizeof shell.root_path, "%s/", dir.path.c_str());
    shell.current_folder[0] = 0;
    shell.sub_mode = 2;
    run_state().pending_action = 0;
    cart_menu = {};
    message_bar = {};
    // cconfig is global, so the old timeout is kept here and put back in TearDown before the next
    // test reads it.
    saved_timeout = cconfig.timeout;
    cconfig.timeout = 30;
  }
  void TearDown() override {
    cancel_download(nullptr);
    cconfig.timeout = saved_timeout;
    splore_shutdown();
    shell.root_path[0] = shell.current_folder[0] = 0;
    shell.sub_mode = 0;
    run_state().pending_action = 0;
    disk_fixture::TearDown();
  }
  // Copies only the first count labels, so whole menus compare in one EXPECT_EQ and stale entries
  // past count never show.
  std::vector<std::string> menu_labels() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < cart_menu.count; i++) out.push_back(cart_menu.items[i].label);
    return out;
  }
  // The actions read both splore.list_index and that list's selected field, so both are set
  // together.
  void select(int32_t list, int32_t index) {
    splore.list_index = list;
    splore.lists[list].selected = index;
  }
};

TEST_F(splore_menu_test, CartMenusFollowTheItemAndTheList) {
  // The first row has the id 4321 and no file name; the second has no id and the file name
  // mine.kx, so the two rows open different menus.
  write_file(appdata + "favourites.txt", "|4321 |9 |2 |maker |  |far cart\n|  |  |0 |x |mine.kx |mine\n");
  splore_enter();
  select(SPLORE_LIST_FAVOURITES, 0);
  ASSERT_TRUE(cart_menu_pop());
  EXPECT_EQ(menu_labels(),
            (std::vector<std::string>{"run cart", "options", "remove from favourites", "carts by @maker",
                                      "similar carts", "search bbs thread", "open thread in browser", "[back]"}));
  // Without an id the menu keeps only the items that need no bulletin-board data: run, options,
  // remove and back.
  select(SPLORE_LIST_FAVOURITES, 1);
  ASSERT_TRUE(cart_menu_pop());
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"run cart", "options", "remove from favourites", "[back]"}));

  // Options opens a submenu ending in "back"; each back climbs one level, and the second one
  // closes the menus entirely.
  process_cart_menu_action(SPLORE_ACT_OPTIONS);
  EXPECT_EQ(cart_menu.which, SPLORE_MENU_OPTIONS);
  EXPECT_EQ(menu_labels().back(), "back");
  process_cart_menu_action(SPLORE_ACT_BACK);
  EXPECT_EQ(cart_menu.which, SPLORE_MENU_CART);
  process_cart_menu_action(SPLORE_ACT_BACK);
  EXPECT_EQ(cart_menu.which, SPLORE_MENU_NONE);

  // Removing a favourite closes the menu inside the favourites list.
  ASSERT_TRUE(cart_menu_pop());
  // After removal the file must begin with the remaining |4321 row, and mine.kx must no longer
  // count as a favourite.
  process_cart_menu_action(SPLORE_ACT_FAVOURITE);
  EXPECT_EQ(cart_menu.which, SPLORE_MENU_NONE);
  EXPECT_EQ(is_favourite("", "mine.kx"), 0);
  EXPECT_EQ(read_file(appdata + "favourites.txt").find("|4321"), 0u);
}

TEST_F(splore_menu_test, ANewerVersionReplacesTheFavouriteAndIsFetched) {
  write_file(appdata + "favourites.txt", "|4321 |9 |2 |maker |  |far cart\n");
  splore_enter();
  select(SPLORE_LIST_FAVOURITES, 0);
  // The info file for 4321 names the lid 4321-2 and a new title; the update takes both from it,
  // and the stored title comes out lower-cased.
  char nfo[TARQ_PATH_MAX];
  get_bbs_cart_filename_nfo("4321", nfo);
  write_file(nfo, "lid: 4321-2\ntitle: Far Cart Two\nauthor: maker\nmid: 10\ncatsub: 2\n");
  splore.newer_version = 1;
  splore_update_cartridge_to_newer_version();
  EXPECT_EQ(splore.newer_version, 0);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_FAVOURITES].items[0].title, "far cart two");
  EXPECT_EQ(read_file(appdata + "favourites.txt").find("|4321-2 "), 0u);
  // The download for 4321-2 starts against the base from SetUp, where nothing listens, so it stays
  // running until TearDown cancels it.
  EXPECT_EQ(splore_download_state(), SPLORE_DOWNLOAD_RUNNING);
  EXPECT_NE(std::string(splore.download.file).find("bbs/carts/4321-2.kx.png"), std::string::npos)
      << splore.download.file;
}

TEST_F(splore_menu_test, FoldersAreEnteredAndLeftButNeverEscaped) {
  mkdir(file("games").c_str(), 0755);
  write_file(file("games/inner.kx"), "x");
  splore_enter();
  ASSERT_GE(splore.lists[SPLORE_LIST_LOCAL].count, 1);
  ASSERT_STREQ(splore.lists[SPLORE_LIST_LOCAL].items[0].title, "games");
  select(SPLORE_LIST_LOCAL, 0);
  action_current_splore_item();
  EXPECT_STREQ(shell.current_folder, "games/");
  ASSERT_GE(splore.lists[SPLORE_LIST_LOCAL].count, 1);
  ASSERT_STREQ(splore.lists[SPLORE_LIST_LOCAL].items[0].title, "..");
  action_current_splore_item();  // ".." goes back up
  EXPECT_STREQ(shell.current_folder, "");

  // A folder item that would lead outside the cart folder is ignored.
  splore_item& first = splore.lists[SPLORE_LIST_LOCAL].items[0];
  // "../.." would climb above the root, so the action leaves current_folder empty instead of
  // following it.
  strcpy(first.title, "../..");
  action_current_splore_item();
  EXPECT_STREQ(shell.current_folder, "");
}

TEST_F(splore_menu_test, LocalCartsRunOrSayTheyCannotLoad) {
  write_text_cart(file("hello.kx"), "print(\"hi\")");
  // A file with the cart extension but unreadable content appears in the list and sorts before
  // "hello".
  write_file(file("broken.kx"), "not a cart");
  splore_enter();
  ASSERT_EQ(splore.lists[SPLORE_LIST_LOCAL].count, 2);
  select(SPLORE_LIST_LOCAL, 1);  // "hello", after "broken"
  action_current_splore_item();
  // A cart that loads leaves the browser (sub_mode 0), queues a run, and its source becomes the
  // working code.
  EXPECT_EQ(run_state().pending_action, TOVO_PENDING_RUN);
  EXPECT_EQ(shell.sub_mode, 0);
  EXPECT_EQ(working_code().find("print(\"hi\")"), 0u);

  // Back in browsing state so the broken cart is tried the same way the good one was.
  run_state().pending_action = 0;
  shell.sub_mode = 2;
  select(SPLORE_LIST_LOCAL, 0);
  action_current_splore_item();
  EXPECT_EQ(run_state().pending_action, 0);
  EXPECT_STREQ(message_bar.text, "could not load");
}

// A list page with `cells` carts.
void write_menu_page(const std::string& path, int cells) {
  // Cells are 128 wide and 136 tall, 8 to a row; row 128 of a cell holds "id 1 2" and row 129 the
  // title, one character per pixel in bits 8 to 15 under full alpha. For example, cell 9 has x0 =
  // 128 and y0 = 136, so its id "509 1 2" sits on row 264; 32 cells reach y0 = 408, whose rows 536
  // and 537 still fit in 544.
  tarq_bitmap* page = tarq_create_bitmap(1024, 544, 32);
  memset(page->pixels, 0, 1024 * 544 * 4);
  for (int c = 0; c < cells; c++) {
    std::string numbers = std::to_string(500 + c) + " 1 2", title = "page cart " + std::to_string(c);
    int x0 = (c % 8) * 128, y0 = (c / 8) * 136;
    for (size_t i = 0; i < numbers.size(); i++)
      tarq_row32(page, y0 + 128)[x0 + i] = 0xFF000000u | (uint8_t)numbers[i] << 8;
    for (size_t i = 0; i < title.size(); i++) tarq_row32(page, y0 + 129)[x0 + i] = 0xFF000000u | (uint8_t)title[i] << 8;
  }
  ASSERT_EQ(tarq_save_png(path.c_str(), page), 0);
  tarq_destroy_bitmap(page);
}

TEST_F(splore_menu_test, ListPagesAndSearchesComeFromTheServer) {
  // Skipped rather than failed where the helper server or the downloader is missing.
  if (!tovo_test::on_path("python3") || !tovo_test::on_path("wget")) GTEST_SKIP() << "needs python3 and wget";
  tovo_test::temp_dir served;
  mkdir((served.path + "/bbs").c_str(), 0755);
  write_menu_page(served.path + "/bbs/cpost_lister3.php", 32);
  tovo_test::http_server server(served.path);
  ASSERT_TRUE(server.up());
  splore_set_bbs_base(server.base().c_str());
  splore_enter();

  // Polls the download every 20 ms until it goes idle or 20 seconds pass; the assertions after it
  // catch a timeout.
  auto fetch = [&] {
    auto start = std::chrono::steady_clock::now();
    while (splore_download_state() != SPLORE_DOWNLOAD_IDLE &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      update_splore_download();
      tovo_test::sleep_ms(20);
    }
  };
  select(2, 0);  // "new": "[update]"
  ASSERT_STREQ(splore.lists[2].items[0].title, "[update]");
  action_current_splore_item();
  EXPECT_NE(std::string(splore.download.url)
                .find("/bbs/cpost_lister3.php?max=32&start_index=0&cat=7&sub=2&version=000204r&cfil="),
            std::string::npos)
      << splore.download.url;
  fetch();
  // 34 is the 32 page carts plus "[update]" at index 0 and "[load more]" at 33; the first cart, at
  // index 1, becomes the selection.
  ASSERT_EQ(splore.lists[2].count, 34) << message_bar.text;
  EXPECT_STREQ(splore.lists[2].items[1].title, "page cart 0");
  EXPECT_EQ(splore.lists[2].selected, 1);
  EXPECT_TRUE(tovo_test::file_exists(appdata + "bbs/new.pip.png"));

  // "[load more]" asks for the next page from the count less 2 and appends it.
  select(2, 33);
  action_current_splore_item();
  // The next page starts at 34 - 2 = 32, the number of carts already listed.
  EXPECT_NE(std::string(splore.download.url).find("start_index=32&"), std::string::npos) << splore.download.url;
  fetch();
  // The second page is appended: 34 + 32 = 66.
  EXPECT_EQ(splore.lists[2].count, 66);

  // "carts by @author" searches the search list.
  select(2, 1);
  // The page cells carry no author, so one is set by hand for the search request to use.
  strcpy(splore.lists[2].items[1].author, "someone");
  ASSERT_TRUE(cart_menu_pop());
  process_cart_menu_action(SPLORE_ACT_BY_AUTHOR);
  EXPECT_EQ(splore.list_index, SPLORE_LIST_SEARCH);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].request, "cat=7&search=by:someone&max=32");
  fetch();
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].items[0].title, "[search]");
  // Results land in the search list behind its fixed "[search]" entry, which also gives 32 + 2 =
  // 34.
  EXPECT_EQ(splore.lists[SPLORE_LIST_SEARCH].count, 34);
}

TEST_F(splore_menu_test, KeysAndButtonsEnterSearchesAndChangeLists) {
  splore_enter();
  select(SPLORE_LIST_SEARCH, 0);
  ASSERT_STREQ(splore.lists[SPLORE_LIST_SEARCH].items[0].title, "[search]");
  action_current_splore_item();
  EXPECT_EQ(splore_entering_text(), 1);
  // "abc" with backspace (8) gives "ab"; right at the end adds a blank, then 'z' gives "ab z".
  for (char c : std::string("abc")) splore_keypress(c);
  splore_keypress(8);
  splore_controls(1 << 1);  // right at the end adds a blank
  splore_keypress('z');
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].entry_text, "ab z");
  // Enter (13) ends the entry and turns the text into the search request, which starts a download
  // at once.
  splore_keypress(13);
  EXPECT_EQ(splore_entering_text(), 0);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].request, "cat=7&search=ab z&max=32");
  EXPECT_EQ(splore_download_state(), SPLORE_DOWNLOAD_RUNNING);
  splore_keypress(27);  // Escape cancels the running download first
  EXPECT_EQ(splore_download_state(), SPLORE_DOWNLOAD_IDLE);
  EXPECT_STREQ(message_bar.text, "download cancelled");

  splore_controls(1 << 1);  // right wraps from the search list to the local one
  EXPECT_EQ(splore.list_index, SPLORE_LIST_LOCAL);
  // Left (bit 0) wraps back from the local list to the search list.
  splore_controls(1 << 0);
  EXPECT_EQ(splore.list_index, SPLORE_LIST_SEARCH);

  app.kiosk = 1;  // lists stay put; Escape opens the exit menu
  splore_controls(1 << 1);
  EXPECT_EQ(splore.list_index, SPLORE_LIST_SEARCH);
  splore_keypress(27);
  EXPECT_EQ(splore_exit_menu_entry(), 0);
  // Two presses of bit 3 move down the exit menu from entry 0; bit 4 then takes the entry the
  // comment below names.
  splore_controls(1 << 3);
  splore_controls(1 << 3);
  splore_controls(1 << 4);  // "close the menu"
  EXPECT_EQ(splore_exit_menu_entry(), -1);
  EXPECT_EQ(tarq_quit_requested(), 0);
}

// A key that gives the engine's queue no code, pressed this frame: the queue
// holds -1 for it and the key's state tells which it was.
void press_codeless_key(int32_t scancode) {
  // The key is marked as pressed for the single -1 keypress and then released, so a later -1 finds
  // no key down.
  tarq_set_key(scancode, 3);
  splore_keypress(-1);
  tarq_set_key(scancode, 0);
}

TEST_F(splore_menu_test, PageHomeAndEndKeysMoveTheSelectionUnlessBoundToAButton) {
  // Ten carts: page down moves 6 and stops at the last index, 0 to 6 to 9; page up moves 6 and
  // stops at 0, 9 to 3 to 0.
  for (int i = 0; i < 10; i++) write_text_cart(file("cart" + std::to_string(i) + ".kx"), "x=1");
  splore_enter();
  select(SPLORE_LIST_LOCAL, 0);
  ASSERT_EQ(splore.lists[SPLORE_LIST_LOCAL].count, 10);
  const struct {
    int32_t scancode;
    int32_t want;
  } steps[] = {{SDL_SCANCODE_PAGEDOWN, 6}, {SDL_SCANCODE_PAGEDOWN, 9}, {SDL_SCANCODE_PAGEUP, 3},
               {SDL_SCANCODE_PAGEUP, 0},   {SDL_SCANCODE_END, 9},      {SDL_SCANCODE_HOME, 0}};
  for (const auto& step : steps) {
    press_codeless_key(step.scancode);
    EXPECT_EQ(splore.lists[SPLORE_LIST_LOCAL].selected, step.want) << step.scancode;
  }
  // Bound to a console button, the key drives that button instead.
  const tovo_button_config saved = button_config();
  for (const auto& step : steps) {
    button_config().keys[3] = step.scancode;  // player 0's up
    select(SPLORE_LIST_LOCAL, 5);
    press_codeless_key(step.scancode);
    // Bound to a button, none of the four keys moves the selection away from 5.
    EXPECT_EQ(splore.lists[SPLORE_LIST_LOCAL].selected, 5) << step.scancode;
  }
  button_config() = saved;
  splore_keypress(-1);  // no key down: nothing moves
  EXPECT_EQ(splore.lists[SPLORE_LIST_LOCAL].selected, 5);
}

TEST_F(splore_menu_test, BackspaceOrDeleteRemovesAFavouriteAndDeleteEditsTheSearch) {
  write_file(appdata + "favourites.txt", "|4321 |9 |2 |maker |  |far cart\n|1234 |8 |2 |maker |  |near cart\n");
  splore_enter();
  select(SPLORE_LIST_FAVOURITES, 0);
  ASSERT_EQ(splore.lists[SPLORE_LIST_FAVOURITES].count, 2);
  // Delete removes the selected favourite, 4321, from the list and from the file, leaving 1234
  // selected at index 0.
  press_codeless_key(SDL_SCANCODE_DELETE);
  ASSERT_EQ(splore.lists[SPLORE_LIST_FAVOURITES].count, 1);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_FAVOURITES].items[0].lid, "1234");
  EXPECT_EQ(read_file(appdata + "favourites.txt").find("|4321"), std::string::npos);
  // Backspace (8) removes the remaining favourite as well.
  splore_keypress(8);
  EXPECT_EQ(splore.lists[SPLORE_LIST_FAVOURITES].count, 0);

  // In the search entry Delete takes the character at the cursor, Backspace
  // the one before it.
  select(SPLORE_LIST_SEARCH, 0);
  action_current_splore_item();
  for (char c : std::string("abcd")) splore_keypress(c);
  splore_controls(1 << 0);
  splore_controls(1 << 0);  // the cursor before "c"
  // With the cursor before "c" in "abcd", Delete gives "abd" and Backspace then takes "b", giving
  // "ad".
  press_codeless_key(SDL_SCANCODE_DELETE);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].entry_text, "abd");
  splore_keypress(8);
  EXPECT_STREQ(splore.lists[SPLORE_LIST_SEARCH].entry_text, "ad");
  // Escape leaves the search entry so later tests do not start inside it.
  splore_keypress(27);
}

TEST_F(splore_menu_test, TheUpdateCheckOffersANewerVersionInThePauseMenu) {
  char nfo[TARQ_PATH_MAX], running[TARQ_PATH_MAX];
  // Both paths belong to 4321: nfo is the info file the check reads, and running stands in for the
  // cart file that is loaded.
  get_bbs_cart_filename_nfo("4321", nfo);
  get_bbs_cart_filename("4321", running);
  const struct {
    const char* info_lid;
    const char* running_lid;
    int32_t kiosk;
    bool offered;
  } cases[] = {
      {"4321-2", "4321", 0, true},  // a bulletin-board cart with a newer version
      {"4321", "4321", 0, false},   // the version that runs
      {"4321-2", "", 0, false},     // a cart of the local folder
      {"4321-2", "", 1, true},      // kiosk mode checks whatever runs
      {"4", "4321", 0, false},      // an id too short
  };
  for (const auto& c : cases) {
    // Each case rewrites the info file, so only that case's lid is read.
    write_file(nfo, std::string("lid: ") + c.info_lid + "\ntitle: far cart\n");
    snprintf(run_state().running_cart_lid, sizeof run_state().running_cart_lid, "%s", c.running_lid);
    // The running file name is the same in every case; the cases differ only in the running lid
    // and kiosk mode.
    snprintf(disk_state.cart_filename, sizeof disk_state.cart_filename, "%s", running);
    app.kiosk = c.kiosk;
    app.pause_state = 0;
    shell.program_started = 1;
    check_cart_update_nfo(nfo);
    update_paused_menu();
    EXPECT_EQ(app.pause_state == TOVO_PAUSE_MENU, c.offered) << c.info_lid << " " << c.running_lid;
    if (c.offered) {
      EXPECT_STREQ(pause_menu.item[0].label, "update cart");
      EXPECT_STREQ(pause_menu.item[1].label, "skip");
    }
    // An offer goes through the pause menu only; the browser's newer_version flag stays clear in
    // every case.
    EXPECT_EQ(splore.newer_version, 0);
  }
  app.kiosk = 0;
  app.pause_state = 0;
  // Globals the cases changed are cleared, and the key state is reset so the pause-menu input does
  // not carry into later tests.
  run_state().running_cart_lid[0] = disk_state.cart_filename[0] = 0;
  button_state() = {};
  tarq_keys_init();
}

TEST_F(splore_menu_test, ThePauseMenusFavouriteItemTogglesTheRunningCart) {
  write_file(appdata + "favourites.txt", "|1234 |8 |2 |maker |  |near cart\n");
  splore_enter();
  // The running cart 4321 is not in the favourites file, so the first pass adds it and the second
  // removes it.
  splore.running_item = {};
  snprintf(splore.running_item.lid, sizeof splore.running_item.lid, "4321");
  snprintf(splore.running_item.title, sizeof splore.running_item.title, "far cart");
  splore.running_item.kind = SPLORE_KIND_CART;
  for (bool want : {true, false}) {
    pause_menu = {};
    app.pause_state = TOVO_PAUSE_MENU;
    add_paused_menu_item("favourite", TOVO_ITEM_FAVOURITE);
    // All buttons are cleared so that the only one held is O on the single favourite item.
    button_state() = {};
    memset(pstate().held, 0, sizeof pstate().held);
    pstate().held[0][4] = 1;  // O
    process_paused_keypresses();
    EXPECT_EQ(is_favourite("4321", ""), want ? 1 : 0);
    // The row for 4321 appears in the file exactly when the cart is a favourite, matching
    // is_favourite on both passes.
    EXPECT_EQ(read_file(appdata + "favourites.txt").find("|4321 ") != std::string::npos, want);
  }
  memset(pstate().held, 0, sizeof pstate().held);
  button_state() = {};
  app.pause_state = 0;
  // running_item is browser state that later tests read, so it is emptied here.
  splore.running_item = {};
}

}  // namespace
