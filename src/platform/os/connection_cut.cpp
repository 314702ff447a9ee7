/*
 * Duplicates the socket's descriptor, so a shutdown through the copy also ends the connection for
 * the owner waiting on its own.
 */
#include "platform/os/connection_cut.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

ConnectionHold::ConnectionHold(int socket)
    : held_(socket < 0 ? -1 : ::fcntl(socket, F_DUPFD_CLOEXEC, 0)) {}

ConnectionHold::~ConnectionHold() {
  if (held_ >= 0)
    ::close(held_);
}

bool ConnectionHold::cut() {
  return held_ >= 0 && ::shutdown(held_, SHUT_RDWR) == 0;
}

} // namespace platform
