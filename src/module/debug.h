// Debugging aids, reachable from C only (a debugger or a temporary call while hunting a bug).
// Standard output is Python's sys.stdout, as for every message line of the module.
#pragma once

struct SDL_Surface;

// Flushes sys.stdout (C's stdout when Python has none). A pending exception is kept, and a
// failing flush is ignored: flushing is a courtesy to a watching developer.
void flush_stdout();

// Writes `text` verbatim to standard output and flushes it.
void debug(const char *text);
// Appends the line "quorvel: <text>" to debug.log in the working directory.
void debug_log(const char *text);
// Appends the bytes of `text` (no newline added) to logfile.txt, created with mode 0644.
void dump(const char *text);
// Writes "crasher called.\n" to logfile.txt and ends the process with status 0.
[[noreturn]] void crasher(SDL_Surface *surface);
