// A cart's files across runs of the player with -x: what a cart stores in
// its own cart with cstore is found by every later run, and cart data goes
// to the folder that -cdata_path or the config key names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

struct run_result {
  int status;
  std::string out;
};

struct CartStorageE2e : testing::Test {
  tovo_test::temp_dir home;
  std::string app() const { return home.path + "/.halvorn/tovo/"; }

  // Runs the player with the switches, then -x and the cart, with HOME here.
  run_result run(const std::string& cart, std::vector<std::string> switches = {}) const {
    std::vector<std::string> args{tovo_test::env_or("TOVO_BINARY", TOVO_TEST_BINARY)};
    args.insert(args.end(), switches.begin(), switches.end());
    args.push_back("-x");
    args.push_back(tovo_test::env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR) + "/tests/carts/" + cart);
    pid_t pid =
        tovo_test::start_process(args, {"HOME=" + home.path, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, home);
    if (pid < 0) return {-1, ""};
    run_result r{tovo_test::wait_for(pid, 60000), ""};
    tovo_test::read_file(home.file("stdout.txt"), &r.out);
    return r;
  }

  void make_folder(const std::string& path) const { ASSERT_EQ(system(("mkdir -p '" + path + "'").c_str()), 0); }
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

}  // namespace
