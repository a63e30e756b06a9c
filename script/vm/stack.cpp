// Growing, shrinking and moving a thread's stack.
#include "script/vm/stack.h"

#include <cstddef>
#include <cstdint>

#include "script/value/lua_mem.h"
#include "script/vm/func.h"
#include "script/vm/unwind.h"

void luaD_reallocstack(lua_State* L, int newsize) {
  TValue* old = L->stack;
  const uintptr_t old_at = reinterpret_cast<uintptr_t>(old);
  int oldsize = L->stacksize;
  TValue* stack;
  if (newsize < oldsize) {
    // A smaller stack is the block shrunk, which never fails: the collector
    // shrinks the stacks of the threads it visits, and none of its requests
    // may fail, whatever the memory in use.
    stack = luaM_reallocvector<TValue>(L, old, static_cast<size_t>(oldsize), static_cast<size_t>(newsize));
  } else {
    // A larger one is a new block, so that the old one is still whole when
    // the new one cannot be had.
    stack = luaM_newvector<TValue>(L, static_cast<size_t>(newsize));
    for (int i = 0; i < oldsize; i++) stack[i] = old[i];
    for (int i = oldsize; i < newsize; i++) setnilvalue(stack + i);
  }
  // Pointers into the old block, as offsets into the new one (the old block
  // may be gone already: only its address is used).
  auto moved = [&](TValue* p) {
    return stack +
           static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(p) - old_at) / static_cast<ptrdiff_t>(sizeof(TValue));
  };
  L->top = moved(L->top);
  for (GCObject* o = L->openupval; o != nullptr; o = o->next) {
    UpVal* uv = static_cast<UpVal*>(o);
    uv->v = moved(uv->v);
  }
  luaF_setopenlevel(L);
  for (CallInfo* ci = L->ci; ci != nullptr; ci = ci->previous) {
    ci->top = moved(ci->top);
    ci->func = moved(ci->func);
    if (isLua(ci)) ci->u.l.base = moved(ci->u.l.base);
  }
  L->stack = stack;
  L->stacksize = newsize;
  L->stack_last = stack + newsize - EXTRA_STACK;
  if (newsize >= oldsize) luaM_freearray(L, old, static_cast<size_t>(oldsize));
}

void luaD_growstack(lua_State* L, int n) {
  int size = L->stacksize;
  if (size > LUAI_MAXSTACK) luaD_throw(L, LUA_ERRERR);  // still handling an overflow
  int needed = static_cast<int>(L->top - L->stack) + n + EXTRA_STACK;
  int newsize = 2 * size;
  if (newsize > LUAI_MAXSTACK) newsize = LUAI_MAXSTACK;
  if (newsize < needed) newsize = needed;
  if (newsize > LUAI_MAXSTACK) {
    luaD_reallocstack(L, ERRORSTACKSIZE);
    luaG_runerror(L, "stack overflow");
  }
  luaD_reallocstack(L, newsize);
}

namespace {

int stack_in_use(lua_State* L) {
  StkId lim = L->top;
  for (CallInfo* ci = L->ci; ci != nullptr; ci = ci->previous) {
    if (lim < ci->top) lim = ci->top;
  }
  return static_cast<int>(lim - L->stack) + 1;
}

}  // namespace

void luaD_shrinkstack(lua_State* L) {
  int inuse = stack_in_use(L);
  int goodsize = inuse + inuse / 8 + 2 * EXTRA_STACK;
  if (goodsize > LUAI_MAXSTACK) goodsize = LUAI_MAXSTACK;
  if (inuse <= LUAI_MAXSTACK) luaE_freeCI(L);
  if (inuse <= LUAI_MAXSTACK && goodsize < L->stacksize) luaD_reallocstack(L, goodsize);
}
