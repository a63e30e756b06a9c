// The built player and the files and programs of the host around it: the
// application folder made where HOME does not exist yet, the desktop opener
// that a cart cannot start in a flood, and special files (a FIFO, a link to
// /dev/zero) under the names of the files it reads, which neither hang the
// start nor read without end. Each run has a generous deadline; a run that
// hangs is ended there and fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using tovo_test::env_or;

constexpr int DEADLINE_MS = 60000;

using tovo_test::run_result;

struct host_files : ::testing::Test {
  void SetUp() override {
    binary = env_or("TOVO_BINARY", TOVO_TEST_BINARY);
    source = env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR);
  }
  std::string cart(const char* name) const { return source + "/tests/carts/" + name; }

  // Runs the program with args and HOME; standard output and error go to
  // files in `out`.
  run_result run(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                 std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("HOME=" + home);
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return tovo_test::run_to_end(argv, env, out, DEADLINE_MS);
  }

  std::string binary, source;
  tovo_test::temp_dir out;
};

std::string app_folder(const std::string& home) { return home + "/.halvorn/tovo"; }

bool make_folders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  mkdir(path.c_str(), 0755);
  return tovo_test::is_directory(path);
}

// A FIFO, or a link to /dev/zero.
enum class special { fifo, zero };
const char* name_of(special kind) { return kind == special::fifo ? "a FIFO" : "/dev/zero"; }

bool make_special(const std::string& path, special kind) {
  return kind == special::fifo ? mkfifo(path.c_str(), 0644) == 0 : symlink("/dev/zero", path.c_str()) == 0;
}

// Whether the special file still stands under its name, as it was made.
bool still_special(const std::string& path, special kind) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return kind == special::fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode);
}

// A HOME that does not exist yet gets the application folder with all the
// folders above it, so settings and cart data are kept; so does a -home
// folder. Where nothing can be made, standard error says so at the start.
TEST_F(host_files, ApplicationFolderIsMadeWithItsParentsOrItsLackIsSaid) {
  tovo_test::temp_dir base;
  const struct {
    const char* what;
    std::string home;
    std::vector<std::string> switches;
    std::string app;
  } cases[] = {
      {"missing HOME", base.file("no/such/home"), {}, app_folder(base.file("no/such/home"))},
      {"missing -home", base.path, {"-home", base.file("a/b/app")}, base.file("a/b/app")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"-x", cart("cartdata.kx")});
    run_result r = run(binary, args, c.home);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_NE(r.out.find("dset 7\n"), std::string::npos) << c.what << r.out;
    EXPECT_EQ(r.err.find("no permanent storage"), std::string::npos) << c.what << r.err;
    for (const char* file : {"config.txt", "log.txt", "cdata/tovo_e2e_cdata.kxd.txt"})
      EXPECT_TRUE(tovo_test::file_exists(c.app + "/" + file)) << c.what << ": " << file;
  }

  // A file stands where a folder would have to be made.
  ASSERT_TRUE(tovo_test::write_file(base.file("plain"), "a file"));
  std::string home = base.file("plain/home");
  run_result r = run(binary, {"-x", cart("cartdata.kx")}, home);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("dset 7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("** warning: no permanent storage: the folder " + app_folder(home) + "/ cannot be made"),
            std::string::npos)
      << r.err;
}

// A cart that calls extcmd("folder") 200 times at once and then every frame
// starts one opener at a time, and only a few in all.
TEST_F(host_files, ACartCannotFloodTheDesktopWithOpeners) {
  tovo_test::temp_dir home, bin, work;
  std::string record = work.file("calls"), lock = work.file("lock");
  ASSERT_TRUE(tovo_test::write_file(bin.file("xdg-open"),
                                    "#!/bin/sh\n"
                                    "mkdir '" +
                                        lock + "' 2>/dev/null || echo overlap >> '" + record + "'\n" +
                                        "echo \"$1\" >> '" + record + "'\nsleep 0.2\nrmdir '" + lock +
                                        "' 2>/dev/null\n"));
  chmod(bin.file("xdg-open").c_str(), 0755);
  std::string path = bin.path + ":" + env_or("PATH", "/usr/bin:/bin");
  run_result r = run(binary, {"-x", cart("opener_flood.kx")}, home.path, {"PATH=" + path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("done\n"), std::string::npos) << r.out;
  std::string calls;
  ASSERT_TRUE(tovo_test::read_file(record, &calls)) << "no opener was started";
  EXPECT_EQ(calls.find("overlap"), std::string::npos) << calls;
  size_t count = 0;
  for (char ch : calls) count += ch == '\n';
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, 4u) << calls;
  EXPECT_NE(calls.find(app_folder(home.path) + "/appdata/tovo"), std::string::npos) << calls;
}

// config.txt, sdl_controllers.txt, a cart's data file and the cart named on
// the command line, each a FIFO or a link to /dev/zero: the run ends as with
// a missing or bad file. What the player would not have written is left as
// it was; cart data is written anew.
TEST_F(host_files, SpecialFilesNeitherHangTheStartNorReadWithoutEnd) {
  const struct {
    const char* file;  // under the application folder, or beside the home
    const char* cart;  // run with -x; null: the special file itself
    int status;
    const char* out;
    const char* err;
    bool left;  // the special file is still there after the run
  } cases[] = {
      {"config.txt", "ends_at_once.kx", 0, "", "config.txt: ", true},
      {"sdl_controllers.txt", "ends_at_once.kx", 0, "", "", true},
      {"cdata/tovo_e2e_cdata.kxd.txt", "cartdata.kx", 0, "cartdata false\ndget 0\ndset 7\ndone\n", "", false},
      {"special.kx", nullptr, 1, "could not load ", "it is not a regular file", true},
  };
  for (special kind : {special::fifo, special::zero}) {
    for (const auto& c : cases) {
      tovo_test::temp_dir home;
      std::string app = app_folder(home.path);
      ASSERT_TRUE(make_folders(app + "/cdata"));
      std::string file = c.cart ? app + "/" + c.file : home.file(c.file);
      ASSERT_TRUE(make_special(file, kind)) << file;
      run_result r = run(binary, {"-x", c.cart ? cart(c.cart) : file}, home.path);
      std::string what = std::string(c.file) + " as " + name_of(kind);
      EXPECT_EQ(r.status, c.status) << what << "\n" << r.out << r.err;
      EXPECT_NE(r.out.find(c.out), std::string::npos) << what << "\n" << r.out;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << what << "\n" << r.err;
      EXPECT_EQ(still_special(file, kind), c.left) << what;
    }
  }
}

// data.pod beside the program as a FIFO or a link to /dev/zero: the start
// says it could not load it, as for a missing one.
TEST_F(host_files, SpecialDataPodIsReportedAsUnloadable) {
  std::string bytes;
  ASSERT_TRUE(tovo_test::read_file(binary, &bytes));
  for (special kind : {special::fifo, special::zero}) {
    tovo_test::temp_dir home, bin;
    std::string copy = bin.file("tovo");
    ASSERT_TRUE(tovo_test::write_file(copy, bytes));
    chmod(copy.c_str(), 0755);
    ASSERT_TRUE(make_special(bin.file("data.pod"), kind));
    run_result r = run(copy, {"-headless"}, home.path);
    EXPECT_EQ(r.status, 1) << name_of(kind);
    EXPECT_EQ(r.out, "couldn't load " + bin.path + "/data.pod\n") << name_of(kind);
  }
}

// favourites.txt as a FIFO or a link to /dev/zero: the kiosk boot still
// reaches the cart browser, its favourites list empty.
TEST_F(host_files, SpecialFavouritesFileLetsTheBrowserStart) {
  for (special kind : {special::fifo, special::zero}) {
    tovo_test::temp_dir home;
    std::string app = app_folder(home.path);
    ASSERT_TRUE(make_folders(app));
    ASSERT_TRUE(make_special(app + "/favourites.txt", kind));
    pid_t pid = tovo_test::start_process({binary, "-kiosk"},
                                         {"HOME=" + home.path, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, out);
    ASSERT_GT(pid, 0);
    tovo_test::wait_for_file_text(app + "/log.txt", "splore_init", DEADLINE_MS);
    kill(pid, SIGTERM);
    tovo_test::wait_for(pid, 10000);
    std::string log;
    tovo_test::read_file(app + "/log.txt", &log);
    EXPECT_NE(log.find("could not load favourites file: " + app + "/favourites.txt"), std::string::npos)
        << name_of(kind) << "\n"
        << log;
    EXPECT_NE(log.find("splore_init"), std::string::npos) << name_of(kind) << "\n" << log;
  }
}

}  // namespace
