// A program started with a standard stream closed leaves its number free, and
// the next file opened (the X connection, the lock file, a recording, a
// temporary "HiScore.dat") would take it: every message meant for that
// stream would then land in that file.
#pragma once

namespace platform {

// Puts /dev/null in the place of each closed standard stream, opened the
// other way round so that using the stream still fails as a closed one does.
// First thing in main, before anything opens a file.
void holdClosedStandardStreams();

} // namespace platform
