#pragma once
// Why a cart file could not be loaded, for the engine log and standard
// error (the console itself only says "could not load").

// The reason the file at path does not load as a cart, in a few words.
const char* tovo_cart_load_reason(const char* path);
// Logs and writes to standard error: "could not load <name>: <reason>".
void tovo_report_load_failure(const char* name, const char* path);
// The console's line "could not load <name>" on the screen alone, and the
// report above: standard error tells the failure once, with its reason.
void tovo_show_load_failure(const char* name, const char* path);
