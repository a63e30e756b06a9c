// A cart's files across runs of the player with -x: what a cart stores in
// its own cart with cstore is found by every later run, cart data goes to
// the folder that -cdata_path or the config key names, and save() overwrites
// an existing file only when the question was asked about that file and a
// whole backup of it could be made, saying on standard output why not.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using tovo_test::run_result;

struct CartStorageE2e : testing::Test {
  tovo_test::temp_dir home;
  std::string app() const { return home.path + "/.halvorn/tovo/"; }

  // Runs the player with the switches, then -x and the cart, with HOME here.
  run_result run(const std::string& cart, std::vector<std::string> switches = {}) const {
    std::vector<std::string> args{tovo_test::env_or("TOVO_BINARY", TOVO_TEST_BINARY)};
    args.insert(args.end(), switches.begin(), switches.end());
    args.push_back("-x");
    args.push_back(tovo_test::env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR) + "/tests/carts/" + cart);
    return tovo_test::run_to_end(args, {"HOME=" + home.path, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, home);
  }

  void make_folder(const std::string& path) const { ASSERT_EQ(system(("mkdir -p '" + path + "'").c_str()), 0); }

  // The file in backup/ whose name ends in "_<name>", or "" (several: "<several>").
  std::string backup_of(const std::string& name) const {
    std::string found, folder = app() + "backup/", suffix = "_" + name;
    DIR* dir = opendir(folder.c_str());
    for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir)) {
      std::string file = e->d_name;
      if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        found = found.empty() ? folder + file : "<several>";
    }
    if (dir) closedir(dir);
    return found;
  }
};

TEST_F(CartStorageE2e, CstoreIntoTheCartsOwnFileIsFoundByEveryLaterRun) {
  for (int i = 0; i < 4; i++) {
    run_result r = run("cstore_counter.kx");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("run " + std::to_string(i) + "\n"), std::string::npos) << "run " << i << ":\n" << r.out;
  }
}

TEST_F(CartStorageE2e, CartDataGoesToTheFolderTheSwitchOrTheConfigKeyNames) {
  struct row {
    const char* what;
    bool by_switch;
  };
  for (const row& c : {row{"the -cdata_path switch", true}, row{"the cdata_path key", false}}) {
    SCOPED_TRACE(c.what);
    tovo_test::temp_dir data;
    make_folder(app());
    std::vector<std::string> switches;
    if (c.by_switch) switches = {"-cdata_path", data.path};
    else ASSERT_TRUE(tovo_test::write_file(app() + "config.txt", "cdata_path " + data.path + "\n"));

    run_result first = run("cartdata.kx", switches);
    EXPECT_NE(first.out.find("cartdata false\ndget 0\ndset 7\ndone\n"), std::string::npos) << first.out;
    run_result second = run("cartdata.kx", switches);
    EXPECT_NE(second.out.find("cartdata true\ndget 7\ndset 14\ndone\n"), std::string::npos) << second.out;
    std::string saved;
    EXPECT_TRUE(tovo_test::read_file(data.file("tovo_e2e_cdata.kxd.txt"), &saved));
    EXPECT_EQ(saved.substr(24, 8), "000e0000") << "slot 3 holds 14";
    EXPECT_FALSE(tovo_test::file_exists(app() + "cdata/tovo_e2e_cdata.kxd.txt"));
    std::string config;
    EXPECT_TRUE(tovo_test::read_file(app() + "config.txt", &config));
    EXPECT_NE(config.find("\ncdata_path " + data.path + "/\n"), std::string::npos) << config;
    ASSERT_EQ(system(("rm -rf '" + home.path + "/.halvorn'").c_str()), 0);
  }
}

TEST_F(CartStorageE2e, AnOverwriteTakesOnlyTheAnswerAboutTheSameFile) {
  make_folder(app() + "carts");
  ASSERT_TRUE(tovo_test::write_file(app() + "carts/a.kx", "the old a"));
  ASSERT_TRUE(tovo_test::write_file(app() + "carts/b.kx", "the old b"));
  run_result r = run("save_over.kx");
  EXPECT_EQ(r.status, 0);
  const std::string asks = "file already exists\noverwrite? [y/n]\n";
  EXPECT_NE(r.out.find(asks + "a false\n" + asks + "b false\n" + asks + "a false\na true\ndone\n"), std::string::npos)
      << r.out;
  std::string b, a;
  EXPECT_TRUE(tovo_test::read_file(app() + "carts/b.kx", &b));
  EXPECT_EQ(b, "the old b");
  EXPECT_TRUE(tovo_test::read_file(app() + "carts/a.kx", &a));
  EXPECT_EQ(a.rfind("tovo cartridge", 0), 0u) << "a.kx is the saved cart";
  std::string backup;
  EXPECT_TRUE(tovo_test::read_file(backup_of("a.kx"), &backup));
  EXPECT_EQ(backup, "the old a");
}

TEST_F(CartStorageE2e, AFileIsOverwrittenOnlyOnceAWholeBackupOfItIsMade) {
  make_folder(app() + "carts");
  ASSERT_TRUE(tovo_test::write_file(app() + "carts/b.kx", "the old b"));
  // Larger than any cart: the backup holds all of it.
  std::string big(3 << 19, '\0');
  std::mt19937 rng(44);
  for (char& c : big) c = static_cast<char>(rng());
  ASSERT_TRUE(tovo_test::write_file(app() + "carts/a.kx", big));
  run_result r = run("save_over.kx");
  EXPECT_NE(r.out.find("a true\ndone\n"), std::string::npos) << r.out;
  std::string backup;
  EXPECT_TRUE(tovo_test::read_file(backup_of("a.kx"), &backup));
  EXPECT_TRUE(backup == big) << "the backup holds " << backup.size() << " of " << big.size() << " bytes";

  // No backup can be written where a file stands in place of the folder.
  ASSERT_TRUE(tovo_test::write_file(app() + "carts/a.kx", "the old a"));
  ASSERT_EQ(system(("rm -rf '" + app() + "backup'").c_str()), 0);
  ASSERT_TRUE(tovo_test::write_file(app() + "backup", "not a folder"));
  r = run("save_over.kx");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("overwrite? [y/n]\na false\ncould not back up a.kx\na false\ndone\n"), std::string::npos)
      << r.out;
  std::string a;
  EXPECT_TRUE(tovo_test::read_file(app() + "carts/a.kx", &a));
  EXPECT_EQ(a, "the old a");
}

}  // namespace
