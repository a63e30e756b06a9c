// Carts given on the command line, played in a real window under Xvfb; the
// screen is read back from the server's frame-buffer file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/events.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_keyboard.h"
#include "tests/support/xvfb.h"

namespace {

using tovo_test::ended_by_signal;
using tovo_test::screen_dump;
using tovo_test::sleep_ms;
using tovo_test::wait_for;

constexpr uint32_t FOLDER_BLUE = 0x3ca0f5;  // colour 12
constexpr uint32_t LIGHT_GREY = 0xb0b2bc;   // colour 6: the stopped bar
constexpr uint32_t GRASS = 0x1e8850;        // the built-in game's garden
// The stopped bar's bottom row is light grey from edge to edge (128 console
// pixels, 512 screen pixels at the fullscreen scale); no other screen of
// the boot has a whole grey row.
constexpr int STOPPED_BAR_ROW = 400;

bool shows_stopped_bar(const screen_dump& shot) {
  for (uint32_t y = 0; y < shot.height; y++) {
    int grey = 0;
    for (uint32_t x = 0; x < shot.width; x++) grey += shot.rgb(x, y) == LIGHT_GREY;
    if (grey >= STOPPED_BAR_ROW) return true;
  }
  return false;
}

// Light-grey pixels in the upper half of the screen, where a report printed
// on the stopped screen stands (its bar is at the bottom).
int grey_in_upper_half(const screen_dump& shot) {
  int grey = 0;
  for (uint32_t y = 0; y < shot.height / 2; y++)
    for (uint32_t x = 0; x < shot.width; x++) grey += shot.rgb(x, y) == LIGHT_GREY;
  return grey;
}

using tovo_test::env_or;

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window whose id is the first
// argument, through libX11.
constexpr const char* CLOSE_WINDOW_SCRIPT = R"(
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
sent = x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
sys.exit(0 if sent else 1)
)";

// The last "count N" line of the output; -1 when there is none.
int last_count(const std::string& out) {
  size_t at = out.rfind("count ");
  return at == std::string::npos ? -1 : atoi(out.c_str() + at + 6);
}

// The player in a window on its own X server, with its own HOME.
struct window : ::testing::Test {
  tovo_test::temp_dir home, fb;
  tovo_test::xvfb_server server;
  std::string screen;
  pid_t pid = -1;

  void SetUp() override {
    if (!tovo_test::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.start(fb)) << server.error();
    display_name = server.display();
    screen = server.screen();
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      EXPECT_EQ(wait_for(pid, 20000), ended_by_signal(SIGTERM));
    }
    server.stop();
  }
  void play(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {env_or("TOVO_BINARY", TOVO_TEST_BINARY)};
    argv.insert(argv.end(), args.begin(), args.end());
    pid = tovo_test::start_process(argv,
                                   {"HOME=" + home.path, "DISPLAY=" + display_name, "SDL_AUDIODRIVER=dummy",
                                    "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
                                   home);
    ASSERT_GT(pid, 0);
  }
  // Waits up to `seconds` for the stopped screen's bar.
  bool wait_for_stopped_bar(int seconds, screen_dump* shot) {
    for (int i = 0; i < seconds * 10; i++) {
      sleep_ms(100);
      if (shot->load(screen) && shows_stopped_bar(*shot)) return true;
    }
    return false;
  }
  // Waits up to `seconds` for a report of at least a short line of text in
  // the upper half of the screen.
  bool wait_for_report_on_screen(int seconds, screen_dump* shot) {
    for (int i = 0; i < seconds * 10; i++) {
      sleep_ms(100);
      if (shot->load(screen) && grey_in_upper_half(*shot) > 500) return true;
    }
    return false;
  }
  // Waits up to `seconds` for more than `least` pixels of the colour.
  bool wait_for_colour(uint32_t colour, int least, int seconds, screen_dump* shot) {
    for (int i = 0; i < seconds * 10; i++) {
      sleep_ms(100);
      if (shot->load(screen) && shot->count(colour) > least) return true;
    }
    return false;
  }
  // Taps key until more than `least` pixels show colour: a tap may come
  // while the window is still settling, so it is tried again, for a
  // generous while.
  bool tap_until_colour(const std::string& key, uint32_t colour, int least, screen_dump* shot) {
    for (int tap = 0; tap < 5; tap++) {
      xdotool({"key", key});
      if (wait_for_colour(colour, least, 8, shot)) return true;
    }
    return false;
  }
  // Runs xdotool with args on the player's display; true when it succeeded.
  // What it printed is in xdo's stdout.txt.
  bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    pid_t p = tovo_test::start_process(args, {"DISPLAY=" + display_name}, xdo);
    return p > 0 && wait_for(p, 10000) == 0;
  }
  // Finds the player's window and gives it the keyboard; its id, or "".
  std::string focus_window() {
    if (!xdotool({"search", "--sync", "--pid", std::to_string(pid)})) return "";
    std::string id;
    tovo_test::read_file(xdo.file("stdout.txt"), &id);
    id = id.substr(0, id.find('\n'));
    if (!id.empty()) xdotool({"windowfocus", "--sync", id});
    return id;
  }
  bool focus_player_window() { return !focus_window().empty(); }
  std::string err() const {
    std::string text;
    tovo_test::read_file(home.file("stderr.txt"), &text);
    return text;
  }
  // Waits up to `seconds` for the text on the player's standard error.
  bool wait_for_text(const std::string& text, int seconds) {
    return tovo_test::wait_for_file_text(home.file("stderr.txt"), text, seconds * 1000);
  }
  // Waits up to ms for the player to end: its exit status, or -1.
  int ended(int ms) {
    int status = wait_for(pid, ms);
    pid = -1;
    return status;
  }
  // The size of the player's window as the X server has it ("WxH"), or "".
  std::string window_size() {
    std::string id = focus_window();
    if (id.empty() || !xdotool({"getwindowgeometry", id})) return "";
    std::string text;
    tovo_test::read_file(xdo.file("stdout.txt"), &text);
    size_t at = text.find("Geometry: ");
    return at == std::string::npos ? "" : text.substr(at + 10, text.find('\n', at) - at - 10);
  }
  std::string folder() const { return home.path + "/.halvorn/tovo"; }
  std::string log() const {
    std::string text;
    tovo_test::read_file(folder() + "/log.txt", &text);
    return text;
  }
  std::string cart(const char* name) const {
    return env_or("TOVO_SOURCE_DIR", TOVO_TEST_SOURCE_DIR) + std::string("/tests/carts/") + name;
  }
  // Asks the player's window to close, as a window manager's close button
  // does (WM_DELETE_WINDOW); true when the request was sent.
  bool close_window() {
    std::string id = focus_window();
    if (id.empty()) return false;
    pid_t p = tovo_test::start_process({"python3", "-c", CLOSE_WINDOW_SCRIPT, id}, {"DISPLAY=" + display_name}, xdo);
    return p > 0 && wait_for(p, 10000) == 0;
  }
  std::string out() const {
    std::string text;
    tovo_test::read_file(home.file("stdout.txt"), &text);
    return text;
  }
  // Waits up to `seconds` for the text on the player's standard output
  // (from the byte `from` on).
  bool wait_for_output(const std::string& text, int seconds, size_t from = 0) {
    return tovo_test::wait_for_file_text(home.file("stdout.txt"), text, seconds * 1000, from);
  }
  std::string display_name;
  tovo_test::temp_dir xdo;
};

// With -run the command-line cart plays after the boot, not the data pod's
// own game.
TEST_F(window, RunSwitchPlaysTheCommandLineCart) {
  play({"-run", cart("blue_screen.kx")});
  screen_dump shot;
  EXPECT_TRUE(wait_for_colour(FOLDER_BLUE, 40000, 40, &shot)) << "the cart's blue screen never showed";
  sleep_ms(1500);  // well past the moment the pod's game would start
  ASSERT_TRUE(shot.load(screen));
  EXPECT_GT(shot.count(FOLDER_BLUE), 40000);
  EXPECT_LT(shot.count(GRASS), 1000) << "the built-in game took over";
}

// A cart that draws every frame and then stops, fails or runs out of memory
// leaves the stopped screen: its bar shows, the last frame does not stay
// frozen, a report stands on the screen and on standard error, and the
// player goes on until it is told to end.
TEST_F(window, StopAndRuntimeErrorShowTheStoppedScreen) {
  const struct {
    const char* name;
    const char* reported;  // on standard error as on the screen
  } cases[] = {
      {"stops_in_window.kx", nullptr},
      {"fails_in_window.kx", "attempt to perform arithmetic"},
      {"out_of_memory_in_window.kx", "out of memory"},
  };
  for (const auto& c : cases) {
    const char* name = c.name;
    play({"-run", cart(name)});
    screen_dump shot;
    ASSERT_TRUE(wait_for_colour(FOLDER_BLUE, 40000, 40, &shot)) << name << ": the cart never showed";
    EXPECT_TRUE(wait_for_colour(LIGHT_GREY, 3000, 5, &shot)) << name << ": the stopped bar never showed";
    if (c.reported) {
      EXPECT_TRUE(wait_for_text(c.reported, 20)) << name << "\n" << err();
      EXPECT_TRUE(wait_for_report_on_screen(20, &shot)) << name << ": no report on the screen";
    } else {
      EXPECT_EQ(grey_in_upper_half(shot), 0) << name << ": a report on the screen";
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << name << ": the player ended by itself";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20000), ended_by_signal(SIGTERM)) << name;
    pid = -1;
  }
}

// A cart whose __tostring never returns gets its runtime error within the
// frame that called it, and the player stays responsive: the stopped screen
// shows and ctrl-q ends the program.
TEST_F(window, ScriptThatNeverReturnsInsideANativeCallLeavesThePlayerResponsive) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  play({"-run", cart("tostring_forever_window.kx")});
  screen_dump shot;
  ASSERT_TRUE(wait_for_colour(FOLDER_BLUE, 40000, 40, &shot)) << "the cart never showed";
  EXPECT_TRUE(wait_for_colour(LIGHT_GREY, 3000, 20, &shot)) << "the stopped bar never showed";
  ASSERT_TRUE(focus_player_window());
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(wait_for(pid, 20000), 0) << "ctrl-q did not end the player";
  pid = -1;
}

// A window size in config.txt that cannot be made is refused with a word
// naming config.txt: the player starts with the default window and does not
// write the refused size back.
TEST_F(window, ImpossibleWindowSizeInConfigFallsBackToTheDefault) {
  std::string folder = home.path + "/.halvorn/tovo";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  ASSERT_TRUE(tovo_test::write_file(folder + "/config.txt", "screen_size 100000 100000\nwindow_size 100000 100000\n"));
  for (int start = 0; start < 2; start++) {
    play({"-run", cart("blue_screen.kx")});
    screen_dump shot;
    EXPECT_TRUE(wait_for_colour(FOLDER_BLUE, 40000, 40, &shot)) << "start " << start;
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20000), ended_by_signal(SIGTERM)) << "start " << start;
    pid = -1;
    std::string config, err;
    ASSERT_TRUE(tovo_test::read_file(folder + "/config.txt", &config));
    EXPECT_EQ(config.find("100000"), std::string::npos) << config;
    tovo_test::read_file(home.file("stderr.txt"), &err);
    if (start == 0) {
      EXPECT_NE(err.find("config.txt: screen_size 100000 100000 cannot be used"), std::string::npos) << err;
    }
  }
}

// A key tapped faster than a frame (xdotool's "key" presses and releases at
// once) still reaches the buttons: the pause key opens the menu, and after
// "continue" (tapped too) it opens it again.
TEST_F(window, QuickTapOfThePauseKeyOpensTheMenu) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  play({"-run", cart("blue_screen.kx")});
  screen_dump shot;
  ASSERT_TRUE(wait_for_colour(FOLDER_BLUE, 40000, 40, &shot)) << "the cart never showed";
  ASSERT_TRUE(focus_player_window());
  constexpr uint32_t WHITE = 0xfffcf4;  // the menu's outline and text
  ASSERT_TRUE(shot.load(screen));
  ASSERT_LT(shot.count(WHITE), 500);
  for (int i = 0; i < 3; i++) {
    xdotool({"key", "p"});
    EXPECT_TRUE(wait_for_colour(WHITE, 500, 20, &shot)) << "tap " << i << " was lost";
    xdotool({"key", "z"});  // "continue"
    for (int j = 0; j < 200 && shot.load(screen) && shot.count(WHITE) >= 500; j++) sleep_ms(100);
    EXPECT_LT(shot.count(WHITE), 500) << "the menu did not close after tap " << i;
  }
}

// How many times the text appears in the output.
int occurrences(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
  return n;
}

// Alt-return (alt held first, as a person presses it) toggles fullscreen
// and nothing else: return, held through the new window, never reaches the
// pause button or the cart.
TEST_F(window, AltReturnTogglesFullscreenAndNothingElse) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  play({"-run", cart("keys_window.kx")});
  ASSERT_TRUE(wait_for_output("ready\n", 60)) << out() << err();
  const char* sizes[] = {"setting window size to 580 540", "setting fullscreen window size to 800 600"};
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(focus_player_window());
    int before = occurrences(log(), sizes[round % 2]);
    // Return held a tenth of a second, as long as the new window takes to come.
    ASSERT_TRUE(xdotool({"keydown", "alt", "sleep", "0.15", "keydown", "Return", "sleep", "0.1", "keyup", "Return",
                         "sleep", "0.05", "keyup", "alt"}));
    bool toggled = false;
    for (int i = 0; i < 200 && !toggled; i++) {
      toggled = occurrences(log(), sizes[round % 2]) > before;
      if (!toggled) sleep_ms(100);
    }
    EXPECT_TRUE(toggled) << log();
    // A button tapped afterwards reaches the cart: the game is not paused.
    ASSERT_TRUE(focus_player_window());
    int taps = occurrences(out(), "btn 16\n");
    ASSERT_TRUE(xdotool({"key", "z"}));
    bool seen = false;
    for (int i = 0; i < 200 && !seen; i++) {
      seen = occurrences(out(), "btn 16\n") > taps;
      if (!seen) sleep_ms(100);
    }
    EXPECT_TRUE(seen) << "the cart did not see z: the pause menu opened\n" << out();
  }
  EXPECT_EQ(out().find("btn 64"), std::string::npos) << "return reached the pause button\n" << out();
  EXPECT_EQ(out().find("key 13\n"), std::string::npos) << "return reached the cart\n" << out();
  EXPECT_EQ(occurrences(log(), "setting window size to 580 540"), 2) << log();
}

// A chord whose keys arrive within one frame (xdotool with no delay) acts
// once, and its letter never reaches the cart as a button or as a typed
// character: ctrl-m toggles the sound, ctrl-p the CPU display, ctrl-r
// restarts the cart.
TEST_F(window, ChordsInOneFrameActOnceAndKeepTheirLetter) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  constexpr uint32_t LAVENDER = 0x64608c;  // colour 13: the CPU display's figures
  play({"-run", cart("keys_window.kx")});
  ASSERT_TRUE(wait_for_output("ready\n", 60)) << out() << err();
  ASSERT_TRUE(focus_player_window());
  screen_dump shot;
  ASSERT_TRUE(shot.load(screen));
  ASSERT_LT(shot.count(LAVENDER), 50);
  ASSERT_TRUE(xdotool({"key", "--delay", "0", "ctrl+m"}));
  EXPECT_TRUE(wait_for_output("key 204\n", 20)) << out();  // ctrl-m's own code, as the queue gives it
  // Chords come a tenth of a second apart, as a person's do: the engine
  // takes a control code less than 40 ms after the last one for a bounce.
  ASSERT_TRUE(xdotool({"sleep", "0.1", "key", "--delay", "0", "ctrl+p"}));
  EXPECT_TRUE(wait_for_output("key 207\n", 20)) << out();
  EXPECT_TRUE(wait_for_colour(LAVENDER, 100, 20, &shot)) << "ctrl-p did not show the CPU display";
  ASSERT_TRUE(xdotool({"sleep", "0.1", "key", "--delay", "0", "ctrl+r"}));
  bool restarted = false;
  for (int i = 0; i < 300 && !restarted; i++) {
    restarted = occurrences(out(), "ready\n") >= 2;
    if (!restarted) sleep_ms(100);
  }
  EXPECT_TRUE(restarted) << "ctrl-r did not restart the cart\n" << out();
  const std::string text = out();
  EXPECT_EQ(text.find("btn "), std::string::npos) << "a chord's letter held a button\n" << text;
  for (const char* letter : {"key 109\n", "key 112\n", "key 114\n"})
    EXPECT_EQ(text.find(letter), std::string::npos) << "a chord's letter was typed\n" << text;
  kill(pid, SIGTERM);
  EXPECT_EQ(ended(20000), ended_by_signal(SIGTERM));
  std::string config;
  ASSERT_TRUE(tovo_test::read_file(folder() + "/config.txt", &config));
  EXPECT_NE(config.find("sound_volume 0 "), std::string::npos) << "ctrl-m did not turn the sound off once\n" << config;
}

// A cart with a syntax error stops on the stopped screen and its report
// reaches the terminal; once the file is mended on disk, ctrl-r on the
// stopped screen reads it again and runs it, and a ctrl-r that finds it
// broken again while it runs reports that on the terminal as well.
TEST_F(window, CtrlROnTheStoppedScreenRunsTheMendedCart) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  const std::string head = "tovo cartridge // tovo.invalid\nversion 34\n__lua__\n";
  const std::string file = home.file("mend.kx");
  ASSERT_TRUE(tovo_test::write_file(file, head + "function _draw()\n cls(12)\nif true then\nend\n"));
  play({"-run", file});
  // The report reaches standard error as the cart stops.
  ASSERT_TRUE(wait_for_text("syntax error", 40)) << err();
  EXPECT_NE(err().find("syntax error line 1 (tab 0)\nfunction _draw()\n"), std::string::npos) << err();
  screen_dump shot;
  ASSERT_TRUE(wait_for_stopped_bar(30, &shot)) << "the stopped bar never showed";
  EXPECT_LT(shot.count(FOLDER_BLUE), 20000) << "the broken cart drew";
  ASSERT_TRUE(tovo_test::write_file(file, head + "function _draw()\n cls(12)\nend\n"));
  ASSERT_FALSE(focus_window().empty());
  EXPECT_TRUE(tap_until_colour("ctrl+r", FOLDER_BLUE, 40000, &shot)) << "ctrl-r did not run the mended cart";
  // Broken again while it runs: ctrl-r's report reaches the terminal too.
  ASSERT_TRUE(tovo_test::write_file(file, head + "function _draw()\n cls(12)\nend\ny=2+\n"));
  auto reports = [&] {
    std::string text = err();
    int n = 0;
    for (size_t at = text.find("syntax error line"); at != std::string::npos;
         at = text.find("syntax error line", at + 1))
      n++;
    return n;
  };
  for (int tap = 0; tap < 5 && reports() < 2; tap++) {
    xdotool({"keydown", "ctrl", "key", "r", "keyup", "ctrl"});
    for (int i = 0; i < 80 && reports() < 2; i++) sleep_ms(100);
  }
  EXPECT_EQ(reports(), 2) << err();
  EXPECT_NE(err().find("syntax error line 4 (tab 0)\ny=2+\nunexpected symbol near <eof>\n"), std::string::npos)
      << err();
  EXPECT_TRUE(wait_for_stopped_bar(30, &shot)) << "the stopped bar never showed";
}

// ctrl-r on the stopped screen after the cart file went: standard error
// says that it could not be loaded once, with the reason.
TEST_F(window, CtrlRAfterTheCartFileWentSaysWhyOnce) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  std::string text;
  ASSERT_TRUE(tovo_test::read_file(cart("stops_in_window.kx"), &text));
  const std::string file = home.file("gone.kx");
  ASSERT_TRUE(tovo_test::write_file(file, text));
  play({"-run", file});
  screen_dump shot;
  ASSERT_TRUE(wait_for_stopped_bar(40, &shot)) << "the stopped bar never showed";
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_FALSE(focus_window().empty());
  const std::string told = "could not load " + file + ": there is no such file\n";
  for (int tap = 0; tap < 5 && err().find(told) == std::string::npos; tap++) {
    ASSERT_TRUE(xdotool({"key", "ctrl+r"}));
    wait_for_text(told, 8);
  }
  const std::string said = err();
  EXPECT_NE(said.find(told), std::string::npos) << said;
  EXPECT_EQ(said.find("could not load"), said.rfind("could not load")) << "said more than once:\n" << said;
}

// A cart named without -run is loaded by the boot and not run; ctrl-r on
// the stopped screen runs it.
TEST_F(window, CtrlRRunsACartLoadedWithoutRun) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  play({cart("blue_screen.kx")});
  screen_dump shot;
  ASSERT_TRUE(wait_for_stopped_bar(40, &shot)) << "the stopped bar never showed";
  EXPECT_LT(shot.count(FOLDER_BLUE), 20000) << "the cart ran without -run";
  ASSERT_FALSE(focus_window().empty());
  EXPECT_TRUE(tap_until_colour("ctrl+r", FOLDER_BLUE, 40000, &shot)) << "ctrl-r did not run the loaded cart";
}

// With -run, a cart that does not load keeps the player on its message (the
// built-in game does not start) and the program ends with status 1.
TEST_F(window, RunOfAMissingCartStaysOnTheMessageAndEndsWithOne) {
  play({"-run", home.file("missing.kx")});
  // The boot tries the cart at the same tick as it would print its messages.
  ASSERT_TRUE(wait_for_text("could not load", 40)) << err();
  EXPECT_NE(err().find("could not load " + home.file("missing.kx") + ": there is no such file"), std::string::npos)
      << err();
  screen_dump shot;
  ASSERT_TRUE(wait_for_stopped_bar(30, &shot)) << "the stopped bar never showed";
  for (int i = 0; i < 30; i++) {  // three seconds: well past the moment the game would start
    ASSERT_TRUE(shot.load(screen));
    ASSERT_LT(shot.count(GRASS), 1000) << "the built-in game started";
    sleep_ms(100);
  }
  EXPECT_EQ(err().find("booting"), std::string::npos) << "the boot's lines are for the screen: " << err();
  kill(pid, SIGTERM);
  EXPECT_EQ(ended(20000), 1);
}

// The window takes the size that -width/-height or config.txt ask for; the
// first start, without config.txt, is fullscreen.
TEST_F(window, WindowSizeFromSwitchesAndConfig) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  struct size_case {
    const char* config;  // null: no config.txt
    std::vector<std::string> args;
    const char* size;      // as the X server has the window
    const char* log_line;  // in log.txt
  };
  const size_case cases[] = {
      {nullptr, {}, "800x600", "setting fullscreen window size to 800 600"},
      {nullptr, {"-windowed", "1", "-width", "400", "-height", "300"}, "400x300", "setting window size to 400 300"},
      {"windowed 1\nwindow_size 500 350\n", {}, "500x350", "setting window size to 500 350"},
      {"windowed 1\nwindow_size 500 350\n",
       {"-width", "420", "-height", "310"},
       "420x310",
       "setting window size to 420 310"},
      {"windowed 1\nscreen_size 450 320\n", {}, "450x320", "setting window size to 450 320"},
      {"windowed 1\n", {}, "580x540", "setting window size to 580 540"},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(system(("rm -rf '" + folder() + "' && mkdir -p '" + folder() + "'").c_str()), 0);
    if (c.config) {
      ASSERT_TRUE(tovo_test::write_file(folder() + "/config.txt", c.config));
    }
    std::vector<std::string> args = c.args;
    args.push_back("-run");
    args.push_back(cart("blue_screen.kx"));
    play(args);
    screen_dump shot;
    EXPECT_TRUE(wait_for_colour(FOLDER_BLUE, 10000, 40, &shot)) << "the cart never showed";
    EXPECT_EQ(window_size(), c.size);
    kill(pid, SIGTERM);
    EXPECT_EQ(ended(20000), ended_by_signal(SIGTERM));
    EXPECT_NE(log().find(c.log_line), std::string::npos) << log();
  }
}

// A window the user resized opens at that size on the next start:
// config.txt keeps it as window_size.
TEST_F(window, ResizedWindowIsRememberedForTheNextStart) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  ASSERT_EQ(system(("mkdir -p '" + folder() + "'").c_str()), 0);
  ASSERT_TRUE(tovo_test::write_file(folder() + "/config.txt", "windowed 1\nwindow_size 400 300\n"));
  play({"-run", cart("blue_screen.kx")});
  screen_dump shot;
  ASSERT_TRUE(wait_for_colour(FOLDER_BLUE, 10000, 40, &shot)) << "the cart never showed";
  std::string id = focus_window();
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(xdotool({"windowsize", "--sync", id, "520", "360"}));
  // The player notes the new size when its next frame reads the event.
  for (int i = 0; i < 100 && log().find("window resized to 520 360") == std::string::npos; i++) sleep_ms(100);
  kill(pid, SIGTERM);
  EXPECT_EQ(ended(20000), ended_by_signal(SIGTERM));
  std::string config;
  ASSERT_TRUE(tovo_test::read_file(folder() + "/config.txt", &config));
  EXPECT_NE(config.find("window_size 520 360 "), std::string::npos) << config;
  play({"-run", cart("blue_screen.kx")});
  ASSERT_TRUE(wait_for_colour(FOLDER_BLUE, 10000, 40, &shot)) << "the cart never showed again";
  EXPECT_EQ(window_size(), "520x360");
}

// An idle machine boots without "warning: running below 30fps" (the only
// text the boot writes in pink) before the built-in game starts.
TEST_F(window, IdleBootShowsNoSlowMachineWarning) {
  constexpr uint32_t PINK = 0xff78b4;  // colour 14
  // The warning is right when the machine is too slow, and a test machine
  // under load may be, for a while: a boot may warn only if every one of
  // three does. A player that warns on an idle machine warns every time.
  int most_pink = 0;
  for (int boot = 0; boot < 3; boot++) {
    if (pid > 0) {
      kill(pid, SIGTERM);
      ASSERT_EQ(wait_for(pid, 20000), ended_by_signal(SIGTERM));
      pid = 0;
    }
    play({});
    screen_dump shot;
    most_pink = 0;
    bool game = false;
    for (int i = 0; i < 600 && !game; i++) {
      sleep_ms(50);
      if (!shot.load(screen)) continue;
      game = shot.count(GRASS) > 20000;  // the game has flowers of that pink
      if (!game) most_pink = std::max(most_pink, shot.count(PINK));
    }
    ASSERT_TRUE(game) << "the built-in game never started";
    if (most_pink < 100) break;
  }
  EXPECT_LT(most_pink, 100) << "the boot warned of a slow machine three times";
}

// Every way to quit a window ends through the main loop: the running cart's
// data is saved as the cart last set it (not as the autosave a second
// earlier had it), config.txt is written, every engine object is freed and
// the exit status is 0. (A quit signal ends through it too: see
// quit_signal_e2e_test.cpp, where the process ends by the signal.)
TEST_F(window, EveryQuitSavesTheCartDataAndEndsWithZero) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  ASSERT_TRUE(tovo_test::on_path("python3"));
  struct quit_case {
    const char* name;
    std::function<bool()> quit;
  };
  const quit_case cases[] = {
      {"the window's close button", [&] { return close_window(); }},
      {"ctrl-q",
       [&] {
         return focus_player_window() && xdotool({"key", "ctrl+q"});
       }},
  };
  const std::string saved = folder() + "/cdata/tovo_e2e_quit.kxd.txt";
  for (const quit_case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(saved.c_str());
    unlink((folder() + "/config.txt").c_str());
    play({"-run", cart("counts_frames_window.kx")});
    // Past the first autosave, the count goes on.
    ASSERT_TRUE(wait_for_output("count 45\n", 60)) << out() << err();
    ASSERT_TRUE(c.quit());
    ASSERT_EQ(ended(20000), 0) << err();
    std::string text;
    ASSERT_TRUE(tovo_test::read_file(saved, &text));
    ASSERT_GE(text.size(), 8u) << text;
    const int kept = (int)(strtoul(text.substr(0, 8).c_str(), nullptr, 16) >> 16);
    EXPECT_EQ(kept, last_count(out()));
    EXPECT_TRUE(tovo_test::file_exists(folder() + "/config.txt"));
    EXPECT_NE(log().find("tarq_items_created: 0"), std::string::npos) << log();
  }
}

// The exit status set before the window was closed is the program's: a
// command-line cart that could not be loaded ends with 1.
TEST_F(window, WindowCloseKeepsTheExitStatus) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  ASSERT_TRUE(tovo_test::on_path("python3"));
  play({"-run", home.file("missing.kx")});
  screen_dump shot;
  ASSERT_TRUE(wait_for_stopped_bar(40, &shot)) << "the stopped bar never showed";
  ASSERT_TRUE(close_window());
  EXPECT_EQ(ended(20000), 1) << err();
  EXPECT_NE(log().find("window closed"), std::string::npos) << log();
}

// Keysyms of the X server's keyboard (a letter's is its lower-case code).
constexpr unsigned long XK_CONTROL_L = 0xffe3, XK_RIGHT = 0xff53;

// Typed on the keyboard: `first` goes down, `gap_ms` later `second`; both are
// held a moment, as a person's chord, then let go. False when the server
// took the two presses further apart than `most_ms` (a machine too busy to
// type them as asked).
bool type_chord(tovo_test::x_keyboard& keys, unsigned long first, unsigned long second, int gap_ms, int most_ms) {
  const auto t0 = std::chrono::steady_clock::now();
  keys.down(first);
  sleep_ms(gap_ms);
  keys.down(second);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  sleep_ms(150);
  keys.up(first);
  keys.up(second);
  return took <= most_ms;
}

// The lines of the cart's output that a chord's letter leaves when it
// reaches the cart: a button it holds (anything but the right arrow tapped
// after the chord) or the letter typed.
std::string leaked_lines(const std::string& out) {
  std::string leaked;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    const bool button = line.rfind("btn ", 0) == 0 && line != "btn 2";
    const bool letter = line == "key 109" || line == "key 112" || line == "key 113" || line == "key 114";
    if (button || letter) leaked += line + "\n";
    at = end + 1;
  }
  return leaked;
}

// A ctrl chord whose letter goes down a few milliseconds before its ctrl is
// the same chord as one whose ctrl comes first: it acts (ctrl-m the sound,
// ctrl-p the CPU display, ctrl-r a restart, ctrl-q the end), the cart's
// queue gets the ctrl-letter's code, and the letter reaches the cart
// neither as a button nor as a typed letter.
TEST_F(window, ChordWhoseLetterGoesDownFirstActsAndKeepsItsLetter) {
  tovo_test::x_keyboard keys;
  if (!keys.open(display_name)) {
    keys.close();
    GTEST_SKIP() << "the X test extension could not be loaded";
  }
  // The presses of a chord well inside the time the player waits for a
  // letter's ctrl.
  constexpr int MOST_MS = TARQ_CHORD_WAIT_MS * 2 / 3;
  struct chord_case {
    const char* what;
    unsigned long letter;
    bool letter_first;
    int gap_ms;
    const char* acted;  // the cart's line that shows the chord acted; null: the player ends
  };
  const chord_case cases[] = {
      {"m, ctrl 2 ms later", 'm', true, 2, "key 204\n"},  {"m, ctrl 8 ms later", 'm', true, 8, "key 204\n"},
      {"ctrl, m 8 ms later", 'm', false, 8, "key 204\n"}, {"p, ctrl 2 ms later", 'p', true, 2, "key 207\n"},
      {"p, ctrl 8 ms later", 'p', true, 8, "key 207\n"},  {"ctrl, p 8 ms later", 'p', false, 8, "key 207\n"},
      {"r, ctrl 2 ms later", 'r', true, 2, "ready\n"},    {"r, ctrl 8 ms later", 'r', true, 8, "ready\n"},
      {"ctrl, r 8 ms later", 'r', false, 8, "ready\n"},   {"q, ctrl 8 ms later", 'q', true, 8, nullptr},
      {"ctrl, q 8 ms later", 'q', false, 8, nullptr},
  };
  auto start = [&] {
    if (pid > 0) {
      kill(pid, SIGTERM);
      ASSERT_EQ(ended(20000), ended_by_signal(SIGTERM));
    }
    play({"-run", cart("keys_window.kx")});
    ASSERT_TRUE(wait_for_output("ready\n", 60)) << out() << err();
    ASSERT_TRUE(focus_player_window());
  };
  for (const chord_case& c : cases) {
    SCOPED_TRACE(c.what);
    bool typed = false;
    for (int attempt = 0; attempt < 5 && !typed; attempt++) {
      if (pid <= 0 || attempt > 0) start();
      if (HasFatalFailure()) return;
      const size_t from = out().size();
      const int before = c.acted ? occurrences(out(), c.acted) : 0;
      typed = c.letter_first ? type_chord(keys, c.letter, XK_CONTROL_L, c.gap_ms, MOST_MS)
                             : type_chord(keys, XK_CONTROL_L, c.letter, c.gap_ms, MOST_MS);
      if (!typed) continue;
      if (!c.acted) {
        EXPECT_EQ(ended(20000), 0) << "ctrl-q did not end the player";
        EXPECT_EQ(leaked_lines(out().substr(from)), "") << out();
        continue;
      }
      bool acted = false;
      for (int i = 0; i < 300 && !acted; i++) {
        acted = occurrences(out(), c.acted) > before;
        if (!acted) sleep_ms(100);
      }
      EXPECT_TRUE(acted) << "the chord did not act\n" << out().substr(from);
      // Whatever the chord gave the cart is in before a key tapped after it.
      keys.tap(XK_RIGHT);
      EXPECT_TRUE(wait_for_output("btn 2\n", 30, from)) << out().substr(from);
      const std::string text = out().substr(from);
      EXPECT_EQ(leaked_lines(text), "") << text;
    }
    ASSERT_TRUE(typed) << "the machine was too busy to type the chord five times";
  }
}

// Keys typed while a page of the pause menu is open, and the key that
// closes it, never reach the cart: from the moment the menu shows until a
// key tapped after it closed, the cart's keyboard queue (stat(31)) gets
// nothing, whichever page was open and however it was closed.
TEST_F(window, KeysTypedOnThePauseMenuNeverReachTheCart) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  constexpr uint32_t WHITE = 0xfffcf4;  // the menu's outline and text
  const std::vector<std::string> to_options = {"Down", "z"};
  const std::vector<std::string> to_controls = {"Down", "z", "Down", "Down", "Down", "z"};
  struct page_case {
    const char* what;
    std::vector<std::string> to_page;  // taps from the main menu to the page
    const char* close;
  };
  const page_case cases[] = {
      {"main menu, Escape", {}, "Escape"},
      {"main menu, continue", {}, "z"},
      {"options page, Escape", to_options, "Escape"},
      {"controls page, Escape", to_controls, "Escape"},
      {"controls page, p", to_controls, "p"},
  };
  play({"-run", cart("keys_window.kx")});
  ASSERT_TRUE(wait_for_output("ready\n", 60)) << out() << err();
  screen_dump shot;
  // Taps the key until the screen changes (a tap may come while the window
  // is still settling); true when it did.
  auto tap_until_changed = [&](const std::string& key) {
    std::string before = shot.load(screen) ? shot.bytes : "";
    for (int tap = 0; tap < 3; tap++) {
      if (!xdotool({"key", key})) return false;
      for (int i = 0; i < 100; i++) {
        if (shot.load(screen) && shot.bytes != before) return true;
        sleep_ms(100);
      }
    }
    return false;
  };
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(focus_player_window());
    ASSERT_TRUE(tap_until_changed("p")) << "the pause menu did not open";
    ASSERT_TRUE(wait_for_colour(WHITE, 500, 20, &shot)) << "the pause menu did not open";
    const size_t from = out().size();
    for (const std::string& key : c.to_page) ASSERT_TRUE(tap_until_changed(key)) << key << " did nothing";
    ASSERT_TRUE(xdotool({"type", "--delay", "50", "ghj"}));
    ASSERT_TRUE(xdotool({"key", c.close}));
    bool closed = false;
    for (int i = 0; i < 200 && !closed; i++) {
      closed = shot.load(screen) && shot.count(WHITE) < 500;
      if (!closed) sleep_ms(100);
    }
    ASSERT_TRUE(closed) << c.close << " did not close the menu";
    // Whatever reached the cart is in before a key tapped now.
    ASSERT_TRUE(xdotool({"key", "Right"}));
    ASSERT_TRUE(wait_for_output("btn 2\n", 30, from)) << out().substr(from);
    const std::string text = out().substr(from);
    EXPECT_EQ(text.find("key "), std::string::npos) << text;
  }
}

// Holding F11 or alt-Enter, well past the moment the system starts to
// repeat a held key, switches fullscreen once, and Enter reaches neither
// the pause button nor the cart.
TEST_F(window, HoldingAFullscreenKeySwitchesOnce) {
  ASSERT_TRUE(tovo_test::on_path("xdotool")) << "scripts/install-deps.sh installs xdotool";
  const struct {
    const char* what;
    std::vector<std::string> hold;
  } cases[] = {
      {"F11", {"keydown", "F11", "sleep", "3", "keyup", "F11"}},
      {"alt-Enter", {"keydown", "alt", "keydown", "Return", "sleep", "3", "keyup", "Return", "keyup", "alt"}},
  };
  auto switches = [&] {
    return occurrences(log(), "setting window size to") + occurrences(log(), "setting fullscreen window size to");
  };
  play({"-run", cart("keys_window.kx")});
  ASSERT_TRUE(wait_for_output("ready\n", 60)) << out() << err();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(focus_player_window());
    const int before = switches();
    const size_t from = out().size();
    ASSERT_TRUE(xdotool(c.hold));
    // All the hold did is done once a key tapped after it reaches the cart.
    ASSERT_TRUE(focus_player_window());
    ASSERT_TRUE(xdotool({"key", "z"}));
    ASSERT_TRUE(wait_for_output("btn 16\n", 30, from)) << "the cart did not see z: the pause menu opened\n"
                                                       << out().substr(from);
    EXPECT_EQ(switches() - before, 1) << log();
    const std::string text = out().substr(from);
    EXPECT_EQ(text.find("btn 64"), std::string::npos) << "Enter reached the pause button\n" << text;
    EXPECT_EQ(text.find("key 13\n"), std::string::npos) << "Enter reached the cart\n" << text;
  }
}

}  // namespace
