// Message lines of code that is also linked without Python (the pixel library and its C++
// tests). At import the module routes them to sys.stdout and sys.stderr, so that they keep
// their order with the script's own output and follow a redirection; until then, and in a
// program without Python, they go to C's stdio. Code that holds the interpreter calls
// PySys_WriteStdout / PySys_WriteStderr itself.
#pragma once

#include <cstdio>

namespace qv {

struct MessageSink {
    void (*out)(const char *text); // standard output
    void (*err)(const char *text); // standard error
};

inline MessageSink &message_sink() {
    static MessageSink sink{
        [](const char *text) { std::fputs(text, stdout); },
        [](const char *text) { std::fputs(text, stderr); },
    };
    return sink;
}

} // namespace qv
