// Standard output for the module's own lines: Python's sys.stdout, as for every message
// line of the module.
#pragma once

// Flushes sys.stdout (C's stdout when Python has none). A pending exception is kept, and a
// failing flush is ignored: flushing is a courtesy to a watching developer.
void flush_stdout();
