// The registration lists: names, kinds, the API name list, and the system
// names put back before every compile.
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "console/bindings/api_bindings.h"
#include "console/bindings/api_list.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "console/run/token.h"
#include "script/api/api_access.h"
#include "tests/support/cart_harness.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ApiRegistration, Lists) {
  int fast = 0;
  int internal = 0;
  std::set<std::string> names;
  for (const tovo_api_entry& e : tovo_api_list) {
    fast += e.kind == TOVO_API_FAST;
    internal += e.internal;
    names.insert(e.name);
    EXPECT_NE(e.binding, nullptr) << e.name;
  }
  EXPECT_EQ(names.size(), 151u);
  EXPECT_EQ(fast, 28);
  EXPECT_EQ(internal, 41);
  EXPECT_STREQ(tovo_api_list[0].name, "deli");
  EXPECT_STREQ(tovo_api_list[150].name, "__refund_cpu__");
  for (const tovo_api_entry& e : tovo_api_system_list) EXPECT_EQ(e.kind, TOVO_API_ORDINARY) << e.name;
  // The coroutine calls are the console's own bindings.
  auto binding_of = [](const auto& list, const char* name) -> lua_CFunction {
    for (const tovo_api_entry& e : list)
      if (std::string(e.name) == name) return e.binding;
    return nullptr;
  };
  EXPECT_EQ(binding_of(tovo_api_list, "coresume"), kx_coresume);
  EXPECT_EQ(binding_of(tovo_api_list, "yield"), kx_yield);
  EXPECT_EQ(binding_of(tovo_api_system_list, "__coresume"), kx_coresume);

  tovo_add_api_names();
  ASSERT_EQ(tovo_api_function_name_count(), 110);
  EXPECT_STREQ(tovo_api_function_name(0), "deli");
  EXPECT_STREQ(tovo_api_function_name(4), "flip");
  EXPECT_STREQ(tovo_api_function_name(5), "reset");  // "__flip" and "__superyield" are internal
  EXPECT_STREQ(tovo_api_function_name(109), "select");
}

// Each name has its documented kind: the 28 fast names and only they are
// fast, the 41 internal names and only they stay out of the API name list,
// and the 151 names come in the documented order. Counting alone would
// miss two names that swapped kinds.
TEST(ApiRegistration, EachNameHasItsKind) {
  // clang-format off
  const std::set<std::string> fast = {
      "pset", "pget", "rect", "rectfill", "srand", "ceil", "sgn", "abs", "mid", "cos", "sin", "sqrt", "atan2",
      "bnot", "flr", "band", "bor", "bxor", "shl", "shr", "lshr", "rotl", "rotr", "min", "max", "poke", "poke2",
      "poke4"};
  const std::set<std::string> internal = {
      "__flip", "__superyield", "folder", "dir", "cd", "mkdir", "backup", "install_demos", "install_games",
      "keyconfig", "splore", "__tostr", "__print", "__printh", "__load", "save", "reboot", "shutdown", "exit",
      "info", "export", "import", "help", "t", "__extcmd", "radio", "_menuitem", "__pairs__", "__ipairs__",
      "__trace", "trace", "holdframe", "_startframe", "_get_menu_item_selected", "_update_buttons",
      "_update_framerate", "_set_mainloop_exists", "_set_fps", "_mark_cpu", "_map_display", "__refund_cpu__"};
  const char* const order[] = {
      "deli", "add", "del", "count", "flip", "__flip", "__superyield", "reset", "camera", "clip", "cls", "folder",
      "ls", "dir", "cd", "mkdir", "backup", "install_demos", "install_games", "keyconfig", "splore", "pset", "pget",
      "color", "print", "printh", "tostr", "__tostr", "__print", "__printh", "cursor", "tonum", "spr", "sspr",
      "rect", "rectfill", "circ", "circfill", "oval", "ovalfill", "line", "tline", "pal", "palt", "fillp",
      "mapdraw", "map", "mget", "mset", "fget", "fset", "sget", "sset", "music", "sfx", "serial", "memcpy",
      "memset", "reload", "cstore", "rnd", "srand", "ceil", "sgn", "abs", "mid", "cos", "sin", "sqrt", "atan2",
      "bnot", "flr", "band", "bor", "bxor", "shl", "shr", "lshr", "rotl", "rotr", "min", "max", "peek", "peek2",
      "peek4", "poke", "poke2", "poke4", "__load", "load", "save", "run", "stop", "reboot", "shutdown", "exit",
      "info", "export", "import", "help", "time", "t", "login", "logout", "bbsreq", "scoresub", "extcmd",
      "__extcmd", "radio", "set_draw_slice", "btn", "btnp", "_menuitem", "cartdata", "dget", "dset", "stat", "sub",
      "chr", "ord", "split", "__pairs__", "__ipairs__", "type", "next", "setmetatable", "getmetatable",
      "rawequal", "rawlen", "rawget", "rawset", "assert", "cocreate", "coresume", "yield", "costatus", "unpack",
      "pack", "select", "__trace", "trace", "holdframe", "_startframe", "_get_menu_item_selected",
      "_update_buttons", "_update_framerate", "_set_mainloop_exists", "_set_fps", "_mark_cpu", "_map_display",
      "__refund_cpu__"};
  // clang-format on
  ASSERT_EQ(fast.size(), 28u);
  ASSERT_EQ(internal.size(), 41u);
  ASSERT_EQ(sizeof order / sizeof order[0], static_cast<size_t>(TOVO_API_COUNT));
  for (int i = 0; i < TOVO_API_COUNT; i++) {
    const tovo_api_entry& e = tovo_api_list[i];
    EXPECT_STREQ(e.name, order[i]) << i;
    EXPECT_EQ(e.kind == TOVO_API_FAST, fast.count(e.name) == 1) << e.name;
    EXPECT_EQ(e.internal, internal.count(e.name) == 1) << e.name;
  }
}

class ApiStateTest : public tovo_test::CartHarness {};

TEST_F(ApiStateTest, EveryNameIsAFunctionAndTheSystemNamesComeBack) {
  reset_lua_machine();
  for (const tovo_api_entry& e : tovo_api_list) {
    lua_getglobal(L0_cart(), e.name);
    EXPECT_EQ(lua_type(L0_cart(), -1), LUA_TFUNCTION) << e.name;
    lua_pop(L0_cart(), 1);
  }
  lua_getglobal(L0_cart(), "tostring");
  EXPECT_EQ(lua_type(L0_cart(), -1), LUA_TNIL);  // only the system list makes it
  lua_pop(L0_cart(), 1);

  // A cart that overwrote system names still compiles against the built-ins.
  start("function _update() end __load=1 run=2 tostring=3");
  tick();
  run_program("x=tostring(5) y=type(run)", 1);
  tick();
  EXPECT_EQ(global("x"), "5");
  EXPECT_EQ(global("y"), "function");
}

// The README's cart reference against the names a cart can call: those of
// the API list that are not internal, and the functions that the prelude
// adds (globals that no registration list names). Each has a line there, and
// each function that starts a row of its tables is one a cart can call.
TEST_F(ApiStateTest, TheReadmeReferenceHasEveryCartFunction) {
  std::string readme;
  ASSERT_TRUE(tovo_test::read_file(std::string(TOVO_TEST_SOURCE_DIR) + "/README.md", &readme));
  const size_t begin = readme.find("\n## Cart reference\n");
  ASSERT_NE(begin, std::string::npos);
  const std::string reference = readme.substr(begin, readme.find("\n## ", begin + 1) - begin);

  std::set<std::string> registered, callable;
  for (const tovo_api_entry& e : tovo_api_system_list) registered.insert(e.name);
  for (const tovo_api_entry& e : tovo_api_list) {
    registered.insert(e.name);
    if (!e.internal) callable.insert(e.name);
  }
  start("x = 1");  // runs the prelude and ends
  tick();
  lua_State* L = L0_cart();
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushnil(L);
  int prelude_functions = 0;
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION && !registered.count(lua_tostring(L, -2))) {
      callable.insert(lua_tostring(L, -2));
      prelude_functions++;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  EXPECT_GE(prelude_functions, 5);  // menuitem, all, foreach, pairs, ipairs, ...
  for (const std::string& name : callable)
    EXPECT_TRUE(reference.find("`" + name + "(") != std::string::npos ||
                reference.find("`" + name + "`") != std::string::npos)
        << name << " has no line in the README's cart reference";

  // The first cell of each table row: every `name(` in it names a function.
  std::istringstream lines(reference);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(0, line.find(" | "));
    for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
      size_t end = at + 1;
      while (end < cell.size() && (std::isalnum(static_cast<unsigned char>(cell[end])) || cell[end] == '_')) end++;
      if (end == at + 1 || end >= cell.size() || cell[end] != '(') continue;
      const std::string name = cell.substr(at + 1, end - at - 1);
      if (name[0] == '_') continue;  // the cart's own callbacks
      lua_getglobal(L, name.c_str());
      EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << name << " is in the README but not a function a cart can call";
      lua_pop(L, 1);
      rows++;
    }
  }
  EXPECT_GE(rows, static_cast<int>(callable.size()) - 1);
}

}  // namespace
