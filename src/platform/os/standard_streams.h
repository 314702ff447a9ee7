// A program started with a standard stream closed leaves its number free, and
// the next file opened (the X connection, the lock file, a recording, a
// temporary "HiScore.dat") would take it: every message meant for that
// stream would then land in that file.
#pragma once

namespace platform {

// Puts /dev/null in the place of each closed standard stream, opened the
// other way round so that using the stream still fails as a closed one does.
// On Windows, where a windowed program has no console of its own, the
// streams go to the console it was started from, if any, so that what it
// says about its options is seen. First thing in main, before anything opens
// a file.
void holdClosedStandardStreams();

// A write to a connection whose other end is gone (the X server's socket),
// or past the file size the system allows this process, fails with an error
// instead of killing the program silently, so that the program can say what
// happened and a save keeps the old file.
void letWritesFail();

// Writes `line` to standard error and ends the process with `status` at
// once: no destructor and no handler runs. Safe from a signal handler or a
// library's callback.
[[noreturn]] void endAtOnce(const char *line, int status);

} // namespace platform
