// Cutting a network connection from outside the thread that waits on it:
// the board's way to give up on a database that has stopped answering.
// Built with the board alone (a Linux server), never with the game.
#pragma once

namespace platform {

// A hold on an open socket of its own: the socket stays the same one
// however its owner closes or reuses its number meanwhile.
class ConnectionHold {
public:
  explicit ConnectionHold(int socket);
  ~ConnectionHold();
  ConnectionHold(const ConnectionHold &) = delete;
  ConnectionHold &operator=(const ConnectionHold &) = delete;

  // Shuts the connection both ways: whoever waits on it hears its end at
  // once. False when there was nothing to hold.
  bool cut();

private:
  int held_ = -1;
};

} // namespace platform
