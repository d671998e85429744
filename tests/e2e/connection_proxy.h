// A stand-in for a display server's socket, between the program and the real
// server (an X server or a Wayland compositor): every byte and every passed
// descriptor goes through, both ways, on a thread of its own, until a test
// shuts the reading side of the program's connections. The program's next
// write then fails with EPIPE, and raises SIGPIPE unless the program ignores
// it, as a write to a server that has just closed the connection does
// before a read has seen the close.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace e2e {

class ConnectionProxy {
 public:
  ConnectionProxy() = default;
  ~ConnectionProxy();
  ConnectionProxy(const ConnectionProxy&) = delete;
  ConnectionProxy& operator=(const ConnectionProxy&) = delete;

  // Listens at the socket path `listenPath` and joins each connection made
  // there to a connection of its own to the server at `serverPath`. Empty on
  // success, otherwise what went wrong.
  std::string start(const std::string& listenPath, const std::string& serverPath);
  // Listens as the X display of the first free number from 100 on, with the
  // lock file an X server has, and forwards to the X server `serverDisplay`
  // (":N"). Empty on success, otherwise what went wrong.
  std::string startAsXDisplay(const std::string& serverDisplay);
  // The display name that reaches the proxy: ":N" as an X display, else the
  // listening path.
  const std::string& displayName() const { return displayName_; }

  // Shuts the reading side of every connection from the program made so
  // far; the server's side goes on. Returns how many it shut.
  int shutReading();

 private:
  void run();
  void stop();

  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::string listenPath_;
  std::string serverPath_;
  std::string lockFile_;
  std::string displayName_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> shutAsked_{false};
  std::atomic<int> shut_{-1};  // connections shut, once shutAsked_ is done
};

}  // namespace e2e
