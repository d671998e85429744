// The process entry: guards the standard descriptors, then hands over to the
// program's WinMain.
//
// The command line is not passed on: the program takes none. The module
// handle is the backend's own process handle, and the window is to be shown
// normally.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sdl/ending.h"
#include "platform/win32.h"

namespace {

// Started with stdin, stdout or stderr closed (as some launchers and service
// managers leave them), the process would number the first descriptors it
// opens 0, 1 or 2: the X connection would be stderr, and every line of the
// backend's or of a library's would be written into the X protocol stream.
// So each closed one is opened on /dev/null, as long-lived daemons guard
// theirs: a line is lost at worst. Where /dev/null cannot be opened, nothing
// safe can stand in, and the program ends with 1, saying so where stderr is
// open.
void openClosedStandardDescriptors(int, char**, char**) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number is taken: those below `fd` are open by now.
    if (open("/dev/null", O_RDWR) != fd) {
      static constexpr sdlbackend::FixedLine line(
          "cannot open /dev/null for a closed standard descriptor");
      sdlbackend::endWithLine(line.text, sizeof line.text);
    }
  }
}

// The executable's preinit array runs before the initialisers of every
// library (the C++ runtime's, SDL's, Xlib's, a preloaded one's), any of which
// could open a descriptor first; main would come too late. It must be in the
// executable itself, which this file is compiled into.
__attribute__((section(".preinit_array"), used)) void (*const guardStandardDescriptors)(
    int, char**, char**) = openClosedStandardDescriptors;

}  // namespace

int main(int, char**) {
  static char emptyCommandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
