// Every writer of the player against a full disk and against links planted
// where it puts its files: a write that fails leaves the file that was there
// and says so; a link is replaced, never written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/machine/address_space.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "engine/config.h"
#include "engine/data/gfx.h"
#include "engine/data/pod.h"
#include "engine/formats/pod_file.h"
#include "engine/io/file.h"
#include "engine/platform/host.h"
#include "engine/tracked_mem.h"
#include "player/browser/splore.h"
#include "player/capture/clip_record.h"
#include "player/capture/gif.h"
#include "player/capture/screenshot.h"
#include "player/cart/cart_image.h"
#include "player/cart/cart_installers.h"
#include "player/cart/cart_png.h"
#include "player/cart/cart_text.h"
#include "player/cart/cdata.h"
#include "player/cart/cstore.h"
#include "player/cart/disk.h"
#include "player/cart/disk_state.h"
#include "player/clipboard/clip_cart.h"
#include "player/message.h"
#include "player/shell_state.h"
#include "tests/player/built_datapod.h"
#include "tests/player/cart_fixture.h"
#include "tests/player/console_capture.h"
#include "tests/player/disk_fixture.h"
#include "tests/support/disk_full.h"

namespace {

// Content that no writer produces, so a target that still reads as this was kept and a target that
// differs was replaced.
const std::string OLD_BYTES = "the user's own bytes, kept until a whole new file stands in their place";

// lstat examines the link itself rather than its target, so a planted link is seen as a link even
// when the file it points at exists.
bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A linear congruential step with a fixed seed, keeping the top 8 bits of the state. The state is
// never reset, so the sequence carries on across every SetUp in the run, and the bytes each writer
// sees depend on what ran before it.
uint32_t noise_state = 1;
uint8_t noise() {
  noise_state = noise_state * 1103515245u + 12345u;
  return (uint8_t)(noise_state >> 24);
}

// Each test runs every writer in turn and calls TearDown and SetUp itself between them, so each
// writer starts from a freshly set-up fixture; gtest calls TearDown once more at the end.
struct writers : disk_fixture {
  tovo_test::temp_dir root;  // the root cart folder
  tarq_pod* data = nullptr;
  tarq_bitmap* frame = nullptr;

  void SetUp() override {
    disk_fixture::SetUp();
    // The root path keeps its trailing slash, so the installers' sub-folders such as demos/ and
    // games/ land inside the temporary root.
    snprintf(shell.root_path, sizeof shell.root_path, "%s/", root.path.c_str());
    cconfig.home_path[0] = 0;
    cconfig.desktop_path[0] = 0;
    // A 128 by 128 frame whose pixels are the low 4 bits of the noise, so they range over 0 to 15.
    // The screenshot and GIF writers encode this frame.
    frame = tarq_create_bitmap(128, 128, 8);
    for (int32_t i = 0; i < 128 * 128; i++) frame->pixels[i] = noise() & 15;
  }
  void TearDown() override {
    // Each destroy call's result is stored back into its field, and config_sha1 is emptied, so the
    // next SetUp starts without the pods or the config hash left by the last writer.
    frame = tarq_destroy_bitmap(frame);
    shell.resources = tarq_destroy_pod(shell.resources);
    data = tarq_destroy_pod(data);
    cconfig.config_sha1[0] = 0;
    disk_fixture::TearDown();
  }

  // A working cart with a full sheet, loaded from game.kx.
  void load_working_cart() {
    // The cart is saved to game.kx and then loaded as the working cart. Then the first 0x2000
    // addresses of the cart's memory are overwritten with noise, which the cstore writers copy
    // out.
    tovo_cart* cart = tovo_test::make_full_cart(3000);
    ASSERT_EQ(tarq_save_tovo_cart(cart, file("game.kx").c_str()), 0);
    prepare_loaded_cart(cart, file("game.kx").c_str());
    for (int32_t a = 0; a < 0x2000; a++) tovo_poke(&pstate(), pstate().cart, a, noise());
  }

  // The data pod's resources, for the installers.
  void load_resources() {
    data = tarq_load_pod(built_datapod().c_str());
    ASSERT_NE(data, nullptr);
    // Item 1 of the built data pod is a file that itself holds a pod. Its read position is rewound
    // to 0 before it is loaded as shell.resources, which the demo and game installers read from.
    tarq_file* f = (tarq_file*)cpod_get_item(data, 1, TARQ_ITEM_FILE);
    ASSERT_NE(f, nullptr);
    f->pos = 0;
    shell.resources = tarq_load_pod_file("", f);
    ASSERT_NE(shell.resources, nullptr);
  }

  std::string desktop_file(const char* name) {
    // Makes the Desktop folder under the fixture's home and names the capture through
    // set_filename. The returned path has no extension: the screenshot and GIF entries add ".png"
    // and ".gif" to get the file the writer replaces.
    tarq_mkdir((home.path() + "/Desktop").c_str());
    snprintf(run_state().set_filename, sizeof run_state().set_filename, "%s", name);
    return home.path() + "/Desktop/" + name;
  }
};

// One writer: `prepare` makes what it needs and gives the file it replaces
// (every folder on the way made); `write` writes it and says whether it
// reported success.
struct player_writer {
  const char* what;
  // Returns the exact path the writer will replace. Each test writes OLD_BYTES there first, so
  // that path must be right for the checks to mean anything.
  std::string (*prepare)(writers& t);
  // Returns true only when the writer reported success; the tests compare this with what they
  // expect under each condition.
  bool (*write)(writers& t);
};

// Every entry is run by all three table-driven tests: under a full disk, with room, and with links
// planted. An entry must therefore fail cleanly, succeed, and refuse to follow links, depending
// only on the conditions around it.
const player_writer WRITERS[] = {
    {"a text cart", [](writers& t) { return t.file("out.kx"); },
     [](writers& t) {
       tovo_cart* cart = tovo_test::make_full_cart(3000);
       bool ok = tarq_save_tovo_cart(cart, t.file("out.kx").c_str()) == 0;
       tarq_destroy_tovo_cart(cart);
       return ok;
     }},
    {"a picture cart", [](writers& t) { return t.file("out.kx.png"); },
     [](writers& t) {
       tovo_cart* cart = tovo_test::make_full_cart(3000);
       bool ok = save_tovo_cart_png(cart, t.file("out.kx.png").c_str()) == 0;
       tarq_destroy_tovo_cart(cart);
       return ok;
     }},
    {"a ROM cart", [](writers& t) { return t.file("out.rom"); },
     [](writers& t) {
       tovo_cart* cart = tovo_test::make_full_cart(3000);
       bool ok = save_tovo_cart_rom(cart, t.file("out.rom").c_str()) == 0;
       tarq_destroy_tovo_cart(cart);
       return ok;
     }},
    {"the save road",
     [](writers& t) {
       t.load_working_cart();
       return t.file("saved.kx.png");
     },
     [](writers& t) {
       // The bar is emptied first, so the check below sees only the message from this save:
       // nothing on success, the failure text otherwise.
       message_bar = {};
       bool ok = save_working_cart(t.file("saved.kx.png").c_str()) == 0;
       EXPECT_EQ(std::string(message_bar.text), ok ? "" : "** failed to save **");
       return ok;
     }},
    {"cstore to a text cart",
     [](writers& t) {
       t.load_working_cart();
       return t.file("data.kx");
     },
     [](writers& t) { return cstore_cart_partial(t.file("data.kx").c_str(), 0, 0, 0x2000, 0, 0) == TOVO_CSTORE_OK; }},
    {"cstore to a picture cart",
     [](writers& t) {
       t.load_working_cart();
       return t.file("data.kx.png");
     },
     [](writers& t) {
       return cstore_cart_partial(t.file("data.kx.png").c_str(), 0, 0, 0x2000, 0, 0) == TOVO_CSTORE_OK;
     }},
    {"cstore to a ROM name",
     [](writers& t) {
       t.load_working_cart();
       return t.file("data.kx.rom");
     },
     [](writers& t) {
       return cstore_cart_partial(t.file("data.kx.rom").c_str(), 0, 0, 0x2000, 0, 0) == TOVO_CSTORE_OK;
     }},
    {"the sandboxed cstore file",
     [](writers& t) {
       t.load_working_cart();
       // The sandboxed name is derived from the cstore_hash that loading the working cart set, so
       // prepare and write compute the same path.
       return std::string(get_sandboxed_cstore_filename(disk_state.cstore_hash));
     },
     [](writers&) {
       std::string own = get_sandboxed_cstore_filename(disk_state.cstore_hash);
       return cstore_cart_partial(own.c_str(), 0, 0, 0x2000, 1, 1) == TOVO_CSTORE_OK;
     }},
    {"cart data", [](writers& t) { return t.appdata + "cdata/keep.kxd.txt"; },
     [](writers&) {
       // The cart data is saved only from a running program. load_cdata sets the data id "keep"
       // after the old id is cleared, and the save goes to cdata/keep.kxd.txt.
       shell.mode = TOVO_MODE_RUNNING;
       shell.program_started = 1;
       disk_state.cdata_id[0] = 0;
       load_cdata("keep");
       // Multiplying a byte by 0x01010101 repeats it in all four bytes of the word. For example,
       // 0x3a becomes 0x3a3a3a3a.
       for (int32_t& word : pstate().cart_data) word = (int32_t)(noise() * 0x01010101u);
       pstate().cart_data_dirty = 1;
       bool ok = save_cdata() == 0;
       // A failed save leaves the dirty flag set, so the data is still written by a later save.
       EXPECT_EQ(pstate().cart_data_dirty, ok ? 0 : 1) << "the data is kept for a later save";
       return ok;
     }},
    {"config.txt", [](writers& t) { return t.appdata + "config.txt"; },
     [](writers&) {
       tarq_config_load();  // the file that stands there is the one read at start
       return tarq_config_save() == TARQ_CONFIG_SAVED;
     }},
    {"favourites", [](writers& t) { return t.appdata + "favourites.txt"; },
     [](writers& t) {
       // Eight favourites with ids 1000 to 1007. After saving, the list's entries are cleared and
       // its item array is freed separately.
       splore_list list{};
       for (int32_t i = 0; i < 8; i++) {
         splore_item item{};
         item.kind = SPLORE_KIND_CART;
         snprintf(item.lid, sizeof item.lid, "%d", 1000 + i);
         snprintf(item.title, sizeof item.title, "favourite cart number %d", i);
         splore_add_item(&list, &item);
       }
       bool ok = save_splore_list_to_file(&list, (t.appdata + "favourites.txt").c_str()) == 0;
       clear_splore_list(&list);
       tarq_free(list.items);
       return ok;
     }},
    {"a screenshot", [](writers& t) { return t.desktop_file("shot") + ".png"; },
     [](writers& t) { return save_png_screenshot(t.frame, 1, 0) == 0; }},
    {"a GIF clip", [](writers& t) { return t.desktop_file("clip") + ".gif"; },
     [](writers& t) {
       // A one-frame clip is enough for save_gif to have something to write.
       app.gif_len = 1;
       reset_video();
       record_video_frame(t.frame);
       return save_gif(1, 0) == 0;
     }},
    {"demo carts",
     [](writers& t) {
       t.load_resources();
       tarq_mkdir((t.root.path + "/demos").c_str());
       return t.root.path + "/demos/hello.kx";
     },
     [](writers&) { return install_demo_carts() == 0; }},
    {"preloaded games",
     [](writers& t) {
       t.load_resources();
       tarq_mkdir((t.root.path + "/games").c_str());
       return t.root.path + "/games/tovo_hop.kx.png";
     },
     [](writers&) { return install_preloaded_bbs_carts() == 0; }},
    {"a cart as a clipboard code",
     [](writers& t) {
       // The source picture is written in prepare, outside the disk limit, so only the hex file's
       // write meets the full disk.
       tovo_cart* cart = tovo_test::make_full_cart(3000);
       EXPECT_EQ(save_tovo_cart_png(cart, t.file("source.kx.png").c_str()), 0);
       tarq_destroy_tovo_cart(cart);
       return t.file("cart.hex");
     },
     [](writers& t) {
       return convert_binary_file_to_hex(t.file("source.kx.png").c_str(), t.file("cart.hex").c_str()) == 0;
     }},
};

TEST_F(writers, AFullDiskKeepsEveryOldFileAndIsReported) {
  // Limit 0 makes the first write fail. Limit 200 lets a write start and then fail part way, which
  // checks that a partly written temporary file is also removed.
  for (rlim_t limit : {rlim_t{0}, rlim_t{200}}) {  // the first write fails; a write on the way fails
    for (const player_writer& w : WRITERS) {
      SCOPED_TRACE(std::string(w.what) + " with room for " + std::to_string(limit) + " bytes");
      std::string path = w.prepare(*this);
      write_file(path, OLD_BYTES);
      bool reported;
      {
        // The limit holds only inside this block, so the checks below can read the files back
        // freely.
        tovo_test::disk_full full(limit);
        reported = w.write(*this);
      }
      // Each writer must report the failure, leave OLD_BYTES in place, and leave no ".tmp" file
      // behind.
      EXPECT_FALSE(reported);
      EXPECT_EQ(read_file(path), OLD_BYTES);
      EXPECT_FALSE(tarq_file_exists((path + ".tmp").c_str()));
      TearDown();
      SetUp();
    }
  }
}

TEST_F(writers, WithRoomEachOfThemReplacesTheFile) {
  for (const player_writer& w : WRITERS) {
    SCOPED_TRACE(w.what);
    std::string path = w.prepare(*this);
    write_file(path, OLD_BYTES);
    EXPECT_TRUE(w.write(*this));
    // The file must now differ from OLD_BYTES, so the new content really stands in its place.
    EXPECT_NE(read_file(path), OLD_BYTES);
    EXPECT_FALSE(tarq_file_exists((path + ".tmp").c_str()));
    TearDown();
    SetUp();
  }
}

TEST_F(writers, LinksPlantedAtTheirNamesAreReplacedNotFollowed) {
  // With "", the link sits at the target's own name. With ".tmp", it sits at the temporary name,
  // and the target itself is absent after the unlink below, so the writer creates it.
  for (const char* planted : {".tmp", ""}) {  // at the temporary name, at the file's own name
    for (const player_writer& w : WRITERS) {
      SCOPED_TRACE(std::string(w.what) + ", link at the name + \"" + planted + "\"");
      std::string path = w.prepare(*this);
      // The old target is removed so that symlink can create the link at the target's own name.
      unlink(path.c_str());
      std::string victim = file("victim");
      write_file(victim, OLD_BYTES);
      ASSERT_EQ(symlink(victim.c_str(), (path + planted).c_str()), 0);
      EXPECT_TRUE(w.write(*this));
      // The victim the link pointed at must be untouched: the writer replaced the link rather than
      // writing through it.
      EXPECT_EQ(read_file(victim), OLD_BYTES);
      EXPECT_FALSE(is_link(path));
      // The target must exist as a written file, not a dangling name, after the link was replaced.
      EXPECT_NE(read_file(path), "<missing>");
      EXPECT_FALSE(is_link(path + ".tmp") || tarq_file_exists((path + ".tmp").c_str()));
      TearDown();
      SetUp();
    }
  }
}

TEST_F(writers, InstallersSayWhatTheyCouldNotWrite) {
  load_resources();
  // A folder in the way of the first demo cart.
  ASSERT_EQ(tarq_mkdir((root.path + "/demos").c_str()), 0);
  // A folder at the temporary name makes the first demo cart's write fail. The install must return
  // 1, say "could not write to disk", and keep the old hello.kx.
  ASSERT_EQ(tarq_mkdir((root.path + "/demos/hello.kx.tmp").c_str()), 0);
  write_file(root.path + "/demos/hello.kx", OLD_BYTES);
  {
    console_capture console;
    EXPECT_EQ(install_demo_carts(), 1);
    std::string lines = console.lines();
    EXPECT_NE(lines.find("could not write to disk"), std::string::npos) << lines;
  }
  EXPECT_EQ(read_file(root.path + "/demos/hello.kx"), OLD_BYTES);

  // The cache file of a game is written; a folder in the way of its copy in games/.
  // The cache file is written; a folder in the way of the copy in games/.
  ASSERT_EQ(tarq_mkdir((root.path + "/games").c_str()), 0);
  // The same block for the games folder: the cache write succeeds, but the copy into games/ cannot
  // create its temporary file.
  ASSERT_EQ(tarq_mkdir((root.path + "/games/tovo_hop.kx.png.tmp").c_str()), 0);
  write_file(root.path + "/games/tovo_hop.kx.png", OLD_BYTES);
  console_capture console;
  EXPECT_EQ(install_preloaded_bbs_carts(), 1);
  std::string lines = console.lines();
  EXPECT_NE(lines.find("could not write to disk"), std::string::npos) << lines;
  EXPECT_EQ(read_file(root.path + "/games/tovo_hop.kx.png"), OLD_BYTES);
  // After the first failing game nothing more is installed, so the next game's file must not
  // appear.
  EXPECT_FALSE(tarq_file_exists((root.path + "/games/tovo_catch.kx.png").c_str())) << "the installing stops";
}

}  // namespace
