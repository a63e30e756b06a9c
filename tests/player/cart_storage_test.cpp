// cstore and reload, cart data, backups, dropped files and the save road.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "console/machine/address_space.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/machine/serial.h"
#include "console/machine/serial_drop.h"
#include "console/run/code_tabs.h"
#include "console/run/run.h"
#include "engine/data/gfx.h"
#include "engine/formats/png.h"
#include "engine/platform/host.h"
#include "engine/platform/present.h"
#include "engine/tarq.h"
#include "player/cart/backup.h"
#include "player/cart/cart_image.h"
#include "player/cart/cart_png.h"
#include "player/cart/cart_text.h"
#include "player/cart/cdata.h"
#include "player/cart/cstore.h"
#include "player/cart/disk.h"
#include "player/cart/disk_state.h"
#include "player/cart/drop.h"
#include "player/shell_state.h"
#include "tests/player/cart_fixture.h"
#include "tests/player/console_capture.h"
#include "tests/player/disk_fixture.h"
#include "tests/support/disk_full.h"

namespace {

using cart_storage = disk_fixture;

// These two fields mark a cart as running. load_cdata and save_cdata check for it: with no cart
// running, load_cdata returns TOVO_CDATA_NO_FILE, and when stopped, save_cdata writes nothing.
void run_cart() {
  shell.mode = TOVO_MODE_RUNNING;
  shell.program_started = 1;
}

TEST_F(cart_storage, CstoreWritesMachineBytesIntoTheFileAndTheWorkingCart) {
  prepare_loaded_cart(tarq_create_tovo_cart(), file("game.kx").c_str());
  for (int i = 0; i < 0x100; i++) tovo_poke(&pstate(), pstate().cart, 0x4300 + i, i);  // user memory
  std::string name = file("out.kx");
  // This copies 0x100 bytes from user memory at 0x4300 to ROM address 0x3000, where the cart's gff
  // bytes start. Because the fifth argument is 1, the working cart (pitem(0)) gets the same bytes.
  EXPECT_EQ(cstore_cart_partial(name.c_str(), 0x3000, 0x4300, 0x100, 1, 0), TOVO_CSTORE_OK);
  EXPECT_STREQ(disk_state.last_file, name.c_str());
  EXPECT_EQ(disk_state.run_pause, 30);
  tovo_cart* written = tarq_load_tovo_cart(name.c_str());
  ASSERT_TRUE(written);
  for (int i = 0; i < 0x100; i++) {
    EXPECT_EQ(written->gff[i], i);
    EXPECT_EQ(pitem(0)->gff[i], i);
  }
  // A store that is not sandboxed (last argument 0) marks every byte of the change mask.
  for (uint8_t b : written->change_mask) ASSERT_EQ(b, 0xff);  // not sandboxed
  tarq_destroy_tovo_cart(written);

  // A second store keeps the file's other bytes.
  tovo_poke(&pstate(), pstate().cart, 0x4300, 0x77);
  // This one byte goes to address 0x2000, which reads back as map row 0, column 0. gff[5] keeps
  // the 5 from the first store. With the fifth argument 0, the working cart's map stays 0.
  EXPECT_EQ(cstore_cart_partial(name.c_str(), 0x2000, 0x4300, 1, 0, 0), TOVO_CSTORE_OK);
  written = tarq_load_tovo_cart(name.c_str());
  EXPECT_EQ(written->map->rows[0][0], 0x77);
  EXPECT_EQ(written->gff[5], 5);
  EXPECT_EQ(pitem(0)->map->rows[0][0], 0);
  tarq_destroy_tovo_cart(written);
}

// A sandboxed store marks only the bytes it wrote. 0x40 bytes from 0x42f0 reach past 0x4300, but
// the loop checks only addresses 0 to 0x42ff. For example, a = 0x42f0 is byte 0x85e, bit 0, and
// must be set, while a = 0x42ef must not be.
TEST_F(cart_storage, SandboxedStoresMarkOnlyTheirBytesInsideTheRom) {
  std::string name = file("patch.kx");
  EXPECT_EQ(cstore_cart_partial(name.c_str(), 0x42f0, 0x6000, 0x40, 0, 1), TOVO_CSTORE_OK);
  tovo_cart* patch = tarq_load_tovo_cart(name.c_str());
  ASSERT_TRUE(patch);
  for (int a = 0; a < 0x4300; a++) {
    bool marked = patch->change_mask[a >> 3] & (1 << (a & 7));
    ASSERT_EQ(marked, a >= 0x42f0) << a;
  }
  tarq_destroy_tovo_cart(patch);
}

TEST_F(cart_storage, ThePictureFormForPngAndRomNames) {
  std::string name = file("data.kx.rom");
  // A ".rom" name is written in the picture form, which load_tovo_cart_png reads back.
  EXPECT_EQ(cstore_cart_partial(name.c_str(), 0, 0x4300, 4, 0, 0), TOVO_CSTORE_OK);
  tovo_cart* cart = load_tovo_cart_png(name.c_str());
  EXPECT_TRUE(cart);
  tarq_destroy_tovo_cart(cart);
}

// 256 distinct names are accepted. Storing again to a name already listed still works, but a 257th
// new name is refused and no file is created. "<missing>" is what the fixture's read_file gives
// for an absent file.
TEST_F(cart_storage, The257thNameIsRefused) {
  for (int i = 0; i < 256; i++) {
    std::string name = file("c" + std::to_string(i) + ".kx");
    ASSERT_EQ(cstore_cart_partial(name.c_str(), 0, 0x4300, 1, 0, 0), TOVO_CSTORE_OK);
  }
  EXPECT_EQ(cstore_cart_partial(file("c0.kx").c_str(), 0, 0x4300, 1, 0, 0), TOVO_CSTORE_OK);  // already listed
  EXPECT_EQ(cstore_cart_partial(file("c256.kx").c_str(), 0, 0x4300, 1, 0, 0), TOVO_CSTORE_TOO_MANY_FILES);
  EXPECT_EQ(read_file(file("c256.kx")), "<missing>");
}

TEST_F(cart_storage, FailuresAndFutureCartsAreNotOverwritten) {
  // A folder that does not exist gives TOVO_CSTORE_WRITE_FAILED.
  EXPECT_EQ(cstore_cart_partial(file("no/folder.kx").c_str(), 0, 0x4300, 1, 0, 0), TOVO_CSTORE_WRITE_FAILED);
  write_text_cart(file("future.kx"), "keep me", 35);
  std::string before = read_file(file("future.kx"));
  // The file says version 35, which is newer than the current version. The store refuses it and
  // leaves every byte of the file unchanged.
  EXPECT_EQ(cstore_cart_partial(file("future.kx").c_str(), 0, 0x4300, 1, 0, 0), TOVO_CSTORE_WRITE_FAILED);
  EXPECT_EQ(read_file(file("future.kx")), before);
}

TEST_F(cart_storage, ReloadCopiesRomBytesIntoMemoryAndPausesTheRun) {
  tovo_cart* source = tovo_test::make_full_cart(10);
  std::string name = file("levels.kx");
  ASSERT_EQ(tarq_save_tovo_cart(source, name.c_str()), 0);
  // This reads 0x100 ROM bytes starting at 0x3000 (the gff bytes) into memory at 0x4300. Each byte
  // compares against the low 8 bits of the source value.
  EXPECT_EQ(reload_cart_partial(name.c_str(), 0x4300, 0x3000, 0x100), 0);
  for (int i = 0; i < 0x100; i++) ASSERT_EQ(tovo_peek(&pstate(), pstate().cart, 0x4300 + i), source->gff[i] & 0xff);
  EXPECT_EQ(disk_state.run_pause, 30);
  EXPECT_EQ(disk_state.recent_access, 150);
  // The live structures follow: the sprite flags of the machine's cart.
  EXPECT_EQ(reload_cart_partial(name.c_str(), 0x3000, 0x3000, 0x100), 0);
  for (int i = 0; i < 0x100; i++) ASSERT_EQ(pstate().cart->gff[i], source->gff[i] & 0xff);
  // Another file soon after: a shorter pause.
  disk_state.recent_access = 20;
  EXPECT_EQ(reload_cart_partial(file("missing.kx").c_str(), 0, 0, 10), 1);
  EXPECT_EQ(disk_state.run_pause, 10);
  disk_state.recent_access = 150;
  EXPECT_EQ(reload_cart_partial(name.c_str(), 0, 0, 10), 0);
  EXPECT_EQ(disk_state.run_pause, 2);
  tarq_destroy_tovo_cart(source);
}

// load_working_cart leaves the sandbox file's path in gscf_buffer. The store uses that path with
// both flags set. The bytes are zeroed in memory before the reload, so the check proves they came
// back from the file.
TEST_F(cart_storage, CstoreThenReloadThenPrepare) {
  // The running cart stores into its own sandboxed file; a reload reads the
  // bytes back, and loading the cart again applies them.
  write_text_cart(file("game.kx"), "print(1)");
  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  std::string sandbox = disk_state.gscf_buffer;
  for (int i = 0; i < 16; i++) tovo_poke(&pstate(), pstate().cart, 0x4300 + i, 0xc0 + i);
  ASSERT_EQ(cstore_cart_partial(sandbox.c_str(), 0x3000, 0x4300, 16, 1, 1), TOVO_CSTORE_OK);
  for (int i = 0; i < 16; i++) tovo_poke(&pstate(), pstate().cart, 0x4300 + i, 0);
  ASSERT_EQ(reload_cart_partial(sandbox.c_str(), 0x4300, 0x3000, 16), 0);
  for (int i = 0; i < 16; i++) EXPECT_EQ(tovo_peek(&pstate(), pstate().cart, 0x4300 + i), 0xc0 + i);

  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  EXPECT_STREQ(disk_state.gscf_buffer, sandbox.c_str());
  // Loading the cart again puts the 16 stored bytes into gff 0 to 15. gff[16] and the code stay as
  // they were.
  for (int i = 0; i < 16; i++) EXPECT_EQ(pitem(0)->gff[i], 0xc0 + i);
  EXPECT_EQ(pitem(0)->gff[16], 0);
  EXPECT_EQ(working_code(), "print(1)");
}

// A sandboxed patch file marking the bytes given at their ROM addresses,
// modified `age` seconds ago.
void write_patch(const std::string& path, std::initializer_list<std::pair<int32_t, int32_t>> bytes, int age) {
  tovo_cart* patch = tarq_create_tovo_cart();
  // The mask is cleared first so that the file marks only the bytes listed.
  memset(patch->change_mask, 0, sizeof patch->change_mask);
  for (auto [a, v] : bytes) {
    tovo_poke(nullptr, patch, a, v);
    // Address a sets bit a & 7 of byte a >> 3. For example, 0x3001 sets bit 1 of byte 0x600.
    patch->change_mask[a >> 3] |= static_cast<uint8_t>(1 << (a & 7));
  }
  ASSERT_EQ(tarq_save_tovo_cart(patch, path.c_str()), 0);
  tarq_destroy_tovo_cart(patch);
  // Access and modification times are both set `age` seconds back. The tests order the two patch
  // files by these times.
  timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(cart_storage, CstoreFilesOfEarlierPlayersAreStillRead) {
  // Earlier players stored every run after the first under the hash of the
  // cart with its first patch applied; that file, newer than the cart's own,
  // holds the latest bytes.
  write_text_cart(file("game.kx"), "print(1)");
  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  std::string own = disk_state.gscf_buffer;
  // The cart's own file is 100 seconds old. The earlier player's file, at 50 seconds, is the newer
  // one.
  write_patch(own, {{0x3000, 1}}, 100);
  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  char patched[41];
  // The hash is taken of the working cart with the first patch (gff[0] = 1) applied. 41 bytes hold
  // its text and terminator.
  hash_cart(pitem(0), patched);
  std::string later = appdata + "cstore/__" + patched + ".kx";
  write_patch(later, {{0x3000, 2}, {0x3001, 7}}, 50);

  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  EXPECT_STREQ(disk_state.gscf_buffer, own.c_str()) << "the cart's own file keeps its name";
  EXPECT_EQ(pitem(0)->gff[0], 2);
  EXPECT_EQ(pitem(0)->gff[1], 7);
  // Its bytes moved into the cart's own file, which is the newer one now.
  tovo_cart* merged = tarq_load_tovo_cart(own.c_str());
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->gff[0], 2);
  EXPECT_EQ(merged->gff[1], 7);
  // Bits 0 and 1 of mask byte 0x600 are set, one for each of 0x3000 and 0x3001, which gives 3.
  EXPECT_EQ(merged->change_mask[0x3000 >> 3], 3);
  tarq_destroy_tovo_cart(merged);

  // Once the cart's own file is the newer one, the earlier player's file is
  // never read again, even when the stored bytes come back to what they were.
  write_patch(own, {{0x3000, 1}, {0x3001, 0}}, 10);
  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  EXPECT_EQ(pitem(0)->gff[0], 1);
  EXPECT_EQ(pitem(0)->gff[1], 0);
}

// A return of 0 means the name was accepted. Accepted paths start with appdata + "cstore/" and
// contain no "..". A leading slash is accepted. Subfolders, backslashes, newlines, an empty name
// and a bare "/" are all refused.
TEST_F(cart_storage, CstoreNamesStayInsideTheFolder) {
  struct row {
    const char* name;
    bool accepted;
  };
  const row rows[] = {
      {"save.kx", true},   {"/save.kx", true},      {"my level-2_b.kx.png", true},
      {"../x.kx", false},  {"a/../../x.kx", false}, {"//etc/passwd", false},
      {"sub/x.kx", false}, {"..", false},           {"", false},
      {"/", false},        {"a\\b.kx", false},      {"x\n.kx", false},
  };
  for (const row& r : rows) {
    char out[1024];
    EXPECT_EQ(tovo_cstore_path_for_name(r.name, out) == 0, r.accepted) << r.name;
    if (r.accepted) {
      EXPECT_EQ(std::string(out).rfind(appdata + "cstore/", 0), 0u) << out;
      EXPECT_EQ(std::string(out).find(".."), std::string::npos);
    }
  }
  std::string longest(1100, 'a');
  char out[1024];
  // A 1100-character name cannot fit the 1024-byte output, so the call returns 1.
  EXPECT_EQ(tovo_cstore_path_for_name(longest.c_str(), out), 1);
}

TEST_F(cart_storage, CartDataIdsAndFile) {
  EXPECT_EQ(load_cdata("my_game-1"), TOVO_CDATA_NO_FILE);  // no cart runs
  run_cart();
  EXPECT_EQ(load_cdata(nullptr), TOVO_CDATA_NO_ID);
  struct row {
    std::string id;
    const char* error;
  };
  // The empty id is reported as too long, like the 65-character one.
  const row bad[] = {{"", "cart data id too long"},
                     {std::string(65, 'a'), "cart data id too long"},
                     {"Game", "cart data id: bad char"},
                     {"a/b", "cart data id: bad char"},
                     {"..", "cart data id: bad char"}};
  for (const row& r : bad) {
    EXPECT_EQ(load_cdata(r.id.c_str()), TOVO_CDATA_ERROR) << r.id;
    EXPECT_STREQ(tovo_cdata_error, r.error);
    // After a bad id, cdata_id stays empty, so a later valid call is still its first one.
    EXPECT_STREQ(disk_state.cdata_id, "");
  }
  pstate().cart_data[3] = 99;
  // 64 characters is accepted. With no file, the call returns NO_FILE and clears the cart data:
  // entry 3 goes from 99 to 0.
  EXPECT_EQ(load_cdata(std::string(64, 'z').c_str()), TOVO_CDATA_NO_FILE);
  EXPECT_EQ(pstate().cart_data[3], 0);
  EXPECT_EQ(load_cdata("again"), TOVO_CDATA_ERROR);
  EXPECT_STREQ(tovo_cdata_error, "cartdata() can only be called once");

  // Clearing cdata_id is what allows load_cdata to be called again in this test.
  disk_state.cdata_id[0] = 0;
  EXPECT_EQ(load_cdata("my_game-1"), TOVO_CDATA_NO_FILE);
  pstate().cart_data_dirty = 1;
  // A dirty save writes the 64 entries as 8 lines, each of 8 values in 8 hex digits, and clears
  // the dirty flag.
  EXPECT_EQ(save_cdata(), 0);
  EXPECT_EQ(pstate().cart_data_dirty, 0);
  std::string line = std::string(64, '0') + "\n";
  std::string all;
  for (int i = 0; i < 8; i++) all += line;
  EXPECT_EQ(read_file(appdata + "cdata/my_game-1.kxd.txt"), all);

  pstate().cart_data[0] = 10;
  pstate().cart_data[9] = -1;
  pstate().cart_data[63] = 0x12345678;
  EXPECT_EQ(save_cdata(), 0);
  std::string text = read_file(appdata + "cdata/my_game-1.kxd.txt");
  // 8 lines of 64 digits plus a newline make 8 × 65 = 520 bytes.
  ASSERT_EQ(text.size(), 520u);
  EXPECT_EQ(text.substr(0, 8), "0000000a");
  EXPECT_EQ(text.substr(65 + 8, 8), "ffffffff");
  EXPECT_EQ(text.substr(7 * 65 + 56, 9), "12345678\n");
  // No ".tmp" file is left behind after the save.
  EXPECT_FALSE(tarq_file_exists((appdata + "cdata/my_game-1.kxd.txt.tmp").c_str()));

  memset(pstate().cart_data, 0, sizeof pstate().cart_data);
  disk_state.cdata_id[0] = 0;
  EXPECT_EQ(load_cdata("my_game-1"), TOVO_CDATA_READ);
  EXPECT_EQ(pstate().cart_data[0], 10);
  EXPECT_EQ(pstate().cart_data[9], -1);
  EXPECT_EQ(pstate().cart_data[63], 0x12345678);
}

TEST_F(cart_storage, CartDataParsesOnlyHexDigits) {
  run_cart();
  write_file(appdata + "cdata/loose.kxd.txt", "0000000A 1");
  // The capital A reads as 10. The space is skipped, and the lone "1" becomes entry 1.
  EXPECT_EQ(load_cdata("loose"), TOVO_CDATA_READ);
  EXPECT_EQ(pstate().cart_data[0], 10);
  EXPECT_EQ(pstate().cart_data[1], 1);
  EXPECT_EQ(pstate().cart_data[2], 0);

  disk_state.cdata_id[0] = 0;
  write_file(appdata + "cdata/long.kxd.txt", std::string(2000, 'f'));
  // 2000 f's hold 250 groups of 8 digits. Only 64 entries are filled, each reading ffffffff as -1.
  EXPECT_EQ(load_cdata("long"), TOVO_CDATA_READ);
  for (int i = 0; i < 64; i++) EXPECT_EQ(pstate().cart_data[i], -1);
}

TEST_F(cart_storage, CartDataAutosaveWhileDirty) {
  run_cart();
  load_cdata("auto");
  std::string path = appdata + "cdata/auto.kxd.txt";
  // While the data is not dirty, autosave writes nothing.
  autosave_cdata(5000);
  EXPECT_EQ(read_file(path), "<missing>");  // not dirty
  pstate().cart_data[0] = 1;
  pstate().cart_data_dirty = 1;
  autosave_cdata(5000);
  EXPECT_EQ(read_file(path).substr(0, 8), "00000001");
  pstate().cart_data[0] = 2;
  pstate().cart_data_dirty = 1;
  // 500 after the save at 5000, nothing is written. At 6001, 1001 after it, the value 2 is saved.
  autosave_cdata(5500);  // within a second of the last save
  EXPECT_EQ(read_file(path).substr(0, 8), "00000001");
  autosave_cdata(6001);
  EXPECT_EQ(read_file(path).substr(0, 8), "00000002");

  // Not running: nothing is written, the flag is dropped.
  shell.mode = TOVO_MODE_STOPPED;
  pstate().cart_data[0] = 3;
  pstate().cart_data_dirty = 1;
  EXPECT_EQ(save_cdata(), 0);
  EXPECT_EQ(pstate().cart_data_dirty, 0);
  EXPECT_EQ(read_file(path).substr(0, 8), "00000002");

  // A failed write keeps the data dirty.
  run_cart();
  // Pointing cdata_path at a missing folder makes the write fail. save_cdata returns 1 and leaves
  // the data dirty.
  snprintf(shell.cdata_path, sizeof shell.cdata_path, "%s", file("no/such/").c_str());
  pstate().cart_data_dirty = 1;
  EXPECT_EQ(save_cdata(), 1);
  EXPECT_EQ(pstate().cart_data_dirty, 1);
}

// The one file in the backup folder whose name ends in `suffix`, or "".
std::string find_backup(const std::string& folder, const std::string& suffix) {
  tarq_find find;
  std::string found;
  // The loop visits every entry the search finds in the folder and stops at the first nonzero
  // result.
  for (int r = tarq_find_first(folder.c_str(), "*", &find, 0x8000); r == 0; r = tarq_find_next(&find)) {
    std::string name = find.name;
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found = found.empty() ? folder + name : "<several>";
  }
  tarq_find_close(&find);
  return found;
}

TEST_F(cart_storage, BackupsRawAndOfTheWorkingCart) {
  write_file(file("game.kx"), "raw bytes");
  char name[1024];
  // The backup name is the backup folder, then 16 + 7 = 23 characters ending in "_game.kx", which
  // leaves 15 characters before the underscore.
  ASSERT_EQ(tovo_backup_filename(file("game.kx").c_str(), name), 0);
  std::string expected_start = appdata + "backup/";
  EXPECT_EQ(std::string(name).rfind(expected_start, 0), 0u);
  EXPECT_EQ(std::string(name).substr(std::string(name).size() - 8), "_game.kx");
  EXPECT_EQ(strlen(name), expected_start.size() + 16 + 7);

  // With the second argument 1, the file's raw bytes are copied as they are.
  EXPECT_EQ(save_backup(file("game.kx").c_str(), 1), 0);
  std::string raw = find_backup(expected_start, "_game.kx");
  EXPECT_EQ(read_file(raw), "raw bytes");

  prepare_loaded_cart(tovo_test::make_full_cart(100), nullptr);
  // An empty name with 0 backs up the working cart itself, under "_untitled.kx", as a cart whose
  // code matches.
  EXPECT_EQ(save_backup("", 0), 0);
  std::string untitled = find_backup(expected_start, "_untitled.kx");
  tovo_cart* back = tarq_load_tovo_cart(untitled.c_str());
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->code, pitem(0)->code);
  tarq_destroy_tovo_cart(back);
}

struct drop_case : cart_storage {
  console_capture console;
  // drop() clears the message bar first, so each check sees only this drop's message. After the
  // drop is handled, the dropped-file name must be empty.
  void drop(const std::string& path) {
    snprintf(tarq_state.dropped_file, sizeof tarq_state.dropped_file, "%s", path.c_str());
    message_bar = {};
    handle_dropped_file();
    EXPECT_EQ(tarq_state.dropped_file[0], 0);
  }
  void write_png(const std::string& path, int w, int h) {
    tarq_bitmap* b = tarq_create_bitmap(w, h, 32);
    // Every pixel is opaque, and its colour value is its own index, so pixel 0 is black.
    for (int i = 0; i < w * h; i++) reinterpret_cast<uint32_t*>(b->pixels)[i] = 0xff000000u | static_cast<uint32_t>(i);
    ASSERT_EQ(tarq_save_png(path.c_str(), b), 0);
    tarq_destroy_bitmap(b);
  }
};

TEST_F(drop_case, CartsAreRefusedAndFilesGoToSerialChannels) {
  run_cart();
  write_text_cart(file("game.kx"), "x");
  drop(file("game.kx"));
  // While a cart runs, a dropped cart is refused with a message that shows for 2000 ms.
  EXPECT_STREQ(message_bar.text, "can not load");
  EXPECT_EQ(console.message_ms(), 2000);

  write_png(file("big.png"), 200, 100);
  drop(file("big.png"));
  EXPECT_STREQ(message_bar.text, "image is too large (128 max)");

  write_png(file("thing.kxm.png"), 8, 8);
  drop(file("thing.kxm.png"));
  EXPECT_STREQ(message_bar.text, "kxm.png not supported");

  tarq_palette palette = {};
  tarq_palette* saved = tarq_video.tarq_video_palette;
  // In this palette only entry 7 is white and the screen palette maps each colour to itself. Pixel
  // 0 of the image, black, must therefore come out as colour 0.
  tarq_swap_video_palette(&palette);
  for (int i = 0; i < 16; i++) pstate().screen_pal[i] = i;
  palette.rgb[7][0] = palette.rgb[7][1] = palette.rgb[7][2] = 255;
  write_png(file("small.png"), 16, 8);
  drop(file("small.png"));
  tarq_swap_video_palette(saved);
  // Serial channel 0x802: width and height as 16-bit words, then the pixels.
  ASSERT_EQ(get_serial_image_file_remaining(), 4 + 16 * 8);
  EXPECT_EQ(tovo_serial_read_dropped(true, 0x4300, 8 * 5), 8 * 5);
  // The width 16 and height 8 are each stored low byte first.
  EXPECT_EQ(pstate().ram[0x4300], 16);
  EXPECT_EQ(pstate().ram[0x4301], 0);
  EXPECT_EQ(pstate().ram[0x4302], 8);
  EXPECT_EQ(pstate().ram[0x4303], 0);
  EXPECT_EQ(pstate().ram[0x4304], 0);  // black
  EXPECT_STREQ(message_bar.text, "");

  // 300000 bytes is over the 262144-byte (256k) limit.
  write_file(file("large.bin"), std::string(300000, 'q'));
  drop(file("large.bin"));
  EXPECT_STREQ(message_bar.text, "file is too large (256k max)");

  write_file(file("note.txt"), "hello");
  drop(file("note.txt"));
  // Serial channel 0x800: the file's bytes.
  ASSERT_EQ(get_serial_file_remaining(), 5);
  // The read returns all 40 requested bytes, and the first 5 are the file's.
  EXPECT_EQ(tovo_serial_read_dropped(false, 0x4400, 8 * 5), 8 * 5);
  EXPECT_EQ(memcmp(pstate().ram + 0x4400, "hello", 5), 0);
  tovo_serial_free_dropped();

  // A missing file sets no message.
  drop(file("missing.txt"));
  EXPECT_STREQ(message_bar.text, "");

  shell.mode = TOVO_MODE_STOPPED;  // the machine waits at its prompt
  shell.program_started = 0;
  // This call empties the captured console, so the next check sees only the drop's output.
  console.lines();
  drop(file("note.txt"));
  // When stopped at the prompt, a dropped file that is not a cart prints this line to the console.
  EXPECT_EQ(console.lines(), "could not load cartridge\n");
}

TEST_F(cart_storage, SaveRoadWritesEachFormAndBacksUpOtherFiles) {
  console_capture console;
  prepare_loaded_cart(tovo_test::make_full_cart(500), file("game.kx").c_str());
  // A name with no extension is saved as ".kx", and disk_state.cart_filename follows it.
  ASSERT_EQ(save_working_cart(file("game").c_str()), 0);
  EXPECT_STREQ(disk_state.cart_filename, file("game.kx").c_str());
  tovo_cart* back = tarq_load_tovo_cart(file("game.kx").c_str());
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->code, pitem(0)->code);
  tarq_destroy_tovo_cart(back);

  ASSERT_EQ(save_working_cart(file("game.png").c_str()), 0);
  // "game.png" is saved as "game.kx.png".
  EXPECT_STREQ(disk_state.cart_filename, file("game.kx.png").c_str());
  back = load_tovo_cart_png(file("game.kx.png").c_str());
  ASSERT_TRUE(back);
  tarq_destroy_tovo_cart(back);

  ASSERT_EQ(save_working_cart(file("game.rom").c_str()), 0);
  // The ".rom" form is "game.kx.rom" and is exactly 32768 bytes.
  EXPECT_EQ(read_file(file("game.kx.rom")).size(), 32768u);

  // Saving over another existing file backs that file up first.
  write_file(file("other.kx"), "old contents");
  // other.kx exists and is not the working cart's file, so its old bytes are backed up before the
  // save.
  ASSERT_EQ(save_working_cart(file("other.kx").c_str()), 0);
  EXPECT_EQ(read_file(find_backup(appdata + "backup/", "_other.kx")), "old contents");

  // Code too large for a picture.
  std::mt19937 rng(5);
  std::string noise(0x3e00, 'x');
  // Seed 5 makes the bytes the same on every run. Each is between 1 and 255 and never 0, so strcpy
  // copies all 0x3e00 of them.
  for (char& c : noise) c = static_cast<char>(1 + rng() % 255);
  strcpy(pitem(0)->code, noise.c_str());
  split_code_to_tabs(pitem(0));  // the save road takes the code from the tabs
  console.lines();
  // The picture save fails with a message and leaves no file, while the ".kx" save of the same
  // code succeeds.
  EXPECT_EQ(save_working_cart(file("big.png").c_str()), 1);
  EXPECT_STREQ(message_bar.text, "** failed to save **");
  EXPECT_EQ(read_file(file("big.kx.png")), "<missing>");
  EXPECT_EQ(save_working_cart(file("big.kx").c_str()), 0);  // ".kx" anyway
  std::string lines = console.lines();
  EXPECT_NE(lines.find("compressed code size too large\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("(saving .kx anyway)\n"), std::string::npos) << lines;
}

// The disk fills up while the file that a save would replace is copied to
// backup/ (it has room for the new cart, not for the old file): the save
// stops and says why, and the file stays as it was, with no part of a copy
// left behind.
TEST_F(cart_storage, SaveOverAFileWhoseBackupIsCutShortKeepsTheFile) {
  console_capture console;
  prepare_loaded_cart(tovo_test::make_full_cart(500), file("game.kx").c_str());
  // The old file is 300000 bytes, more than the 200000 bytes of room the disk is given.
  const std::string old(300000, 'o');
  write_file(file("other.kx"), old);
  int result;
  {
    tovo_test::disk_full full(200000);
    // The room limit holds only inside this block.
    result = save_working_cart(file("other.kx").c_str());
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(read_file(file("other.kx")), old);
  EXPECT_EQ(find_backup(appdata + "backup/", "_other.kx"), "");
  EXPECT_EQ(find_backup(appdata + "backup/", ".tmp"), "");
  std::string lines = console.lines();
  EXPECT_NE(lines.find("could not back up other.kx\n"), std::string::npos) << lines;
  // The failed save leaves the working cart's file name unchanged.
  EXPECT_STREQ(disk_state.cart_filename, file("game.kx").c_str());

  // With room, the same save goes through.
  ASSERT_EQ(save_working_cart(file("other.kx").c_str()), 0);
  EXPECT_EQ(read_file(find_backup(appdata + "backup/", "_other.kx")), old);
  EXPECT_NE(read_file(file("other.kx")), old);
}

TEST_F(cart_storage, QuickSaveAndExternalChanges) {
  console_capture console;
  // With no file name, argument 0 reports on the message bar and 1 reports on the console.
  do_quick_save(0);
  EXPECT_STREQ(message_bar.text, "*** no filename. not saved! ***");
  do_quick_save(1);
  EXPECT_EQ(console.lines(), "please speficy a filename\n");

  write_text_cart(file("game.kx"), "print(1)");
  ASSERT_EQ(load_working_cart(file("game.kx").c_str()), 0);
  do_quick_save(0);
  EXPECT_STREQ(message_bar.text, "saved game.kx");
  // Right after a save, the file on disk counts as unchanged.
  EXPECT_EQ(detect_external_changes(), 0);

  write_text_cart(file("game.kx"), "print(2)");
  // Another writer's change is detected, but the working code stays the same until do_quick_load.
  EXPECT_EQ(detect_external_changes(), 1);
  EXPECT_EQ(working_code(), "print(1)");
  do_quick_load();
  EXPECT_STREQ(message_bar.text, "loaded external changes");
  EXPECT_EQ(working_code(), "print(2)");
  EXPECT_EQ(detect_external_changes(), 0);

  // A cart under appdata's bbs/ folder is never overwritten by a quick save.
  snprintf(disk_state.cart_filename, sizeof disk_state.cart_filename, "%s", (appdata + "bbs/x.kx").c_str());
  do_quick_save(0);
  EXPECT_STREQ(message_bar.text, "* can not overwrite bbs cart! *");
}

}  // namespace
