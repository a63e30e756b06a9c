// What the built player keeps in config.txt across starts: a config.txt the
// user writes while the player runs. Each run has its own HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using tovo_test::env_or;

const std::vector<std::string> HEADLESS_ENV = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

struct settings_file : ::testing::Test {
  void SetUp() override {
    binary = env_or("TOVO_BINARY", TOVO_TEST_BINARY);
    source = env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR);
  }
  std::string cart(const char* name) const { return source + "/tests/carts/" + name; }
  static std::string app_folder(const tovo_test::temp_dir& home) { return home.path + "/.halvorn/tovo"; }
  std::vector<std::string> env(const tovo_test::temp_dir& home) const {
    std::vector<std::string> e = HEADLESS_ENV;
    e.push_back("HOME=" + home.path);
    return e;
  }
  std::string binary, source;
};

// The value of a key as config.txt holds it: the text after "key " up to
// the line's end or its comment; "<none>" when no line has the key.
std::string kept_value(const std::string& config, const std::string& key) {
  size_t at = ("\n" + config).find("\n" + key + " ");
  if (at == std::string::npos) return "<none>";
  size_t from = at + key.size() + 1, end = config.find('\n', from);
  std::string value = config.substr(from, end == std::string::npos ? std::string::npos : end - from);
  size_t comment = value.find(" //");
  return comment == std::string::npos ? value : value.substr(0, comment);
}

// A config.txt the user writes while the player runs is left as written at
// exit, whether or not there was one at start; one left alone is written
// back. The cart waits for a flag file that the test makes after writing.
TEST_F(settings_file, ConfigWrittenByHandWhileThePlayerRunsIsLeftAsWritten) {
  const std::string by_hand = "sessions 77 // mine\nvolume 64\n";
  const struct {
    const char* what;
    const char* at_start;  // null: no file at start
    bool write_by_hand;
  } cases[] = {
      {"none at start, one written by hand", nullptr, true},
      {"one at start, rewritten by hand", "sessions 5\n", true},
      {"one at start, left alone", "sessions 5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tovo_test::temp_dir home;
    const std::string folder = app_folder(home), config_path = folder + "/config.txt";
    if (c.at_start) {
      ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
      ASSERT_TRUE(tovo_test::write_file(config_path, c.at_start));
    }
    pid_t pid = tovo_test::start_process({binary, "-x", cart("waits_for_go.kx")}, env(home), home);
    ASSERT_GT(pid, 0);
    // Once the cart runs, config.txt has been read.
    std::string out;
    for (int waited = 0; waited < 60000 && out.find("waiting\n") == std::string::npos; waited += 20) {
      tovo_test::sleep_ms(20);
      tovo_test::read_file(home.file("stdout.txt"), &out);
    }
    const bool ran = out.find("waiting\n") != std::string::npos;
    EXPECT_TRUE(ran) << "the cart never ran";
    if (ran && c.write_by_hand) {
      EXPECT_TRUE(tovo_test::write_file(config_path, by_hand));
    }
    EXPECT_TRUE(tovo_test::write_file(folder + "/carts/go.kx", ""));
    EXPECT_EQ(tovo_test::wait_for(pid, 60000), 0);  // ended by then, or killed
    if (!ran) continue;
    std::string config;
    ASSERT_TRUE(tovo_test::read_file(config_path, &config));
    if (c.write_by_hand) {
      EXPECT_EQ(config, by_hand);
    } else {
      EXPECT_EQ(kept_value(config, "sessions"), "6") << config;
    }
  }
}

}  // namespace
