/*
 * Tests how the engine reads and writes its configuration file through the global cconfig and
 * tarq_state. The fixture resets to defaults and points the application folder at a fresh
 * temporary folder. Each test writes config.txt, loads it, and checks the parsed fields, the lines
 * handed to the load hook, and what a save writes back. Reading is paired with
 * tarq_config_keep_as_read before any tarq_config_save, and the save tests cover the golden text,
 * files edited by hand, folder creation, and files that are no configuration.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/formats/config_file.h"
#include "engine/io/file.h"
#include "engine/platform/host.h"
#include "engine/tarq.h"
#include "tests/support/temp_dir.h"

namespace {

// Every line the load hook receives, in order; SetUp clears it so a test sees only lines from its
// own loads.
std::vector<std::string> hooked_lines;
// Load hook installed by SetUp; it records the line without its newline, as the expected vectors
// show, and returns 0.
int record_line(const char* line) {
  hooked_lines.push_back(line);
  return 0;
}
// Save hook for the golden test; its output lands after the empty "// :: " section header at the
// very end of the saved file.
int append_own_keys(tarq_file* f) {
  fprintf(f->fp, "version %s\n\n", "0.1");
  return 0;
}

// A fresh configuration whose application folder is a temporary folder.
struct EngineConfigFile : ::testing::Test {
  tovo_test::temp_dir dir;
  std::string path;
  // home_path is set after tarq_config_default so the file is looked for in this test's folder;
  // the save hook is cleared so only the golden test adds keys.
  void SetUp() override {
    tarq_config_default();
    snprintf(cconfig.home_path, sizeof cconfig.home_path, "%s", dir.path.c_str());
    path = dir.file("config.txt");
    hooked_lines.clear();
    tarq_set_load_config_func(record_line);
    tarq_set_save_config_func(nullptr);
  }
  // cconfig and the hooks are process-wide, so both hooks are removed and the defaults restored to
  // keep one test from leaking into the next.
  void TearDown() override {
    tarq_set_load_config_func(nullptr);
    tarq_set_save_config_func(nullptr);
    tarq_config_default();
  }
  // The ASSERT only returns from this helper, so a failed write still lets the test go on and fail
  // on its expectations.
  void load(const std::string& text) {
    ASSERT_TRUE(tovo_test::write_file(path, text));
    tarq_config_load();
    tarq_config_keep_as_read();
  }
  // EXPECT rather than ASSERT: a missing file yields an empty string, and the comparison in the
  // caller then fails with the full text.
  std::string saved() {
    std::string text;
    EXPECT_TRUE(tovo_test::read_file(path, &text));
    return text;
  }
};

}  // namespace

// With nothing to read, loaded stays 0, no hash is taken and the hook is never called.
TEST_F(EngineConfigFile, NoFileKeepsTheDefaults) {
  tarq_config_load();
  EXPECT_EQ(cconfig.loaded, 0);
  EXPECT_EQ(cconfig.sound_volume, 256);
  EXPECT_EQ(cconfig.mix_buffer_size, 1024);
  EXPECT_EQ(cconfig.window_x, -1);
  EXPECT_STREQ(cconfig.config_sha1, "");
  EXPECT_TRUE(hooked_lines.empty());
}

// Out-of-range values end within bounds: sound_volume 300 ends as 256, music_volume -4 as 0,
// foreground_sleep_ms 500 as 200, and mix_buffer_size 100 leaves 1024. A trailing "// ..." comment
// and a CRLF ending do not disturb the numbers.
TEST_F(EngineConfigFile, KeysValuesAndClamps) {
  load(
      "window_size 640 480 // window width, height\r\n"
      "screen_size 128 128\n"
      "sound_volume 300\n"
      "music_volume -4\n"
      "mix_buffer_size 100\n"
      "foreground_sleep_ms 500\n"
      "background_sleep_ms 7\n"
      "windowed 1\n"
      "window_position 10 20\n"
      "sessions 41\n"
      "rmb_key 226\n"
      "fullscreen_method 2\n"
      "show_fps_please\n"  // a key by prefix with no number: unchanged
      "frameless1\n"       // a key by prefix: the number right after it
      "windib 3\n"
      "opengl_blit 1\n"
      "large_window 1\n");
  EXPECT_EQ(cconfig.loaded, 1);
  EXPECT_EQ(cconfig.window_width, 640);
  EXPECT_EQ(cconfig.window_height, 480);
  EXPECT_EQ(cconfig.screen_width, 128);
  EXPECT_EQ(cconfig.sound_volume, 256);
  EXPECT_EQ(cconfig.music_volume, 0);
  EXPECT_EQ(cconfig.mix_buffer_size, 1024);
  EXPECT_EQ(cconfig.foreground_sleep_ms, 200);
  EXPECT_EQ(cconfig.background_sleep_ms, 7);
  EXPECT_EQ(cconfig.windowed, 1);
  EXPECT_EQ(cconfig.window_x, 10);
  EXPECT_EQ(cconfig.window_y, 20);
  EXPECT_EQ(cconfig.sessions, 41);
  EXPECT_EQ(cconfig.rmb_key, 226);
  EXPECT_EQ(cconfig.fullscreen_method, 2);
  EXPECT_EQ(cconfig.show_fps, 0);
  EXPECT_EQ(cconfig.frameless, 1);
  EXPECT_EQ(cconfig.windib, 3);
  EXPECT_EQ(cconfig.opengl_blit, 1);
  EXPECT_EQ(cconfig.large_window, 1);
  EXPECT_TRUE(hooked_lines.empty());
  EXPECT_STREQ(cconfig.config_path, path.c_str());
  // Forty characters, the length of a SHA-1 digest written in hex.
  EXPECT_EQ(strlen(cconfig.config_sha1), 40u);

  // The load does not reset fields first: video_mode sets the screen to 320 and the window, then
  // window_size replaces the window with 100 200, ignoring its third number; "screen_size x"
  // changes nothing.
  load("video_mode 320 240\nmix_buffer_size 2048\nwindow_size 100 200 3\nscreen_size x\n");
  EXPECT_EQ(cconfig.window_width, 100);  // later keys win
  EXPECT_EQ(cconfig.screen_width, 320);
  EXPECT_EQ(cconfig.mix_buffer_size, 2048);
}

// Window and screen sizes no window can have are refused: the value read
// before stays, and so the refused one is never written back.
TEST_F(EngineConfigFile, WindowSizesThatCannotWorkAreRefused) {
  // Accepted and refused pairs: 640x480, 512x512 and 8192x32 are kept, while 1x2, 100000x100000,
  // negatives, zeros and 9000x400 are refused.
  const struct {
    const char* text;
    int32_t window_w, window_h, screen_w, screen_h;
  } cases[] = {
      {"window_size 640 480\nscreen_size 512 512\n", 640, 480, 512, 512},
      {"window_size 640 480\nwindow_size 1 2\n", 640, 480, 0, 0},
      {"screen_size 512 512\nscreen_size 100000 100000\n", 0, 0, 512, 512},
      {"screen_size -128 -128\n", 0, 0, 0, 0},
      {"screen_size 0 0\n", 0, 0, 0, 0},
      {"video_mode 9000 400\n", 0, 0, 0, 0},
      {"video_mode 8192 32\n", 8192, 32, 8192, 32},
  };
  for (const auto& c : cases) {
    // Zeroed before each case because a load does not reset them, so an expected zero shows the
    // refused line left no trace.
    cconfig.window_width = cconfig.window_height = cconfig.screen_width = cconfig.screen_height = 0;
    load(c.text);
    EXPECT_EQ(cconfig.window_width, c.window_w) << c.text;
    EXPECT_EQ(cconfig.window_height, c.window_h) << c.text;
    EXPECT_EQ(cconfig.screen_width, c.screen_w) << c.text;
    EXPECT_EQ(cconfig.screen_height, c.screen_h) << c.text;
  }
}

// Only known keys are consumed; comments, blank lines, "volume" (not sound_volume) and "x" reach
// the hook in file order.
TEST_F(EngineConfigFile, OtherLinesGoToTheHook) {
  load("// a comment\n\nversion 0.1\nvolume 200\nsound_volume 9\nx\n");
  EXPECT_EQ(hooked_lines, (std::vector<std::string>{"// a comment", "", "version 0.1", "volume 200", "x"}));
  EXPECT_EQ(cconfig.sound_volume, 9);
  // Without a hook the lines are dropped.
  tarq_set_load_config_func(nullptr);
  hooked_lines.clear();
  load("volume 5\n");
  EXPECT_TRUE(hooked_lines.empty());
  // Long lines arrive in pieces of at most 254 characters.
  tarq_set_load_config_func(record_line);
  // 600 characters split into pieces of at most 254: 254 + 254 + 92, so three calls.
  load(std::string(600, 'q') + "\n");
  ASSERT_EQ(hooked_lines.size(), 3u);
  for (auto& l : hooked_lines) EXPECT_LE(l.size(), 254u);
}

// The value has surrounding spaces trimmed, backslashes turned into slashes, repeated slashes
// collapsed, tabs and control characters dropped and one trailing slash added; an empty value
// clears the old path.
TEST_F(EngineConfigFile, DesktopPath) {
  struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"desktop_path  C:\\Users\\\\me//pics  ", "C:/Users/me/pics/"},
      {"desktop_path /home/me/", "/home/me/"},
      {"desktop_path    ", ""},
      {"desktop_path", ""},
      {"desktop_path a\tb\x01", "ab/"},
  };
  for (auto& c : cases) {
    snprintf(cconfig.desktop_path, sizeof cconfig.desktop_path, "old/");
    load(std::string(c.line) + "\n");
    EXPECT_STREQ(cconfig.desktop_path, c.want) << c.line;
  }
  snprintf(cconfig.desktop_path, sizeof cconfig.desktop_path, "old/");
  // 1500 characters arrive in several pieces; the test only requires that the stored path stays
  // shorter than TARQ_PATH_MAX.
  load("desktop_path /" + std::string(1500, 'd') + "\n");  // read in pieces; none fits a path
  EXPECT_EQ(strlen(cconfig.desktop_path) < TARQ_PATH_MAX, true);
}

TEST_F(EngineConfigFile, WritesTheGoldenFile) {
  snprintf(tarq_state.app_title, sizeof tarq_state.app_title, "tovo");
  load("window_size 512 384\nsessions 3\ndesktop_path /d\nrmb_key 226\n");
  // The window size comes from what was read (512 384, kept by tarq_config_keep_as_read), while
  // sessions and sound_volume are written from their current values.
  cconfig.window_width = 999;  // an option given after the file was read is not written
  cconfig.sessions = 4;        // live fields are
  cconfig.sound_volume = 100;
  tarq_set_save_config_func(append_own_keys);
  tarq_config_save();
  // Cleared so later tests do not see this title.
  tarq_state.app_title[0] = 0;
  const char* golden =
      "// - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n"
      "// Configuration for tovo\n// \n"
      "// config.txt is read on startup and saved on exit.\n"
      "// To generate the default config.txt, delete this file.\n// \n"
      "// - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n"
      "\n\n// :: Video Settings\n\n"
      "window_size 512 384 // window width, height\n"
      "screen_size 0 0 // screen width, height (stretched to window) \n"
      "show_fps 0 // Draw frames per second in the corner\n"
      "\n\n// :: Window Settings\n\n"
      "windowed 0 // 1 to start up in windowed mode\n"
      "window_position -1 -1 // x and y position of window (-1, -1 to let the window manager decide)\n"
      "frameless 0 // 1 to use a window with no frame\n"
      "fullscreen_method 1 // 0 maximized window (linux)  1 borderless desktop-sized window  2 hardware "
      "fullscreen (warning: erratic behaviour under some drivers)\n"
      "\n\n// :: System Settings\n\n"
      "foreground_sleep_ms 1 // number of milliseconds to sleep each frame. Try 10 to conserve battery "
      "power\n\n"
      "background_sleep_ms 10 // number of milliseconds to sleep each frame when running in the "
      "background\n\n"
      "sessions 4 // number of times program has been run\n\n"
      "// (scancode) hold this key down and left-click to simulate right-click\n"
      "rmb_key 226 // 0 for none  226 for LALT\n\n"
      "// Desktop for saving screenshots etc. Defaults to $HOME/Desktop\n"
      "desktop_path /d/\n\n"
      "\n\n// :: Audio Settings (use \"volume\" for TOVO)\n\n"
      "sound_volume 100 // 0..256\n"
      "music_volume 256 // 0..256\n"
      "\n\n// :: usually 1024. Try 2048 if you get choppy sound\n\n"
      "mix_buffer_size 1024\n"
      "\n\n// :: \n\n"
      "version 0.1\n\n";
  EXPECT_EQ(saved(), golden);
  // No path.tmp is left beside the file after a save.
  EXPECT_FALSE(tovo_test::file_exists(path + ".tmp"));

  // What was written reads back to the same settings, and a second save
  // (the file unchanged since) writes it again.
  tarq_config_default();
  // home_path set again after the reset, as SetUp does.
  snprintf(cconfig.home_path, sizeof cconfig.home_path, "%s", dir.path.c_str());
  tarq_config_load();
  EXPECT_EQ(cconfig.window_width, 512);
  EXPECT_EQ(cconfig.sessions, 4);
  EXPECT_STREQ(cconfig.desktop_path, "/d/");
  tarq_config_keep_as_read();
  cconfig.sessions = 5;
  tarq_config_save();
  EXPECT_NE(saved().find("sessions 5 "), std::string::npos);
  cconfig.sessions = 6;
  // The hash of the file just written is taken as the new reference, so the next save still
  // overwrites it.
  tarq_config_save();  // our own last write does not count as a change by hand
  EXPECT_NE(saved().find("sessions 6 "), std::string::npos);
}

// The file is rewritten after the read, so the save leaves the user's text as it is.
TEST_F(EngineConfigFile, FileChangedByHandIsLeftAlone) {
  load("sessions 1\n");
  ASSERT_TRUE(tovo_test::write_file(path, "sessions 50 // mine\n"));
  cconfig.sessions = 2;
  tarq_config_save();
  EXPECT_EQ(saved(), "sessions 50 // mine\n");
}

// With no file at start, one the user wrote while the program ran is theirs.
TEST_F(EngineConfigFile, FileMadeByHandWhileNoneWasReadIsLeftAlone) {
  tarq_config_load();
  tarq_config_keep_as_read();
  ASSERT_TRUE(tovo_test::write_file(path, "sessions 50 // mine\n"));
  // TARQ_CONFIG_CHANGED_BY_HAND tells the caller the file was kept.
  EXPECT_EQ(tarq_config_save(), TARQ_CONFIG_CHANGED_BY_HAND);
  EXPECT_EQ(saved(), "sessions 50 // mine\n");
}

// Nothing was read and nothing is on disk, so the save creates the file with the defaults.
TEST_F(EngineConfigFile, FirstSaveCreatesTheFile) {
  tarq_config_load();
  tarq_config_keep_as_read();
  tarq_config_save();
  EXPECT_NE(saved().find("mix_buffer_size 1024\n"), std::string::npos);
}

// A folder that does not exist yet is made with its parents; one that cannot
// be made (a file stands in its way) gets nothing.
TEST_F(EngineConfigFile, MissingFolderIsMadeAndAnUnmakeableOneWritesNothing) {
  snprintf(cconfig.home_path, sizeof cconfig.home_path, "%s/missing/deeper", dir.path.c_str());
  // No load first: keep_as_read alone is enough for a save into a folder with no file.
  tarq_config_keep_as_read();
  EXPECT_EQ(tarq_config_save(), TARQ_CONFIG_SAVED);
  EXPECT_TRUE(tovo_test::file_exists(dir.file("missing/deeper/config.txt")));

  // "plain" is a regular file, so "plain/deeper" cannot be made and the save returns
  // TARQ_CONFIG_NOT_WRITTEN.
  ASSERT_TRUE(tovo_test::write_file(dir.file("plain"), "a file"));
  snprintf(cconfig.home_path, sizeof cconfig.home_path, "%s/plain/deeper", dir.path.c_str());
  EXPECT_EQ(tarq_config_save(), TARQ_CONFIG_NOT_WRITTEN);
  EXPECT_FALSE(tovo_test::file_exists(dir.file("plain/deeper/config.txt")));
}

// Something under the file's name that is no configuration (a FIFO, which
// would keep the start waiting for a writer, a device, which reads without
// end, or a file far larger than any configuration) is not read, is said on
// standard error, and is left as it is at the save.
TEST_F(EngineConfigFile, AFileThatIsNoConfigurationIsNeitherReadNorWritten) {
  // 2 << 20 is 2 MiB of slashes after a valid first line, so a read of it would have set
  // sound_volume to 7.
  const std::string large = "sound_volume 7\n" + std::string(2 << 20, '/');
  const struct {
    const char* what;
    std::function<int()> make;
    const char* said;
  } cases[] = {
      {"fifo", [&] { return mkfifo(path.c_str(), 0644); }, "not a regular file"},
      {"device", [&] { return symlink("/dev/zero", path.c_str()); }, "not a regular file"},
      {"large", [&] { return tovo_test::write_file(path, large) ? 0 : 1; }, "larger than its format allows"},
  };
  for (const auto& c : cases) {
    // mkfifo and symlink fail when the name exists, so each case starts from nothing.
    unlink(path.c_str());
    ASSERT_EQ(c.make(), 0) << c.what;
    struct stat before;
    // lstat describes the link itself rather than /dev/zero, so before and after compare the
    // object at the path.
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    // The message on standard error must name the path and the reason.
    testing::internal::CaptureStderr();
    tarq_config_load();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(cconfig.loaded, 0) << c.what;
    EXPECT_EQ(cconfig.sound_volume, 256) << c.what;
    EXPECT_TRUE(hooked_lines.empty()) << c.what;
    tarq_config_keep_as_read();
    EXPECT_EQ(tarq_config_save(), TARQ_CONFIG_NOT_WRITTEN) << c.what;
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    // Same mode and size show the save neither replaced nor wrote to the object.
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
  }
  unlink(path.c_str());
}

// The first argument is the application folder's file and the second the program folder's; with
// only the latter present, it is read and recorded in config_path, but the save goes to the
// application folder.
TEST_F(EngineConfigFile, ProgramFolderFileIsReadAndTheSaveGoesToTheApplicationFolder) {
  tovo_test::temp_dir program_dir;
  std::string program = program_dir.file("config.txt");
  ASSERT_TRUE(tovo_test::write_file(program, "opengl_blit 1\n"));
  tarq_config_load_from(path.c_str(), program.c_str());
  EXPECT_EQ(cconfig.loaded, 1);
  EXPECT_EQ(cconfig.opengl_blit, 1);
  EXPECT_STREQ(cconfig.config_path, program.c_str());
  EXPECT_EQ(strlen(cconfig.config_sha1), 40u);
  tarq_config_keep_as_read();
  tarq_config_save();
  EXPECT_TRUE(tovo_test::file_exists(path));
  std::string text;
  ASSERT_TRUE(tovo_test::read_file(program, &text));
  EXPECT_EQ(text, "opengl_blit 1\n");
  // The application folder's file comes first.
  ASSERT_TRUE(tovo_test::write_file(path, "opengl_blit 0\n"));
  // With both files present, the application folder's value 0 wins.
  tarq_config_load_from(path.c_str(), program.c_str());
  EXPECT_EQ(cconfig.opengl_blit, 0);
  EXPECT_STREQ(cconfig.config_path, path.c_str());
}

// A virtual-disk file stays for the life of the process, so this runs in a
// child process of its own.
TEST_F(EngineConfigFile, VirtualDiskFileIsFoundByName) {
  // Exit codes: 2 if the virtual-disk file cannot be opened, 1 if any check fails, 0 if all pass.
  auto run = [this] {
    tarq_file* v = tarq_fopen_vdisk("config.txt", "w");
    if (!v) _exit(2);
    const char text[] = "// from the virtual disk\nframeless 1\n";
    tarq_fwrite(text, 1, sizeof text - 1, v);
    tarq_fclose(v);
    tarq_config_load();
    bool ok = cconfig.loaded == 1 && cconfig.frameless == 1 && path == cconfig.config_path &&
              cconfig.config_sha1[0] == 0 &&  // no stdio file to hash
              hooked_lines == std::vector<std::string>{"// from the virtual disk"};
    _exit(ok ? 0 : 1);
  };
  // The empty pattern accepts any standard error; only the exit code is checked.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
