// MessageBoxA: the text on stderr, and in a modal SDL message box.
//
// [X] Windows-1252 text and caption, shown as UTF-8
// [X] the icon of the type (error, warning, information; question as information)
// [X] the one OK button: IDOK once the box is dismissed
// [X] no display: the stderr line is the message, and IDOK
// [ ] other buttons (OK/Cancel, Yes/No ...), default-button and modality flags
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/text.h"

namespace {

// The SDL icon of each MB_ICON* value, by the type's icon nibble (bits 4-7).
constexpr std::uint32_t iconFlags[] = {
    0,                           // 0x00 no icon
    SDL_MESSAGEBOX_ERROR,        // 0x10 MB_ICONERROR (hand, stop)
    SDL_MESSAGEBOX_INFORMATION,  // 0x20 MB_ICONQUESTION: SDL has no question mark
    SDL_MESSAGEBOX_WARNING,      // 0x30 MB_ICONWARNING (exclamation)
    SDL_MESSAGEBOX_INFORMATION,  // 0x40 MB_ICONINFORMATION (asterisk)
};
static_assert(iconFlags[MB_ICONERROR >> 4] == SDL_MESSAGEBOX_ERROR, "rows follow MB_ICON*");

std::uint32_t iconFlagsOf(UINT type) {
  const UINT icon = (type >> 4) & 0xF;
  return icon < std::size(iconFlags) ? iconFlags[icon] : 0;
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
