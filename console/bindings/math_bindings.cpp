// Fast math bindings and rnd. The bitwise and rounding ones lower the slice
// counter by their argument count; of the others only sqrt charges.
#include "console/bindings/api_bindings.h"
#include "console/bindings/api_fast.h"
#include "console/machine/fixed_math.h"
#include "console/machine/machine_prng.h"
#include "console/run/spend_cpu.h"
#include "engine/data/math.h"
#include "script/api/api.h"
#include "script/api/api_access.h"
#include "script/vm/cpu.h"

namespace {

// Gives argument i, counted from zero, as the raw 32-bit value that kxf_arg returns. These
// bindings read it as 16.16 fixed point, so 1.0 is 0x10000.
int32_t arg(lua_State* L, int i) { return kxf_arg(L, i); }
uint32_t uarg(lua_State* L, int i) { return static_cast<uint32_t>(kxf_arg(L, i)); }
// Charges one unit for each argument actually passed. For example, band(a, b) lowers the counter
// by 2 and bnot(a) by 1.
void charge_args(lua_State* L) { lua_add_cpu_cycles(L, -L->nargs); }

}  // namespace

int kxf_abs(lua_State* L) {
  int32_t v = arg(L, 0);
  // INT32_MIN has no positive counterpart in 32 bits, and negating it would overflow. It is
  // clamped to INT32_MAX, the largest fixed value, 0x7fff.ffff.
  if (v == INT32_MIN) return INT32_MAX;
  return v < 0 ? -v : v;
}
// Zero counts as positive, so the result is only ever -1.0 or +1.0 in fixed point.
int kxf_sgn(lua_State* L) { return arg(L, 0) < 0 ? -TOVO_FIXED_ONE : TOVO_FIXED_ONE; }

int kxf_flr(lua_State* L) {
  charge_args(L);
  // Clearing the fraction bits rounds toward minus infinity, negatives included. For example, -1.5
  // is 0xfffe8000, which masks to 0xfffe0000, or -2.0.
  return static_cast<int32_t>(uarg(L, 0) & 0xffff0000u);
}
int kxf_ceil(lua_State* L) {
  charge_args(L);
  // Adding 0xffff first carries any nonzero fraction into the integer part. For example, 1.25 is
  // 0x00014000, which becomes 0x00023fff and masks to 2.0, while an exact 2.0 stays 2.0. The sum
  // is unsigned, so it wraps rather than overflowing.
  return static_cast<int32_t>((uarg(L, 0) + 0xffffu) & 0xffff0000u);
}
int kxf_bnot(lua_State* L) {
  charge_args(L);
  return static_cast<int32_t>(~uarg(L, 0));
}
int kxf_band(lua_State* L) {
  charge_args(L);
  return arg(L, 0) & arg(L, 1);
}
int kxf_bor(lua_State* L) {
  charge_args(L);
  return arg(L, 0) | arg(L, 1);
}
int kxf_bxor(lua_State* L) {
  charge_args(L);
  return arg(L, 0) ^ arg(L, 1);
}
int kxf_shl(lua_State* L) {
  charge_args(L);
  return tovo_shl(arg(L, 0), arg(L, 1));
}
int kxf_shr(lua_State* L) {
  charge_args(L);
  return tovo_ashr(arg(L, 0), arg(L, 1));
}
int kxf_lshr(lua_State* L) {
  charge_args(L);
  return tovo_lshr(arg(L, 0), arg(L, 1));
}
int kxf_rotl(lua_State* L) {
  charge_args(L);
  return tovo_rotl(arg(L, 0), arg(L, 1));
}
int kxf_rotr(lua_State* L) {
  charge_args(L);
  return tovo_rotr(arg(L, 0), arg(L, 1));
}

int kxf_sin(lua_State* L) { return fsin(arg(L, 0)); }
int kxf_cos(lua_State* L) { return fcos(arg(L, 0)); }
int kxf_sqrt(lua_State* L) {
  // Six units are charged up front. spend_cpu itself is handed to kx_fsqrt, which can charge
  // further during the computation.
  spend_cpu(6);
  return kx_fsqrt(arg(L, 0), spend_cpu);
}
int kxf_atan2(lua_State* L) { return fatan2(arg(L, 0), arg(L, 1)); }

// Ties give the second argument.
int kxf_min(lua_State* L) {
  int32_t a = arg(L, 0), b = arg(L, 1);
  return a < b ? a : b;
}
int kxf_max(lua_State* L) {
  int32_t a = arg(L, 0), b = arg(L, 1);
  return a > b ? a : b;
}
int kxf_mid(lua_State* L) {
  int32_t a = arg(L, 0), b = arg(L, 1), c = arg(L, 2);
  // Orders the first two arguments, then clamps the third into that range. For example, mid(5, 1,
  // 3) swaps to a=1 and b=5 and returns 3, and mid(1, 5, 9) returns 5.
  if (a > b) {
    int32_t t = a;
    a = b;
    b = t;
  }
  return c < a ? a : c > b ? b : c;
}

int kxf_srand(lua_State* L) {
  // The top bit is masked off, so the seed is always a non-negative 31-bit value.
  tovo_srand(uarg(L, 0) & 0x7fffffffu);
  return 0;
}

int kx_rnd(lua_State* L) {
  spend_cpu(4);
  if (lua_type(L, 1) == LUA_TTABLE) {
    uint32_t n = static_cast<uint32_t>(lua_rawlen(L, 1));
    // The table length is scaled by 256 and the random result shifted back down by 8. Adding 1
    // makes a 1-based index, which is shifted into fixed point to index the table. The product n *
    // 256 is unsigned and wraps for lengths of 2^24 or more.
    uint32_t k = (tovo_random(n * 256u) >> 8) + 1;
    lua_pushnumber(L, static_cast<int32_t>(k << 16));
    lua_gettable(L, 1);
    return 1;
  }
  // With no argument the range is 1.0, with a number it is that number's raw value, and with any
  // other type it is 0. The result is pushed as a raw fixed value.
  uint32_t range = lua_gettop(L) == 0              ? TOVO_FIXED_ONE
                   : lua_type(L, 1) == LUA_TNUMBER ? static_cast<uint32_t>(lua_tonumberx(L, 1, nullptr))
                                                   : 0;
  lua_pushnumber(L, static_cast<int32_t>(tovo_random(range)));
  return 1;
}
