// MessageBoxA: the text on stderr, and in a modal SDL message box.
//
// [X] Windows-1252 text and caption, shown as UTF-8
// [X] the error icon (MB_ICONERROR)
// [X] the one OK button: IDOK once the box is dismissed
// [X] no display: the stderr line is the message, and IDOK
// [X] the process that SDL shows the box from (a fork of the program on X11,
//     zenity on Wayland) ends with the program, whatever ends it
// [X] the whole text in every locale: where the user's locale is not UTF-8
//     (LANG=C, a locale the system lacks), the box is shown in C.UTF-8
// [ ] other icons: the box has none
// [ ] other buttons (OK/Cancel, Yes/No ...), default-button and modality flags
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void showBoxWithUtf8Text(std::uint32_t flags, const char* caption, const char* text,
                         SDL_Window* parent) {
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

// SDL's X11 box takes its locale from the environment for the time it is up
// (setlocale(LC_ALL, "")), and converts the UTF-8 text to that locale's
// charset, stopping at the first character the charset lacks (the é of
// "créer" in ASCII); where the environment names a locale the system lacks,
// the box stays in the C locale, as ASCII. Zenity, which shows the box on
// Wayland, reads its arguments in the locale's charset too. Where the
// environment's locale is not a UTF-8 one, the box is shown in C.UTF-8, which
// every system has and whose other categories the box does not use; the
// process's environment is put back after.
void showBox(std::uint32_t flags, const char* caption, const char* text, SDL_Window* parent) {
  if (environmentIsUtf8()) {
    showBoxWithUtf8Text(flags, caption, text, parent);
    return;
  }
  const char* before = std::getenv("LC_ALL");
  const std::string all = before != nullptr ? before : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  showBoxWithUtf8Text(flags, caption, text, parent);
  if (before != nullptr) {
    setenv("LC_ALL", all.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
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
