// A cart's files across runs of the player with -x: what a cart stores in
// its own cart with cstore is found by every later run.
#include <gtest/gtest.h>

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
};

TEST_F(CartStorageE2e, CstoreIntoTheCartsOwnFileIsFoundByEveryLaterRun) {
  for (int i = 0; i < 4; i++) {
    run_result r = run("cstore_counter.kx");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("run " + std::to_string(i) + "\n"), std::string::npos) << "run " << i << ":\n" << r.out;
  }
}

}  // namespace
