/*
 * Relays bytes and passed descriptors between pairs of Unix stream sockets from a single
 * background thread. Both start functions end in start(), which sets up the listening socket and
 * an eventfd before launching run(). That loop sleeps in poll(), accepts connections, moves data
 * with forward() and is the only code that touches the joined pairs. Other threads reach it
 * through atomics and then a write to the eventfd, which ends the sleep. stop() joins the thread
 * before it closes what the loop uses.
 */
#include "tests/e2e/connection_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/e2e/poll.h"

namespace e2e {
namespace {

// More than a Wayland or an X message passes at once.
constexpr std::size_t kMostFds = 64;

// Both descriptors belong to run(), which closes them together; copying a Joined copies just the
// numbers.
struct Joined {
  int program;       // the program's connection to the proxy
  int server;        // the proxy's own to the server
  bool programShut;  // its reading side shut: nothing more is read from it
};

std::string failure(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

bool fillAddress(sockaddr_un& address, const std::string& path) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The terminating NUL must fit too: where sun_path holds 108 bytes, a path of 107 passes and one
  // of 108 is refused.
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int connectTo(const std::string& path) {
  sockaddr_un address{};
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !fillAddress(address, path) ||
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return -1;
  }
  return fd;
}

// Moves what `from` holds now, descriptors included, to `to`. False once
// either end has gone.
bool forward(int from, int to) {
  char data[65536];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostFds)];
  iovec chunk{data, sizeof data};
  msghdr in{};
  in.msg_iov = &chunk;
  in.msg_iovlen = 1;
  in.msg_control = control;
  in.msg_controllen = sizeof control;
  // MSG_DONTWAIT keeps the one thread from stalling here if nothing is left to read; EAGAIN then
  // counts as a live connection.
  const ssize_t got = recvmsg(from, &in, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (got < 0) {
    return errno == EAGAIN || errno == EINTR;
  }
  if (got == 0) {
    return false;
  }
  int fds[kMostFds];
  std::size_t count = 0;
  for (cmsghdr* header = CMSG_FIRSTHDR(&in); header != nullptr; header = CMSG_NXTHDR(&in, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
      // cmsg_len includes the aligned header: with a 16-byte header and 4-byte ints, a length of
      // 24 gives (24 - 16) / 4 = 2 descriptors.
      const std::size_t n = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      std::memcpy(fds + count, CMSG_DATA(header), n * sizeof(int));
      count += n;
    }
  }
  // The descriptors go with the chunk's first byte, as they came.
  alignas(cmsghdr) char outControl[CMSG_SPACE(sizeof(int) * kMostFds)];
  iovec rest{data, static_cast<std::size_t>(got)};
  msghdr out{};
  out.msg_iov = &rest;
  out.msg_iovlen = 1;
  if (count > 0) {
    out.msg_control = outControl;
    out.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* header = CMSG_FIRSTHDR(&out);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(header), fds, sizeof(int) * count);
  }
  bool sent = true;
  // A stream socket may take part of the chunk: of 1000 bytes with 600 sent, the next round offers
  // 400 from data + 600. The control data is dropped after the first success, or the descriptors
  // would be passed again.
  for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
    // Without MSG_NOSIGNAL, a peer that has gone would raise SIGPIPE in the test process instead
    // of returning EPIPE.
    const ssize_t n = sendmsg(to, &out, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      sent = false;
      break;
    }
    done += static_cast<std::size_t>(n);
    rest.iov_base = data + done;
    rest.iov_len = static_cast<std::size_t>(got) - done;
    out.msg_control = nullptr;
    out.msg_controllen = 0;
  }
  // recvmsg made these descriptors this process's own, and sendmsg passes duplicates, so they are
  // closed whether or not the send worked.
  for (std::size_t i = 0; i < count; ++i) {
    close(fds[i]);
  }
  return sent;
}

}  // namespace

ConnectionProxy::~ConnectionProxy() {
  stop();
}

std::string ConnectionProxy::start(const std::string& listenPath, const std::string& serverPath) {
  sockaddr_un address{};
  if (!fillAddress(address, listenPath)) {
    return "the path " + listenPath + " is too long for a socket";
  }
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 ||
      bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return failure("binding " + listenPath);
  }
  // Recorded only once bind has succeeded, so stop() never unlinks a socket file that something
  // else created.
  listenPath_ = listenPath;
  if (listen(listenFd_, 16) != 0) {
    return failure("listening at " + listenPath);
  }
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    return failure("eventfd");
  }
  serverPath_ = serverPath;
  // startAsXDisplay() has already set a name such as ":100", which must survive this call.
  if (displayName_.empty()) {
    displayName_ = listenPath;
  }
  // Started last, because run() reads the descriptors and serverPath_ without a lock.
  thread_ = std::thread([this] { run(); });
  return {};
}

std::string ConnectionProxy::startAsXDisplay(const std::string& serverDisplay) {
  const std::string server = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
  for (int number = 100; number < 1000; ++number) {
    // The lock file keeps an X server that looks for a free number away.
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    // O_EXCL makes creation the test for a free number: an existing lock file fails the open, and
    // the next number is tried.
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) {
      continue;
    }
    char pid[16];
    const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    const bool written = write(fd, pid, static_cast<std::size_t>(length)) == length;
    close(fd);
    lockFile_ = lock;
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    displayName_ = ":" + std::to_string(number);
    // A socket file can exist without a lock; that number is then given up and the lock just made
    // is removed.
    if (written && access(socketPath.c_str(), F_OK) != 0) {
      return start(socketPath, server);
    }
    unlink(lock.c_str());
    lockFile_.clear();
  }
  return "no free X display number from 100 to 999";
}

int ConnectionProxy::shutReading() {
  // Reset before the request is raised; in the other order this could overwrite the thread's
  // answer. If no answer comes, -1 is returned.
  shut_ = -1;
  shutAsked_ = true;
  const std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) != sizeof one) {
    return 0;
  }
  pollUntil(Milliseconds(10000), "the proxy to shut its connections",
            [this] { return shut_ >= 0; });
  return shut_;
}

void ConnectionProxy::run() {
  std::vector<Joined> joined;
  std::vector<pollfd> watched;
  while (!stopping_) {
    // Rebuilt each round with fixed places: the listener at 0, the eventfd at 1, then two entries
    // per pair, so pair 1 has 4 and 5.
    watched.assign({{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}});
    for (const Joined& pair : joined) {
      // poll() skips a negative descriptor and reports no events for it. A socket shut for reading
      // would otherwise stay readable at end of file, and forward() would then end the pair.
      watched.push_back({pair.programShut ? -1 : pair.program, POLLIN, 0});
      watched.push_back({pair.server, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
      break;
    }
    if (watched[1].revents != 0) {
      std::uint64_t count = 0;
      // Reading resets the eventfd's counter; left nonzero, it would make every later poll()
      // return at once.
      const ssize_t got = read(wakeFd_, &count, sizeof count);
      static_cast<void>(got);
      if (shutAsked_.exchange(false)) {
        int shut = 0;
        for (Joined& pair : joined) {
          // Pairs shut by an earlier request are not counted again.
          if (!pair.programShut && shutdown(pair.program, SHUT_RD) == 0) {
            pair.programShut = true;
            ++shut;
          }
        }
        shut_ = shut;
      }
    }
    std::vector<Joined> kept;
    for (std::size_t i = 0; i < joined.size(); ++i) {
      Joined& pair = joined[i];
      const bool fromProgram = watched[2 + 2 * i].revents != 0;
      const bool fromServer = watched[3 + 2 * i].revents != 0;
      if ((fromProgram && !forward(pair.program, pair.server)) ||
          (fromServer && !forward(pair.server, pair.program))) {
        close(pair.program);
        close(pair.server);
      } else {
        kept.push_back(pair);
      }
    }
    joined.swap(kept);
    // New pairs are added only after the loop above, whose indices rely on joined matching the
    // watched list.
    if (watched[0].revents != 0) {
      const int program = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = program >= 0 ? connectTo(serverPath_) : -1;
      if (server >= 0) {
        joined.push_back({program, server, false});
      } else if (program >= 0) {
        close(program);
      }
    }
  }
  for (const Joined& pair : joined) {
    close(pair.program);
    close(pair.server);
  }
}

void ConnectionProxy::stop() {
  if (thread_.joinable()) {
    // Set before the wake-up, so that the loop sees it when poll() returns.
    stopping_ = true;
    const std::uint64_t one = 1;
    const ssize_t written = write(wakeFd_, &one, sizeof one);
    static_cast<void>(written);
    thread_.join();
  }
  for (int* fd : {&listenFd_, &wakeFd_}) {
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  }
  // Closing a bound Unix socket leaves its file behind, so it is removed by name.
  if (!listenPath_.empty()) {
    unlink(listenPath_.c_str());
  }
  if (!lockFile_.empty()) {
    unlink(lockFile_.c_str());
  }
}

}  // namespace e2e
