// MessageBoxA: the text on stderr, and in a modal box: zenity's, which the
// backend starts itself, or SDL's where zenity cannot show it.
//
// [X] Windows-1252 text and caption, shown as UTF-8
// [X] the error icon (MB_ICONERROR)
// [X] the one OK button: IDOK once the box is dismissed
// [X] no display: the stderr line is the message, and IDOK
// [X] the box's process (zenity, or the fork of the program that SDL's X11
//     box is drawn from) ends with the program, whatever ends it
// [X] the whole text in every locale: where the user's locale is not UTF-8
//     (LANG=C, a locale the system lacks), the box is shown in C.UTF-8
// [X] without zenity, or where it cannot make the box: SDL's own box on
//     X11; on Wayland, where SDL's box is zenity's too, a line in the
//     program's words on every SDL
// [X] the display connection lost while zenity's box is up (the server
//     ended, the program's connection killed by another client): one line
//     and 1 at once, and the box goes with the program; while SDL 2's own
//     box is up, the server's end is said once, by the program
// [X] the program's X connection killed by another client while SDL's own
//     box is up: SDL waits in the box, on a connection of its own, and a
//     thread watches the program's meanwhile: one line and 1 at once, and
//     the box goes with the program
// [ ] other icons: a box without the error icon is zenity's information box,
//     and SDL's has no icon
// [ ] the owner: zenity's box stands alone; only SDL's is the owner's
// [ ] other buttons (OK/Cancel, Yes/No ...), default-button and modality flags
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/text.h"
#include "platform/sdl/window_system.h"

extern char** environ;

namespace {

// The icon bits of a MessageBoxA type (MB_ICONMASK on Win32).
constexpr UINT iconMask = 0x000000F0;

// The exit statuses of the box's process that say no box was shown: the
// child's own when zenity could not be executed, and zenity's when it could
// not make the box (an option that it does not know, for one).
constexpr int notExecuted = 127;
constexpr int zenityFailed = 255;

bool isErrorBox(UINT type) {
  return (type & iconMask) == MB_ICONERROR;
}

std::string utf8FromCp1252(const char* text) {
  std::string utf8(sdlbackend::cp1252ToUtf8(text, nullptr, 0), '\0');
  sdlbackend::cp1252ToUtf8(text, utf8.data(), utf8.size() + 1);
  return utf8;
}

// Runs in every child forked by the program, right after the fork. While a
// box is up, the child gets SIGKILL when the program ends: killed while its
// box is up, the program would otherwise leave the box on the screen with
// nobody to answer. The signal follows the thread that forked, which is the
// one that waits for the box.
void tieBoxProcessToProgram() {
  const pid_t program = sdlbackend::state.messageBoxProgram;
  if (program == 0) {
    return;
  }
  // SDL 2's box process has the program's handlers of a lost connection:
  // when the display goes, the program alone says so.
  sdlbackend::windowSystem().leaveLossToProgram();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended between the fork and the line above.
  if (getppid() != program) {
    sdlbackend::endQuietly();
  }
}

// Whether the locale that the environment gives (LC_ALL, LC_CTYPE, LANG
// ...) exists on the system and has the UTF-8 character type.
bool environmentIsUtf8() {
  const locale_t fromEnvironment = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (fromEnvironment == static_cast<locale_t>(nullptr)) {
    return false;
  }
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, fromEnvironment), "UTF-8") == 0;
  freelocale(fromEnvironment);
  return utf8;
}

// The executable `name` in a folder of PATH (execvp's default where PATH is
// unset), or "" where there is none.
std::string findInPath(const char* name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string file = folder + "/" + name;
    struct stat about {};
    if (stat(file.c_str(), &about) == 0 && S_ISREG(about.st_mode) &&
        access(file.c_str(), X_OK) == 0) {
      return file;
    }
    start = end + 1;
  }
  return "";
}

// The program's environment for the box: the locale C.UTF-8 where the
// user's is not a UTF-8 one (zenity reads its arguments in the locale's
// charset, and in ASCII gives up on the é of "créer"; C.UTF-8 is on every
// system, and the box uses none of its other categories), and the window
// system that SDL runs on, so that the box comes where the program's window
// is when both an X server and a compositor are there (GTK names its
// backends as SDL names its drivers).
std::vector<std::string> boxEnvironment(bool utf8Locale) {
  const char* videoDriver = sdlbackend::windowSystem().sdlDriver;
  const bool knownDriver = videoDriver != nullptr;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const bool replaced = (!utf8Locale && std::strncmp(*entry, "LC_ALL=", 7) == 0) ||
                          (knownDriver && std::strncmp(*entry, "GDK_BACKEND=", 12) == 0);
    if (!replaced) {
      environment.emplace_back(*entry);
    }
  }
  if (!utf8Locale) {
    environment.emplace_back("LC_ALL=C.UTF-8");
  }
  if (knownDriver) {
    environment.emplace_back(std::string("GDK_BACKEND=") + videoDriver);
  }
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// How often a wait for the box looks at the display connection where the
// system cannot wake it when the box's process ends (no pidfd).
constexpr int lookAgainMs = 100;

// Waits until the box's process `child` ends, with its wait status in
// `status`; false where it cannot be waited for. Meanwhile it watches the
// display connection where the window system asks it to (on X11 nobody
// reads it while the box is up): where the display closes it (another
// client killed the program's, XKillClient), the program ends at once with
// its line, and the box's process with it (tieBoxProcessToProgram). On
// Wayland the backend's watcher does the same.
bool waitForBox(pid_t child, int& status) {
  sdlbackend::WindowSystem& windowSystem = sdlbackend::windowSystem();
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd watched[2] = {{ended, POLLIN, 0}, {windowSystem.connectionToWatch(), POLLRDHUP, 0}};
  bool waited = false;
  for (;;) {
    const pid_t found = waitpid(child, &status, WNOHANG);
    if (found == child || (found < 0 && errno != EINTR)) {
      waited = found == child;
      break;
    }
    if (poll(watched, 2, ended >= 0 ? -1 : lookAgainMs) > 0 && watched[1].revents != 0) {
      windowSystem.endIfConnectionLost();
      // Still there: whatever woke the wait is not a loss, and would wake it
      // again at once.
      watched[1].fd = -1;
    }
  }
  if (ended >= 0) {
    close(ended);
  }
  return waited;
}

// What became of a box asked of zenity: shown (and dismissed, or ended
// otherwise), no zenity to ask, or none shown (zenity could not make it, or
// could not be started).
enum class ZenityBox { shown, missing, failed };

// Shows the box with zenity, started from the program by fork and exec (so
// the fork handler ties it to the program) with its own environment and its
// arguments as given, and waits until it ends.
ZenityBox showZenityBox(bool error, const char* caption, const char* text, bool utf8Locale) {
  const std::string zenity = findInPath("zenity");
  if (zenity.empty()) {
    return ZenityBox::missing;
  }
  std::vector<std::string> arguments = {zenity, error ? "--error" : "--info", "--no-markup",
                                        std::string("--title=") + caption,
                                        std::string("--text=") + text};
  std::vector<std::string> environment = boxEnvironment(utf8Locale);
  const std::vector<char*> argv = pointersTo(arguments);
  const std::vector<char*> envp = pointersTo(environment);
  // zenity's answer on stdout is of no use: the box has one button.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);

  const pid_t child = fork();
  if (child < 0) {
    if (nowhere >= 0) {
      close(nowhere);
    }
    return ZenityBox::failed;
  }
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec: the program may
    // have other threads. The program ignores SIGPIPE, which exec would
    // hand down.
    std::signal(SIGPIPE, SIG_DFL);
    if (nowhere >= 0) {
      dup2(nowhere, STDOUT_FILENO);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(notExecuted);
  }
  if (nowhere >= 0) {
    close(nowhere);
  }
  int status = 0;
  if (!waitForBox(child, status)) {
    return ZenityBox::shown;
  }
  const bool notShown = WIFEXITED(status) &&
                        (WEXITSTATUS(status) == notExecuted || WEXITSTATUS(status) == zenityFailed);
  return notShown ? ZenityBox::failed : ZenityBox::shown;
}

// For its lifetime, while SDL's own box is up: SDL waits inside the box (SDL 2
// for the process it draws the box from, SDL 3 on a connection of the box's
// own), and nobody reads the program's display connection. Where the window
// system asks for a watch (connectionToWatch), a thread of its own watches
// the connection meanwhile: where the display closes it (another client
// killed the program's, XKillClient), the program ends at once with its
// line, and the box's process with it (tieBoxProcessToProgram).
class ConnectionWatchDuringBox {
 public:
  ConnectionWatchDuringBox()
      : connection(sdlbackend::windowSystem().connectionToWatch()),
        wake(connection >= 0 ? eventfd(0, EFD_CLOEXEC) : -1),
        ready(wake >= 0 ? eventfd(0, EFD_CLOEXEC) : -1),
        running(ready >= 0 && pthread_create(&watcher, nullptr, watch, this) == 0) {
    // SDL 2 forks the box's process next, and a fork copies no thread but
    // the caller, while it copies the locks that the others hold: the fork
    // comes once the watcher has started, holding none (it waits in poll).
    std::uint64_t started = 0;
    while (running && read(ready, &started, sizeof started) < 0 && errno == EINTR) {
    }
  }
  ~ConnectionWatchDuringBox() {
    if (running) {
      const std::uint64_t one = 1;
      const ssize_t written = write(wake, &one, sizeof one);
      static_cast<void>(written);
      pthread_join(watcher, nullptr);
    }
    for (const int fd : {wake, ready}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  ConnectionWatchDuringBox(const ConnectionWatchDuringBox&) = delete;
  ConnectionWatchDuringBox& operator=(const ConnectionWatchDuringBox&) = delete;

 private:
  // Reads nothing of the connection: the loss's test is a poll, and its line
  // is written in one write.
  static void* watch(void* self) {
    const auto& during = *static_cast<const ConnectionWatchDuringBox*>(self);
    pollfd watched[2] = {{during.wake, POLLIN, 0}, {during.connection, POLLRDHUP, 0}};
    const std::uint64_t one = 1;
    const ssize_t written = write(during.ready, &one, sizeof one);
    static_cast<void>(written);
    for (;;) {
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return nullptr;
      }
      if (watched[0].revents != 0) {
        return nullptr;
      }
      if (watched[1].revents != 0) {
        sdlbackend::windowSystem().endIfConnectionLost();
        // Still there: whatever woke the watch is not a loss, and would
        // wake it again at once.
        watched[1].fd = -1;
      }
    }
  }

  const int connection;  // the descriptor watched, or -1
  const int wake;        // an eventfd that ends the watch, or -1
  const int ready;       // an eventfd by which the watcher says it has started
  pthread_t watcher{};
  const bool running;  // the watcher runs
};

// SDL's own box. SDL 2's X11 box takes its locale from the environment for
// the time it is up (setlocale(LC_ALL, "")), and converts the UTF-8 text to
// that locale's charset, stopping at the first character the charset lacks;
// where the environment names a locale the system lacks, it stays in the C
// locale, as ASCII. Where the environment's locale is not a UTF-8 one, the
// box is shown with LC_ALL=C.UTF-8, and the environment is put back after.
void showSdlBox(bool error, const char* caption, const char* text, SDL_Window* parent,
                bool utf8Locale) {
  const char* before = std::getenv("LC_ALL");
  const std::string all = before != nullptr ? before : "";
  if (!utf8Locale) {
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  bool shown = false;
  {
    const ConnectionWatchDuringBox watch;
    shown = SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : 0, caption, text, parent) == 0;
  }
  if (!shown) {
    sdlbackend::reportFailureOrEnd("cannot show the message box: %s", SDL_GetError());
  }
  if (utf8Locale) {
    return;
  }
  if (before != nullptr) {
    setenv("LC_ALL", all.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

// What each SDL does with a box (seen with strace -f): SDL 2 (2.26, 2.32)
// draws its X11 box from a fork of the program, and on Wayland runs zenity
// from a fork, both with the environment of the moment; SDL 3 (and
// sdl2-compat over it) runs zenity on X11 and Wayland through posix_spawn, a
// clone where no fork handler runs, with SDL's own copy of the environment:
// its box outlived the program, and in LANG=C zenity refused the é that the
// LC_ALL set here would have let through. So the backend runs zenity itself
// on every SDL, by fork, which the fork handler ties to the program, and exec
// with an environment of its own. SDL's box is the fallback: the fork of SDL
// 2's X11 box is tied by the same handler, SDL 3 draws its X11 box in the
// program's own process, and on Wayland SDL has no box without zenity.
void showBox(bool error, const char* caption, const char* text, SDL_Window* parent) {
  static bool tied = false;
  if (!tied) {
    tied = pthread_atfork(nullptr, nullptr, tieBoxProcessToProgram) == 0;
  }
  const bool utf8Locale = environmentIsUtf8();
  sdlbackend::state.messageBoxProgram = getpid();
  // zenity needs a window system to show on, which the backend's video
  // brings up; without one, SDL's box fails as the program expects.
  const ZenityBox zenity = sdlbackend::state.videoReady
                               ? showZenityBox(error, caption, text, utf8Locale)
                               : ZenityBox::missing;
  if (zenity == ZenityBox::shown) {
    // Dismissed.
  } else if (!sdlbackend::windowSystem().sdlDrawsBoxes()) {
    // SDL's box there is zenity's again (on Wayland), and each SDL says why
    // it failed in words of its own: said here in the program's.
    if (zenity == ZenityBox::missing) {
      sdlbackend::reportFailureOrEnd(
          "cannot show the message box: on %s it needs zenity, which is not installed",
          sdlbackend::windowSystem().name);
    } else {
      sdlbackend::reportFailureOrEnd("cannot show the message box: zenity could not show it");
    }
  } else {
    showSdlBox(error, caption, text, parent, utf8Locale);
  }
  sdlbackend::state.messageBoxProgram = 0;
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Win32 captions a box without one "Error".
  const std::string utf8Caption = utf8FromCp1252(caption != nullptr ? caption : "Error");
  const std::string utf8Text = utf8FromCp1252(text);
  // First on stderr, so a terminal or a headless run has the message even if
  // the box cannot be shown, or is never dismissed.
  std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());

  // A hidden owner cannot carry the box; it stands alone then.
  PlatformWindow* window = sdlbackend::liveWindow(owner);
  SDL_Window* parent = window != nullptr && window->shown ? window->sdlWindow : nullptr;
  showBox(isErrorBox(type), utf8Caption.c_str(), utf8Text.c_str(), parent);
  return IDOK;
}
