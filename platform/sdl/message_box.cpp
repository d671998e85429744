// MessageBoxA: the text on stderr, and in a modal SDL message box.
//
// [X] Windows-1252 text and caption, shown as UTF-8
// [X] the error icon (MB_ICONERROR)
// [X] the one OK button: IDOK once the box is dismissed
// [X] no display: the stderr line is the message, and IDOK
// [ ] other icons: the box has none
// [ ] other buttons (OK/Cancel, Yes/No ...), default-button and modality flags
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
  if (SDL_ShowSimpleMessageBox(iconFlagsOf(type), utf8Caption.c_str(), utf8Text.c_str(), parent) !=
      0) {
    sdlbackend::reportFailure("cannot show the message box: %s", SDL_GetError());
  }
  return IDOK;
}
