// Parser: expressions, table constructors and call arguments.
#include "script/compiler/parse_impl.h"
#include "script/value/number.h"
#include "script/value/string.h"

namespace {

// Operands of a unary operator are parsed with this limit, so only an operator whose left priority
// is above 18 is taken inside them, and that is only '^' (20): -x^2 parses as -(x^2), while -x*y
// gives (-x)*y because '*' has left priority 17.
constexpr int UNARY_PRIORITY = 18;  // only '^' binds tighter

// The left priority is compared with the caller's limit to decide whether to take the operator.
// The right priority is the limit for its right operand. A right below the left makes the operator
// right associative: with '..' at {15, 14}, a..b..c becomes a..(b..c).
struct Priority {
  uint8_t left;
  uint8_t right;
};

// By binary operator code; codes 14 and 16-18 are unary operators only.
constexpr Priority priority[] = {
    {16, 16}, {16, 16},                                    // + -
    {17, 17}, {17, 17}, {17, 17},                          // * / %
    {20, 19},                                              // ^ (right associative)
    {8, 8},   {6, 6},   {7, 7},                            // & | ^^
    {9, 9},   {9, 9},   {9, 9},   {9, 9}, {9, 9},          // << >> >>> <<> >><
    {0, 0},                                                // (14: unary)
    {17, 17},                                              // '\'
    {0, 0},   {0, 0},   {0, 0},                            // (16-18: unary)
    {15, 14},                                              // .. (right associative)
    {3, 3},   {3, 3},   {3, 3},   {3, 3}, {3, 3}, {3, 3},  // == < <= ~= > >=
    {2, 2},   {1, 1}                                       // and or
};
// There must be one entry per BinOpr code, in enum order, so adding an operator without a row here
// fails to compile.
static_assert(sizeof(priority) / sizeof(priority[0]) == OPR_NOBINOPR);

// '-' and '%' are both unary and binary; subexpr asks this function only where an operand begins
// and asks getbinopr only after one.
UnOpr getunopr(int op) {
  switch (op) {
    case '-': return OPR_MINUS;
    case TK_NOT: return OPR_NOT;
    case '#': return OPR_LEN;
    case '~': return OPR_BNOT;
    case '@': return OPR_PEEK;
    case '%': return OPR_PEEK2;
    case '$': return OPR_PEEK4;
    default: return OPR_NOUNOPR;
  }
}

BinOpr getbinopr(int op) {
  switch (op) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MUL;
    case '/': return OPR_DIV;
    case '%': return OPR_MOD;
    case '^': return OPR_POW;
    case '&': return OPR_BAND;
    case '|': return OPR_BOR;
    case TK_BXOR: return OPR_BXOR;
    case TK_SHL: return OPR_SHL;
    case TK_SHR: return OPR_SHR;
    case TK_LSHR: return OPR_LSHR;
    case TK_ROTL: return OPR_ROTL;
    case TK_ROTR: return OPR_ROTR;
    case '\\': return OPR_IDIV;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case TK_NE: return OPR_NE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}

// Only these kinds can produce a variable number of values, so constructors, calls and
// adjust_assign can leave their result count open.
bool hasmultret(expkind k) { return k == VCALL || k == VVARARG; }

void yindex(LexState* ls, expdesc* v) {
  luaX_next(ls);  // skip '['
  luaY_expr(ls, v);
  // Turns a pending comparison or jump into a value so it can serve as a key.
  luaK_exp2val(ls->fs, v);
  luaY_checknext(ls, ']');
}

// ---- table constructors ----

struct ConsControl {
  expdesc v;    // last list item read
  expdesc* t;   // the table
  int nh;       // record items
  int na;       // list items
  int tostore;  // list items waiting for a SETLIST
};

void recfield(LexState* ls, ConsControl* cc) {
  FuncState* fs = ls->fs;
  // freereg is restored after the SETTABLE, so the temporaries used by the key and value are
  // released after each record item.
  int reg = fs->freereg;
  expdesc key;
  expdesc val;
  if (ls->t.token == TK_NAME) {
    luaY_checklimit(fs, cc->nh, MAX_INT, "items in a constructor");
    luaY_checkname(ls, &key);
  } else {
    yindex(ls, &key);
  }
  cc->nh++;
  luaY_checknext(ls, '=');
  int rkkey = luaK_exp2RK(fs, &key);
  luaY_expr(ls, &val);
  // Key and value may be constants rather than registers (RK operands); the target is the
  // constructor's table register.
  luaK_codeABC(fs, OP_SETTABLE, cc->t->u.info, rkkey, luaK_exp2RK(fs, &val));
  fs->freereg = static_cast<uint8_t>(reg);
}

// Runs before each new field and pushes the previous list item into the next register. Every
// LFIELDS_PER_FLUSH pending items it emits a SETLIST. Deferring the push lets lastlistfield keep
// the final item open.
void closelistfield(FuncState* fs, ConsControl* cc) {
  if (cc->v.k == VVOID) return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_setlist(fs, cc->t->u.info, cc->na, cc->tostore);
    cc->tostore = 0;
  }
}

void lastlistfield(FuncState* fs, ConsControl* cc) {
  if (cc->tostore == 0) return;
  if (hasmultret(cc->v.k)) {
    luaK_setmultret(fs, &cc->v);
    // A count of -1 stores every result of a final call or '...'. na is lowered because that item
    // was counted once in listfield, yet its real count is only known at run time.
    luaK_setlist(fs, cc->t->u.info, cc->na, -1);
    cc->na--;  // the open item is not counted
  } else {
    if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
    luaK_setlist(fs, cc->t->u.info, cc->na, cc->tostore);
  }
}

void listfield(LexState* ls, ConsControl* cc) {
  // The item stays in cc->v until closelistfield or lastlistfield decides how to store it.
  luaY_expr(ls, &cc->v);
  luaY_checklimit(ls->fs, cc->na, MAX_INT, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

void field(LexState* ls, ConsControl* cc) {
  switch (ls->t.token) {
    case TK_NAME:
      // One token of lookahead separates {x} (a list item) from {x = 1} (a record field).
      if (luaX_lookahead(ls) != '=') listfield(ls, cc);
      else recfield(ls, cc);
      break;
    case '[': recfield(ls, cc); break;
    default: listfield(ls, cc); break;
  }
}

void constructor(LexState* ls, expdesc* t) {
  FuncState* fs = ls->fs;
  int line = ls->linenumber;
  // B and C start at zero and are patched with the size hints at the end, once the counts are
  // known.
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  ConsControl cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  luaY_init_exp(t, VRELOCABLE, pc);
  luaY_init_exp(&cc.v, VVOID, 0);
  // The table needs a register before any field is parsed, because SETTABLE and SETLIST address it
  // there.
  luaK_exp2nextreg(fs, t);
  luaY_checknext(ls, '{');
  do {
    // Breaking here allows {} and a trailing separator such as {1, 2,}.
    if (ls->t.token == '}') break;
    closelistfield(fs, &cc);
    field(ls, &cc);
  } while (luaY_testnext(ls, ',') || luaY_testnext(ls, ';'));
  luaY_check_match(ls, '}', '{', line);
  lastlistfield(fs, &cc);
  SETARG_B(fs->f->code[pc], luaO_int2fb(static_cast<unsigned int>(cc.na)));
  SETARG_C(fs->f->code[pc], luaO_int2fb(static_cast<unsigned int>(cc.nh)));
}

// ---- calls ----

void funcargs(LexState* ls, expdesc* f, int line) {
  FuncState* fs = ls->fs;
  expdesc args;
  switch (ls->t.token) {
    case '(':
      luaX_next(ls);
      if (ls->t.token == ')') {
        // Empty parentheses mean zero arguments.
        args.k = VVOID;
      } else {
        luaY_explist(ls, &args);
        luaK_setmultret(fs, &args);
      }
      luaY_check_match(ls, ')', '(', line);
      break;
    case '{': constructor(ls, &args); break;
    case TK_STRING:
      // The forms f"s" and f{...} pass exactly one argument.
      luaY_codestring(ls, &args, ls->t.seminfo.ts);
      luaX_next(ls);
      break;
    default: luaX_syntaxerror(ls, "function arguments expected");
  }
  int base = f->u.info;  // the function's register
  int nparams;
  if (hasmultret(args.k)) {
    nparams = -1;  // open call
  } else {
    if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
    // The arguments sit in the registers just above the function. For example, base 3 and freereg
    // 6 give 2 arguments, so B is 3.
    nparams = fs->freereg - (base + 1);
  }
  // B is nparams + 1, so an open call gets 0, meaning up to the stack top. C is 2 to ask for one
  // result.
  luaY_init_exp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  luaK_fixline(fs, line);
  fs->freereg = static_cast<uint8_t>(base + 1);  // the call leaves one result by default
}

void primaryexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case '(': {
      int line = ls->linenumber;
      luaX_next(ls);
      luaY_expr(ls, v);
      luaY_check_match(ls, ')', '(', line);
      // The parenthesised expression is discharged to a value here rather than left as a variable
      // reference.
      luaK_dischargevars(ls->fs, v);
      return;
    }
    case TK_NAME: luaY_singlevar(ls, v); return;
    default: luaX_syntaxerror(ls, "unexpected symbol");
  }
}

void simpleexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case TK_NUMBER:
      luaY_init_exp(v, VKNUM, 0);
      v->u.nval = ls->t.seminfo.r;
      break;
    case TK_STRING: luaY_codestring(ls, v, ls->t.seminfo.ts); break;
    case TK_NIL: luaY_init_exp(v, VNIL, 0); break;
    case TK_TRUE: luaY_init_exp(v, VTRUE, 0); break;
    case TK_FALSE: luaY_init_exp(v, VFALSE, 0); break;
    case TK_DOTS: {
      FuncState* fs = ls->fs;
      if (!fs->f->is_vararg) luaX_syntaxerror(ls, "cannot use '...' outside a vararg function");
      // B = 1 asks for a single value. The VVARARG kind lets callers widen it later.
      luaY_init_exp(v, VVARARG, luaK_codeABC(fs, OP_VARARG, 0, 1, 0));
      break;
    }
    case '{': constructor(ls, v); return;
    case TK_FUNCTION:
      luaX_next(ls);
      luaY_body(ls, v, false, ls->linenumber);
      return;
    // These branches consume their own tokens and return; the literal cases above fall through to
    // skip their one token.
    default: luaY_suffixedexp(ls, v); return;
  }
  luaX_next(ls);
}

// Parses an expression whose binary operators bind tighter than limit;
// returns the first operator not taken.
BinOpr subexpr(LexState* ls, expdesc* v, int limit) {
  // Bounds recursion depth; every path must reach the leavelevel below.
  luaY_enterlevel(ls);
  UnOpr uop = getunopr(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    int line = ls->linenumber;
    luaX_next(ls);
    subexpr(ls, v, UNARY_PRIORITY);
    luaK_prefix(ls->fs, uop, v, line);
  } else {
    simpleexp(ls, v);
  }
  BinOpr op = getbinopr(ls->t.token);
  // For a+b*c, '+' (16) beats limit 0, and b*c is parsed with limit 16. There '*' (17 > 16) is
  // taken, so the product is built first.
  while (op != OPR_NOBINOPR && priority[op].left > limit) {
    expdesc v2;
    int line = ls->linenumber;
    luaX_next(ls);
    // Code for the left operand, such as the conditional jump of 'and', must be emitted before the
    // right operand is parsed.
    luaK_infix(ls->fs, op, v);
    BinOpr nextop = subexpr(ls, &v2, priority[op].right);
    luaK_posfix(ls->fs, op, v, &v2, line);
    // The recursive call stopped at a weaker operator, which is tried again against this level's
    // limit.
    op = nextop;
  }
  luaY_leavelevel(ls);
  return op;
}

}  // namespace

// Limit 0 takes every binary operator, since the lowest left priority ('or') is 1.
void luaY_expr(LexState* ls, expdesc* v) { subexpr(ls, v, 0); }

void luaY_fieldsel(LexState* ls, expdesc* v) {
  FuncState* fs = ls->fs;
  expdesc key;
  // The indexed object must be in a register or an upvalue before luaK_indexed.
  luaK_exp2anyregup(fs, v);
  luaX_next(ls);  // skip '.' or ':'
  luaY_checkname(ls, &key);
  luaK_indexed(fs, v, &key);
}

void luaY_suffixedexp(LexState* ls, expdesc* v) {
  FuncState* fs = ls->fs;
  // Every call in the chain is attributed to the line where the expression began.
  int line = ls->linenumber;
  primaryexp(ls, v);
  for (;;) {
    switch (ls->t.token) {
      case '.': luaY_fieldsel(ls, v); break;
      case '[': {
        expdesc key;
        luaK_exp2anyregup(fs, v);
        yindex(ls, &key);
        luaK_indexed(fs, v, &key);
        break;
      }
      case ':': {
        expdesc key;
        luaX_next(ls);
        luaY_checkname(ls, &key);
        luaK_self(fs, v, &key);
        funcargs(ls, v, line);
        break;
      }
      case '(':
      case TK_STRING:
      case '{':
        // The function must occupy the next register, because funcargs places the arguments at
        // base + 1.
        luaK_exp2nextreg(fs, v);
        funcargs(ls, v, line);
        break;
      default: return;
    }
  }
}

// Every expression but the last is moved to the next register. The last stays in v so the caller
// can adjust its count. Returns the number of expressions.
int luaY_explist(LexState* ls, expdesc* v) {
  int n = 1;
  luaY_expr(ls, v);
  while (luaY_testnext(ls, ',')) {
    luaK_exp2nextreg(ls->fs, v);
    luaY_expr(ls, v);
    n++;
  }
  return n;
}

// For local a, b, c = f(): extra is 3 - 1 + 1 = 3, the call is set to 3 results, and 2 more
// registers are reserved. For local a, b = 1: extra is 1, and one register is filled with nil. Too
// many values with a trailing call clamp its results to 0.
void luaY_adjust_assign(LexState* ls, int nvars, int nexps, expdesc* e) {
  FuncState* fs = ls->fs;
  int extra = nvars - nexps;
  if (hasmultret(e->k)) {
    extra++;  // the call itself counts
    if (extra < 0) extra = 0;
    luaK_setreturns(fs, e, extra);
    if (extra > 1) luaK_reserveregs(fs, extra - 1);
  } else {
    if (e->k != VVOID) luaK_exp2nextreg(fs, e);
    if (extra > 0) {
      int reg = fs->freereg;
      luaK_reserveregs(fs, extra);
      luaK_nil(fs, reg, extra);
    }
  }
}
