#include "console/run/cart_command.h"

#include <cstring>

#include "console/run/pre.h"

bool tovo_statement_goes_on(const char* rest) {
  const char* p = rest + std::strspn(rest, TOVO_CART_BLANKS);
  if (*p == 0) return false;
  // An assignment or a list of targets, an index, a method or a call.
  if (std::strchr("=,.[:({\"'", *p)) return true;
  // A comment may hide any of those on a later line.
  if (p[0] == '-' && p[1] == '-') return true;
  return tovo_starts_compound_assignment(p);
}
