// MessageBoxA: the text on stderr, and in a modal SDL message box.
//
// [X] Windows-1252 text and caption, shown as UTF-8
// [X] the error icon (MB_ICONERROR)
// [X] the one OK button: IDOK once the box is dismissed
// [X] no display: the stderr line is the message, and IDOK
// [X] the process that SDL shows the box from (a fork of the program on X11,
//     zenity on Wayland) ends with the program, whatever ends it
// [ ] other icons: the box has none
// [ ] other buttons (OK/Cancel, Yes/No ...), default-button and modality flags
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/text.h"

namespace {

// The icon bits of a MessageBoxA type (MB_ICONMASK on Win32).
constexpr UINT iconMask = 0x000000F0;

std::uint32_t iconFlagsOf(UINT type) {
  return (type & iconMask) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : 0;
}

std::string utf8FromCp1252(const char* text) {
  std::string utf8(sdlbackend::cp1252ToUtf8(text, nullptr, 0), '\0');
  sdlbackend::cp1252ToUtf8(text, utf8.data(), utf8.size() + 1);
  return utf8;
}

// Runs in every child forked by the program, right after the fork. A box's
// child gets SIGKILL when the program ends: killed while its box is up, the
// program would otherwise leave the box on the screen with nobody to answer.
void tieBoxProcessToProgram() {
  const pid_t program = sdlbackend::state.messageBoxProgram;
  if (program == 0) {
    return;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended between the fork and the line above.
  if (getppid() != program) {
    _exit(1);
  }
}

void showBox(std::uint32_t flags, const char* caption, const char* text, SDL_Window* parent) {
  static bool tied = false;
  if (!tied) {
    tied = pthread_atfork(nullptr, nullptr, tieBoxProcessToProgram) == 0;
  }
  sdlbackend::state.messageBoxProgram = getpid();
  if (SDL_ShowSimpleMessageBox(flags, caption, text, parent) != 0) {
    sdlbackend::reportFailure("cannot show the message box: %s", SDL_GetError());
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
  showBox(iconFlagsOf(type), utf8Caption.c_str(), utf8Text.c_str(), parent);
  return IDOK;
}
