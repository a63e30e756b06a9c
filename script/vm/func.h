#pragma once
// Prototypes, closures and upvalues.
#include "script/vm/state.h"

constexpr int MAXUPVAL = 255;

Proto* luaF_newproto(lua_State* L);
Closure* luaF_newCclosure(lua_State* L, int nelems);
Closure* luaF_newLclosure(lua_State* L, int nelems);
// Gives a script closure its prototype, readied for the loop (luaV_prepare),
// with the copies of its fields that the loop's call reads.
inline void luaF_setproto(LClosure* cl, Proto* p) {
  cl->p = p;
  cl->callargs = p->callargs;
  cl->callroom = p->callroom;
  cl->framebytes = static_cast<uint16_t>(p->maxstacksize * sizeof(TValue));
  cl->code = p->code;
  cl->k = p->k;
}
// A script closure of prototype p, readied as luaF_setproto readies it, with
// the upvalues p takes from the enclosing closure's encup; those it takes
// from the stack are null, for the caller to find.
LClosure* luaF_newLclosurefrom(lua_State* L, Proto* p, UpVal** encup);
UpVal* luaF_newupval(lua_State* L);
// The open upvalue for a stack slot, made when there is none.
UpVal* luaF_findupval(lua_State* L, StkId level);
// Closes every open upvalue at or above level.
void luaF_close(lua_State* L, StkId level);
// True when an open upvalue lies at or above level (luaF_close has work):
// one comparison, as no open upvalue (a null level) compares below any slot.
inline bool luaF_hasopen(const lua_State* L, const TValue* level) {
  return reinterpret_cast<uintptr_t>(L->openlevel) >= reinterpret_cast<uintptr_t>(level);
}
// Sets L's openlevel from its list of open upvalues, after a change to it.
inline void luaF_setopenlevel(lua_State* L) {
  L->openlevel = L->openupval != nullptr ? static_cast<const UpVal*>(L->openupval)->v : nullptr;
}
void luaF_freeproto(lua_State* L, Proto* f);
void luaF_freeupval(lua_State* L, UpVal* uv);
// Name of the n-th local variable active at pc, or null.
const char* luaF_getlocalname(const Proto* func, int local_number, int pc);
