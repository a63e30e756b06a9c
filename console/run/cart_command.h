#pragma once
// Whether a cart's code that begins with a command word ("config", "load",
// ...) and a blank is that command or the cart's own statement. A prompt
// line that begins so is always the command; a cart's code only when no
// statement can begin that way, so that a cart that begins "config = {...}",
// "run , x = 1, 2" or "load 'x'" runs as written.

// The blanks and line ends that may stand between a command and its
// argument, and after the argument.
constexpr const char* TOVO_CART_BLANKS = " \t\r\n\v\f";

// True when rest, the text after a name at the very start of a cart's code,
// could go on with a statement that begins with that name: past blanks and
// line ends its first character is one of = , . [ : ( { or a quote, or it
// begins a comment or a compound assignment.
bool tovo_statement_goes_on(const char* rest);
