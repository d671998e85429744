// The Wayland connection under SDL, where SDL's own handling would leave the
// program running, spinning or crashing on a dead connection.
//
// [X] the connection lost (the compositor ended or cut the client off), at
//     any moment from SDL's video start-up on: one line on stderr and the
//     process ends at once, touching nothing of the dead connection. A
//     watcher thread sees the compositor close the socket, wherever the
//     program is: SDL waits in loops that take a failed read for no news
//     (the first configure of a shown window: 2.26 spins on
//     wl_display_dispatch's -1 for ever). A SIGSEGV guard takes a crash on
//     the closed connection for the loss it is: SDL 2.26's video start-up
//     reads globals that never came, Mesa 26's buffer swap crashes. No
//     library function is interposed, so both hold on SDL 2.26, 2.32 and
//     SDL 3 alike
// [X] a window SDL cannot make once the connection is gone: the lost
//     connection, not a missing OpenGL
// [X] the compositor's display name and socket, for the backend's failure
//     lines; XDG_RUNTIME_DIR missing said before libwayland says it its way
// [ ] a compositor that stops answering but keeps the connection open
//     (stopped, hung): SDL waits for it as long as that lasts, as for a slow
//     one; nothing tells the two apart
// [ ] a connection shut for reading alone (by something between the program
//     and its compositor; a compositor closes both ways at once): libwayland
//     sends with MSG_NOSIGNAL and takes EPIPE for no news until a read sees
//     the close, so the program runs on, its requests lost
// [ ] a connection handed over in WAYLAND_SOCKET is watched by its
//     descriptor, but the failure lines still name WAYLAND_DISPLAY
// [ ] other window systems: nothing here has any effect there
//
// SDL reports a dead Wayland connection only by posting SDL_QUIT, which is
// also what it posts after the last window's close request: the display's
// error tells the two apart. Only this file sees Wayland's names; it fills
// the window-system interface (window_system.h) for Wayland.
#include <SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/window_system.h"

namespace {

// SDL's connection, noted when the program's window is first made there
// (SDL hands it out through a window only); null before, and on other window
// systems. SDL keeps one connection until SDL_Quit.
wl_display* connection = nullptr;

// The descriptors looked through for SDL's connection: SDL, Mesa and the
// program open a few dozen.
constexpr int highestLookedAtFd = 1023;
// How often the watcher looks for SDL's connection until it has one: often
// beside a start-up of a few hundred milliseconds.
constexpr int lookAgainMs = 2;

// What the watch knows and holds. The line is made beforehand: the
// watcher and the crash guard write it, and a signal handler cannot format
// it.
struct ConnectionWatch {
  // The compositor's socket as this process reaches it; empty if unknown.
  char socketPath[sizeof(sockaddr_un::sun_path)];
  // That socket's file, where socketFound: the compositor may have bound it
  // by another path.
  struct stat socket;
  bool socketFound;
  int handedFd = -1;  // WAYLAND_SOCKET's descriptor, or -1
  sdlbackend::Line lostLine;
  int wakeFd = -1;  // an eventfd that tells the watcher to end; -1 without one
  pthread_t watcher;
  bool watching;  // the watcher runs
  sdlbackend::CrashGuard crashGuard;
};

ConnectionWatch watch{};

// The compositor's display name as the client library resolves it:
// WAYLAND_DISPLAY, else the client library's default socket.
const char* displayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// The compositor's socket as libwayland finds it: WAYLAND_DISPLAY (else
// wayland-0) as a path, or as a name in XDG_RUNTIME_DIR. False when the
// runtime folder is needed and not set, or the path does not fit.
bool findSocketPath(char* path, std::size_t size) {
  const char* name = displayName();
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  int length = -1;
  if (name[0] == '/') {
    length = std::snprintf(path, size, "%s", name);
  } else if (folder != nullptr && *folder != '\0') {
    length = std::snprintf(path, size, "%s/%s", folder, name);
  }
  return length > 0 && static_cast<std::size_t>(length) < size;
}

// Whether `fd` is a connection to the compositor. Async-signal-safe.
bool isCompositorConnection(int fd) {
  if (fd == watch.handedFd) {
    return true;
  }
  sockaddr_un peer{};
  socklen_t length = sizeof peer;
  if (watch.socketPath[0] == '\0' ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
      peer.sun_family != AF_UNIX) {
    return false;
  }
  peer.sun_path[sizeof peer.sun_path - 1] = '\0';
  if (std::strcmp(peer.sun_path, watch.socketPath) == 0) {
    return true;
  }
  // The same socket by another path (a link, a doubled slash).
  struct stat found {};
  return watch.socketFound && stat(peer.sun_path, &found) == 0 &&
         found.st_dev == watch.socket.st_dev && found.st_ino == watch.socket.st_ino;
}

int findCompositorConnection() {
  for (int fd = 0; fd <= highestLookedAtFd; ++fd) {
    if (isCompositorConnection(fd)) {
      return fd;
    }
  }
  return -1;
}

// The compositor has closed its end (it ended, or cut the client off): a
// read would find the end of the stream. Async-signal-safe.
bool isClosedByCompositor(short events) {
  return (events & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// Whether a connection to the compositor exists and the compositor has
// closed it. Async-signal-safe.
bool compositorClosedAConnection() {
  for (int fd = 0; fd <= highestLookedAtFd; ++fd) {
    if (!isCompositorConnection(fd)) {
      continue;
    }
    pollfd connectionFd{fd, POLLRDHUP, 0};
    if (poll(&connectionFd, 1, 0) > 0 && isClosedByCompositor(connectionFd.revents)) {
      return true;
    }
  }
  return false;
}

// The watcher: finds SDL's connection among the descriptors, then sleeps
// until the compositor closes it (then it ends the process) or the watch
// ends (then it returns). It reads nothing, so SDL sees every byte. SDL
// keeps its connection from its video start-up to SDL_Quit, and the watch
// ends before either closes it.
void* watchConnection(void*) {
  int fd = -1;
  for (;;) {
    if (fd < 0) {
      fd = findCompositorConnection();
    }
    pollfd fds[2] = {{watch.wakeFd, POLLIN, 0}, {fd, POLLRDHUP, 0}};
    if (poll(fds, 2, fd < 0 ? lookAgainMs : -1) < 0 && errno != EINTR) {
      return nullptr;
    }
    if (fds[0].revents != 0) {
      return nullptr;
    }
    if ((fds[1].revents & POLLNVAL) != 0) {
      fd = -1;
    } else if (fd >= 0 && isClosedByCompositor(fds[1].revents)) {
      sdlbackend::endWithLine(watch.lostLine);
    }
  }
}

void makeLostLine() {
  watch.lostLine.format(
      "lost the connection to the Wayland compositor %s (the compositor ended or closed the "
      "connection)",
      displayName());
}

int handedFd() {
  const char* handed = std::getenv("WAYLAND_SOCKET");
  if (handed == nullptr || *handed == '\0') {
    return -1;
  }
  char* end = nullptr;
  const long fd = std::strtol(handed, &end, 10);
  return *end == '\0' && fd >= 0 && fd <= highestLookedAtFd ? static_cast<int>(fd) : -1;
}

class WaylandWindowSystem final : public sdlbackend::WindowSystem {
 public:
  constexpr WaylandWindowSystem() : WindowSystem("Wayland", "wayland", "WAYLAND_DISPLAY") {}

  // XDG_RUNTIME_DIR, which holds the compositor's socket, not set, or no
  // socket at its path; WAYLAND_SOCKET, a connection handed over, is never
  // missing.
  bool displayMissing(char* why, std::size_t size) const override {
    char path[sizeof(sockaddr_un::sun_path)];
    if (handedFd() >= 0) {
      return false;
    }
    const char* display = displayName();
    if (!findSocketPath(path, sizeof path)) {
      if (display[0] == '/') {
        std::snprintf(why, size, "the socket's path is too long");
      } else {
        std::snprintf(
            why, size,
            "XDG_RUNTIME_DIR is not set: it names the folder of the compositor's socket %s",
            display);
      }
      return true;
    }
    struct stat found {};
    if (stat(path, &found) != 0) {
      std::snprintf(why, size, "no compositor's socket at %s", path);
      return true;
    }
    return false;
  }

  // SDL's own handling of a compositor lost spins or crashes: the watcher
  // thread and the crash guard, from SDL's video start-up on.
  void startWatching() override {
    if (watch.watching || watch.crashGuard.armed()) {
      return;
    }
    makeLostLine();
    watch.handedFd = handedFd();
    if (!findSocketPath(watch.socketPath, sizeof watch.socketPath)) {
      watch.socketPath[0] = '\0';
    }
    watch.socketFound = watch.socketPath[0] != '\0' && stat(watch.socketPath, &watch.socket) == 0;
    watch.crashGuard.arm(compositorClosedAConnection, watch.lostLine);
    // The descriptor is not handed to the processes the program starts
    // (zenity for an error box).
    watch.wakeFd = eventfd(0, EFD_CLOEXEC);
    watch.watching =
        watch.wakeFd >= 0 && pthread_create(&watch.watcher, nullptr, watchConnection, nullptr) == 0;
    if (!watch.watching && watch.wakeFd >= 0) {
      close(watch.wakeFd);
      watch.wakeFd = -1;
    }
  }

  void stopWatching() override {
    watch.crashGuard.disarm();
    if (!watch.watching) {
      return;
    }
    const std::uint64_t one = 1;
    const ssize_t written = write(watch.wakeFd, &one, sizeof one);
    static_cast<void>(written);
    pthread_join(watch.watcher, nullptr);
    close(watch.wakeFd);
    watch.wakeFd = -1;
    watch.watching = false;
  }

  // No compositor behind its socket, where that is so.
  void explainFailedStart(char* why, std::size_t size, const char* sdlError) const override {
    char path[sizeof(sockaddr_un::sun_path)];
    if (handedFd() < 0 && findSocketPath(path, sizeof path)) {
      // The compositor's socket is there (displayMissing said so); one that
      // refuses a connection has no compositor behind it (one that crashed
      // leaves its socket). A live one sees a client come and go.
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path, sizeof path);
      const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const bool refused =
          probe >= 0 &&
          connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
          errno == ECONNREFUSED;
      if (probe >= 0) {
        close(probe);
      }
      if (refused) {
        std::snprintf(why, size, "no compositor listens at %s", path);
        return;
      }
    }
    std::snprintf(why, size, "%s", sdlError);
  }

  // An OpenGL (EGL) window from the start: without a working EGL no context
  // can ever be made there, and the window itself fails, with the one line
  // that says so. SDL 2.26 makes every Wayland window an EGL window; 2.32
  // and SDL 3 make a plain one, so the failure would come later, as the
  // error box of a context that OpenGL refused, which is not what the user
  // lacks.
  std::uint32_t firstWindowFlags() const override { return SDL_WINDOW_OPENGL; }
  // A compositor that went away while EGL started fails the window too;
  // reportFailureOrEnd then says that the connection was lost.
  void reportFailedWindow(const char* sdlError) const override {
    sdlbackend::reportFailureOrEnd(
        "cannot open a window on the Wayland display %s: OpenGL (EGL) is missing "
        "or does not work (%s)",
        displayName(), sdlError);
  }

  // SDL_QUIT asks the connection for its error.
  void noteWindow(PlatformWindow& window) override {
    if (connection != nullptr) {
      return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.sdlWindow, &info) && info.subsystem == SDL_SYSWM_WAYLAND) {
      connection = info.info.wl.display;
    }
  }

  // SDL's icon, where SDL's driver gives windows one.
  bool giveIcon(const PlatformWindow&, const std::uint32_t*, std::size_t) override { return false; }

  // A Wayland client cannot destroy another's window.
  bool windowVanished(const PlatformWindow&) override { return false; }
  PlatformWindow* windowDestroyedOutside(const SDL_Event&) override { return nullptr; }

  // The compositor closed the socket, or SDL's connection has an error (SDL
  // posts SDL_QUIT for it).
  void endIfConnectionLost() override {
    if (!watch.lostLine.empty() && compositorClosedAConnection()) {
      sdlbackend::endWithLine(watch.lostLine);
    }
    if (connection == nullptr || wl_display_get_error(connection) == 0) {
      return;
    }
    if (watch.lostLine.empty()) {
      makeLostLine();
    }
    sdlbackend::endWithLine(watch.lostLine);
  }

  // The watcher watches the connection during every wait.
  int connectionToWatch() const override { return -1; }
  // The watcher is a thread of the program, which a fork does not copy.
  void leaveLossToProgram() override {}
  bool sdlDrawsBoxes() const override { return false; }

  // Wayland's errors end the connection, and the watch covers the driver's
  // start-up.
  bool trapErrors() override { return false; }
  bool endErrorTrap() override { return false; }
  bool guardDriverStartUp() override { return false; }
  void endDriverStartUpGuard() override {}
};

}  // namespace

namespace sdlbackend {

WindowSystem& waylandWindowSystem() {
  static WaylandWindowSystem wayland;
  return wayland;
}

}  // namespace sdlbackend
