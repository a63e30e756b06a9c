// Prototypes, closures and upvalues.
#include "script/vm/func.h"

#include "script/value/gc.h"
#include "script/value/lua_mem.h"

namespace {

// Unhooks an open upvalue from the global doubly linked list at g->uvhead by joining its
// neighbours; uv must still be on that list.
void unlinkupval(UpVal* uv) {
  uv->u.l.next->u.l.prev = uv->u.l.prev;
  uv->u.l.prev->u.l.next = uv->u.l.next;
}

}  // namespace

Closure* luaF_newCclosure(lua_State* L, int n) {
  CClosure* c = static_cast<CClosure*>(luaC_newobj(L, LUA_TCCL, sizeCclosure(n), layout32_cclosure(n), nullptr));
  c->nupvalues = static_cast<uint8_t>(n);
  c->gclist = nullptr;
  c->f = nullptr;
  return reinterpret_cast<Closure*>(c);
}

// Clears every upvalue slot, so that the collector never reads garbage while the closure waits for
// its upvalues.
Closure* luaF_newLclosure(lua_State* L, int n) {
  LClosure* c = static_cast<LClosure*>(luaC_newobj(L, LUA_TLCL, sizeLclosure(n), layout32_lclosure(n), nullptr));
  c->p = nullptr;
  c->callargs = PROTO_NO_CALLARGS;
  c->callroom = 0;
  c->framebytes = 0;
  c->code = nullptr;
  c->k = nullptr;
  c->gclist = nullptr;
  c->nupvalues = static_cast<uint8_t>(n);
  while (n--) c->upvals[n] = nullptr;
  return reinterpret_cast<Closure*>(c);
}

LClosure* luaF_newLclosurefrom(lua_State* L, Proto* p, UpVal** encup) {
  int n = p->sizeupvalues;
  LClosure* c = static_cast<LClosure*>(luaC_newobj(L, LUA_TLCL, sizeLclosure(n), layout32_lclosure(n), nullptr));
  c->gclist = nullptr;
  c->nupvalues = static_cast<uint8_t>(n);
  luaF_setproto(c, p);
  // Each upvalue slot written once, before anything else can allocate (a
  // plain loop of nulls first would be a call of memset per closure).
  const Upvaldesc* uv = p->upvalues;
  // A slot whose descriptor has instack set stays null here; pushclosure fills it afterwards
  // through luaF_findupval.
  for (int i = 0; i < n; i++) c->upvals[i] = uv[i].instack ? nullptr : encup[uv[i].idx];
  return c;
}

// Starts closed: v points at the upvalue's own storage, which holds nil.
UpVal* luaF_newupval(lua_State* L) {
  UpVal* uv = static_cast<UpVal*>(luaC_newobj(L, LUA_TUPVAL, sizeof(UpVal), LAYOUT32_UPVAL, nullptr));
  uv->v = &uv->u.value;
  setnilvalue(uv->v);
  return uv;
}

// L->openupval is sorted by stack slot, highest first, so the walk can stop at the first slot
// below level.
UpVal* luaF_findupval(lua_State* L, StkId level) {
  global_State* g = G(L);
  GCObject** pp = &L->openupval;
  while (*pp != nullptr) {
    UpVal* p = static_cast<UpVal*>(*pp);
    // Once p is below level, no later entry can match, and pp marks where the new upvalue goes to
    // keep the order.
    if (p->v < level) break;
    if (p->v == level) {
      if (isdead(g, p)) changewhite(p);  // found while the sweep has not reached it
      return p;
    }
    resetoldbit(p);  // may create a new link to an old object
    pp = &p->next;
  }
  // Not found: a new open upvalue, linked in stack order and into the global list.
  UpVal* uv = static_cast<UpVal*>(luaC_newobj(L, LUA_TUPVAL, sizeof(UpVal), LAYOUT32_UPVAL, pp));
  // An open upvalue points at the stack slot itself and also sits on the global list, so it can be
  // unlinked when it is closed or freed.
  uv->v = level;
  uv->u.l.prev = &g->uvhead;
  uv->u.l.next = g->uvhead.u.l.next;
  uv->u.l.next->u.l.prev = uv;
  g->uvhead.u.l.next = uv;
  // L->openlevel is kept equal to the head's slot, which is the highest one, so luaF_hasopen needs
  // only one comparison.
  luaF_setopenlevel(L);
  return uv;
}

// An open upvalue is freed only after it leaves the global list, or its neighbours there would
// point at freed memory.
void luaF_freeupval(lua_State* L, UpVal* uv) {
  if (uv->v != &uv->u.value) unlinkupval(uv);  // still open
  luaM_free(L, uv);
}

void luaF_close(lua_State* L, StkId level) {
  global_State* g = G(L);
  while (L->openupval != nullptr) {
    UpVal* uv = static_cast<UpVal*>(L->openupval);
    // The list is highest first, so the open upvalues at or above level are exactly a prefix of
    // it.
    if (uv->v < level) break;
    L->openupval = uv->next;
    if (isdead(g, uv)) {
      luaF_freeupval(L, uv);
    } else {
      unlinkupval(uv);
      // The value is copied into the upvalue itself and v is repointed at that copy. The test v ==
      // &u.value is what tells a closed upvalue from an open one.
      setobj(&uv->u.value, uv->v);
      uv->v = &uv->u.value;
      uv->next = g->allgc;  // closed upvalues live on the list of all objects
      g->allgc = uv;
      luaC_checkupvalcolor(g, uv);
    }
  }
  luaF_setopenlevel(L);
}

Proto* luaF_newproto(lua_State* L) {
  Proto* f = static_cast<Proto*>(luaC_newobj(L, LUA_TPROTO, sizeof(Proto), LAYOUT32_PROTO, nullptr));
  f->k = nullptr;
  f->sizek = 0;
  f->p = nullptr;
  f->sizep = 0;
  f->code = nullptr;
  f->cache = nullptr;
  f->sizecode = 0;
  f->lineinfo = nullptr;
  f->sizelineinfo = 0;
  f->upvalues = nullptr;
  f->sizeupvalues = 0;
  f->numparams = 0;
  f->is_vararg = 0;
  f->maxstacksize = 0;
  f->callargs = PROTO_NO_CALLARGS;
  f->callroom = 0;
  f->locvars = nullptr;
  f->sizelocvars = 0;
  f->linedefined = 0;
  f->lastlinedefined = 0;
  f->source = nullptr;
  f->gclist = nullptr;
  return f;
}

void luaF_freeproto(lua_State* L, Proto* f) {
  luaM_freearray(L, f->code, static_cast<size_t>(f->sizecode));
  luaM_freearray(L, f->p, static_cast<size_t>(f->sizep));
  luaM_freearray(L, f->k, static_cast<size_t>(f->sizek));
  luaM_freearray(L, f->lineinfo, static_cast<size_t>(f->sizelineinfo));
  luaM_freearray(L, f->locvars, static_cast<size_t>(f->sizelocvars));
  luaM_freearray(L, f->upvalues, static_cast<size_t>(f->sizeupvalues));
  luaM_free(L, f);
}

const char* luaF_getlocalname(const Proto* f, int local_number, int pc) {
  // The scan stops at the first variable that starts after pc. Among the variables that have
  // started, only those still active at pc (pc < endpc) are counted, and local_number counts from
  // 1. For example, if local_number is 2 and the active entries are at indices 0 and 2, the name
  // at index 2 is returned.
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) {  // the variable is active
      local_number--;
      if (local_number == 0) return getstr(f->locvars[i].varname);
    }
  }
  return nullptr;
}
