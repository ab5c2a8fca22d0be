#include "module/debug.h"

#include "module/pyref.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

struct SDL_Surface;

void flush_stdout() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    // Held: the flush runs Python code that may replace sys.stdout.
    qv::Owned out = qv::Owned::ref(PySys_GetObject("stdout"));
    if (out && out.get() != Py_None) {
        qv::Owned result = qv::Owned::steal(PyObject_CallMethod(out.get(), "flush", nullptr));
        if (!result)
            PyErr_Clear();
    } else {
        std::fflush(stdout);
    }
    PyErr_Restore(type, value, traceback);
}

namespace {
// Appends the bytes to logfile.txt, created with mode 0644.
void append_to_logfile(const char *bytes, size_t len) {
    int fd = open("logfile.txt", O_RDWR | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    while (len > 0) {
        ssize_t n = write(fd, bytes, len);
        if (n <= 0)
            break;
        bytes += n;
        len -= size_t(n);
    }
    close(fd);
}
} // namespace

// The debugging aids, for a developer at a debugger (`call debug_log("here")` in gdb) or a
// call put in while hunting a bug; nothing in the module calls them, and no Python call
// reaches them. They have C names so that a debugger finds them as written. A file that
// cannot be opened is skipped silently rather than disturbing the game.
extern "C" {

// Writes `text` verbatim to standard output and flushes it; any length (PySys_WriteStdout
// would cut the text at 1000 bytes).
void debug(const char *text) {
    PySys_FormatStdout("%s", text);
    flush_stdout();
}

// Appends the line "quorvel: <text>" to debug.log in the working directory.
void debug_log(const char *text) {
    FILE *log = std::fopen("debug.log", "a");
    if (log == nullptr)
        return;
    std::fprintf(log, "quorvel: %s\n", text);
    std::fclose(log);
}

// Appends the bytes of `text` (no newline added) to logfile.txt.
void dump(const char *text) {
    append_to_logfile(text, std::strlen(text));
}

// Writes "crasher called.\n" to logfile.txt and ends the process with status 0.
[[noreturn]] void crasher(SDL_Surface *) {
    static const char message[] = "crasher called.\n";
    append_to_logfile(message, sizeof message - 1);
    std::exit(0);
}

} // extern "C"
