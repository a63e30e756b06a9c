#pragma once
// The "config" command: shows or changes a few of the shell's settings with
// console lines. A prompt line that begins with "config" and a blank (or is
// just "config") runs it in place of compiling that text; a cart's code only
// when it is the bare word, as for the short commands, so that a cart that
// begins "config = {...}" runs as written.

// args: the text after "config" and its blank.
void run_config(const char* args);

// The arguments when text is a config command, else null.
const char* tovo_config_args(const char* text, int is_prompt_line);
