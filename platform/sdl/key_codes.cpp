// The table of SDL scancodes and DirectInput key codes of a 105-key keyboard.
//
// SDL's scancodes are USB HID usages; DirectInput's key codes are scan code
// set 1, the extended (E0-prefixed) keys with bit 7 set. Two USB usages name
// the key left of Enter on ISO keyboards (non-US # and \), which is one scan
// code, DIK_BACKSLASH; the ISO key beside left Shift is DIK_OEM_102.
#include "platform/sdl/key_codes.h"

#include <cstring>
#include <iterator>

namespace sdlbackend {

namespace {

// Key codes by SDL scancode, 0 to SDL_SCANCODE_APPLICATION (101); 0 is no key.
constexpr BYTE mainKeyCodes[] = {
    0,                // 0   SDL_SCANCODE_UNKNOWN
    0,                // 1
    0,                // 2
    0,                // 3
    DIK_A,            // 4   SDL_SCANCODE_A
    DIK_B,            // 5   SDL_SCANCODE_B
    DIK_C,            // 6   SDL_SCANCODE_C
    DIK_D,            // 7   SDL_SCANCODE_D
    DIK_E,            // 8   SDL_SCANCODE_E
    DIK_F,            // 9   SDL_SCANCODE_F
    DIK_G,            // 10  SDL_SCANCODE_G
    DIK_H,            // 11  SDL_SCANCODE_H
    DIK_I,            // 12  SDL_SCANCODE_I
    DIK_J,            // 13  SDL_SCANCODE_J
    DIK_K,            // 14  SDL_SCANCODE_K
    DIK_L,            // 15  SDL_SCANCODE_L
    DIK_M,            // 16  SDL_SCANCODE_M
    DIK_N,            // 17  SDL_SCANCODE_N
    DIK_O,            // 18  SDL_SCANCODE_O
    DIK_P,            // 19  SDL_SCANCODE_P
    DIK_Q,            // 20  SDL_SCANCODE_Q
    DIK_R,            // 21  SDL_SCANCODE_R
    DIK_S,            // 22  SDL_SCANCODE_S
    DIK_T,            // 23  SDL_SCANCODE_T
    DIK_U,            // 24  SDL_SCANCODE_U
    DIK_V,            // 25  SDL_SCANCODE_V
    DIK_W,            // 26  SDL_SCANCODE_W
    DIK_X,            // 27  SDL_SCANCODE_X
    DIK_Y,            // 28  SDL_SCANCODE_Y
    DIK_Z,            // 29  SDL_SCANCODE_Z
    DIK_1,            // 30  SDL_SCANCODE_1
    DIK_2,            // 31  SDL_SCANCODE_2
    DIK_3,            // 32  SDL_SCANCODE_3
    DIK_4,            // 33  SDL_SCANCODE_4
    DIK_5,            // 34  SDL_SCANCODE_5
    DIK_6,            // 35  SDL_SCANCODE_6
    DIK_7,            // 36  SDL_SCANCODE_7
    DIK_8,            // 37  SDL_SCANCODE_8
    DIK_9,            // 38  SDL_SCANCODE_9
    DIK_0,            // 39  SDL_SCANCODE_0
    DIK_RETURN,       // 40  SDL_SCANCODE_RETURN
    DIK_ESCAPE,       // 41  SDL_SCANCODE_ESCAPE
    DIK_BACK,         // 42  SDL_SCANCODE_BACKSPACE
    DIK_TAB,          // 43  SDL_SCANCODE_TAB
    DIK_SPACE,        // 44  SDL_SCANCODE_SPACE
    DIK_MINUS,        // 45  SDL_SCANCODE_MINUS
    DIK_EQUALS,       // 46  SDL_SCANCODE_EQUALS
    DIK_LBRACKET,     // 47  SDL_SCANCODE_LEFTBRACKET
    DIK_RBRACKET,     // 48  SDL_SCANCODE_RIGHTBRACKET
    DIK_BACKSLASH,    // 49  SDL_SCANCODE_BACKSLASH
    DIK_BACKSLASH,    // 50  SDL_SCANCODE_NONUSHASH: the same key on ISO keyboards
    DIK_SEMICOLON,    // 51  SDL_SCANCODE_SEMICOLON
    DIK_APOSTROPHE,   // 52  SDL_SCANCODE_APOSTROPHE
    DIK_GRAVE,        // 53  SDL_SCANCODE_GRAVE
    DIK_COMMA,        // 54  SDL_SCANCODE_COMMA
    DIK_PERIOD,       // 55  SDL_SCANCODE_PERIOD
    DIK_SLASH,        // 56  SDL_SCANCODE_SLASH
    DIK_CAPITAL,      // 57  SDL_SCANCODE_CAPSLOCK
    DIK_F1,           // 58  SDL_SCANCODE_F1
    DIK_F2,           // 59  SDL_SCANCODE_F2
    DIK_F3,           // 60  SDL_SCANCODE_F3
    DIK_F4,           // 61  SDL_SCANCODE_F4
    DIK_F5,           // 62  SDL_SCANCODE_F5
    DIK_F6,           // 63  SDL_SCANCODE_F6
    DIK_F7,           // 64  SDL_SCANCODE_F7
    DIK_F8,           // 65  SDL_SCANCODE_F8
    DIK_F9,           // 66  SDL_SCANCODE_F9
    DIK_F10,          // 67  SDL_SCANCODE_F10
    DIK_F11,          // 68  SDL_SCANCODE_F11
    DIK_F12,          // 69  SDL_SCANCODE_F12
    DIK_SYSRQ,        // 70  SDL_SCANCODE_PRINTSCREEN
    DIK_SCROLL,       // 71  SDL_SCANCODE_SCROLLLOCK
    DIK_PAUSE,        // 72  SDL_SCANCODE_PAUSE
    DIK_INSERT,       // 73  SDL_SCANCODE_INSERT
    DIK_HOME,         // 74  SDL_SCANCODE_HOME
    DIK_PRIOR,        // 75  SDL_SCANCODE_PAGEUP
    DIK_DELETE,       // 76  SDL_SCANCODE_DELETE
    DIK_END,          // 77  SDL_SCANCODE_END
    DIK_NEXT,         // 78  SDL_SCANCODE_PAGEDOWN
    DIK_RIGHT,        // 79  SDL_SCANCODE_RIGHT
    DIK_LEFT,         // 80  SDL_SCANCODE_LEFT
    DIK_DOWN,         // 81  SDL_SCANCODE_DOWN
    DIK_UP,           // 82  SDL_SCANCODE_UP
    DIK_NUMLOCK,      // 83  SDL_SCANCODE_NUMLOCKCLEAR
    DIK_DIVIDE,       // 84  SDL_SCANCODE_KP_DIVIDE
    DIK_MULTIPLY,     // 85  SDL_SCANCODE_KP_MULTIPLY
    DIK_SUBTRACT,     // 86  SDL_SCANCODE_KP_MINUS
    DIK_ADD,          // 87  SDL_SCANCODE_KP_PLUS
    DIK_NUMPADENTER,  // 88  SDL_SCANCODE_KP_ENTER
    DIK_NUMPAD1,      // 89  SDL_SCANCODE_KP_1
    DIK_NUMPAD2,      // 90  SDL_SCANCODE_KP_2
    DIK_NUMPAD3,      // 91  SDL_SCANCODE_KP_3
    DIK_NUMPAD4,      // 92  SDL_SCANCODE_KP_4
    DIK_NUMPAD5,      // 93  SDL_SCANCODE_KP_5
    DIK_NUMPAD6,      // 94  SDL_SCANCODE_KP_6
    DIK_NUMPAD7,      // 95  SDL_SCANCODE_KP_7
    DIK_NUMPAD8,      // 96  SDL_SCANCODE_KP_8
    DIK_NUMPAD9,      // 97  SDL_SCANCODE_KP_9
    DIK_NUMPAD0,      // 98  SDL_SCANCODE_KP_0
    DIK_DECIMAL,      // 99  SDL_SCANCODE_KP_PERIOD
    DIK_OEM_102,      // 100 SDL_SCANCODE_NONUSBACKSLASH: the ISO key beside left Shift
    DIK_APPS,         // 101 SDL_SCANCODE_APPLICATION: the menu key
};
static_assert(mainKeyCodes[SDL_SCANCODE_H] == DIK_H, "rows follow SDL's scancodes");
static_assert(std::size(mainKeyCodes) == SDL_SCANCODE_APPLICATION + 1,
              "one row per scancode up to the menu key");

// Key codes of the modifiers, by SDL scancode from SDL_SCANCODE_LCTRL (224).
constexpr BYTE modifierKeyCodes[] = {
    DIK_LCONTROL,  // 224 SDL_SCANCODE_LCTRL
    DIK_LSHIFT,    // 225 SDL_SCANCODE_LSHIFT
    DIK_LMENU,     // 226 SDL_SCANCODE_LALT
    DIK_LWIN,      // 227 SDL_SCANCODE_LGUI
    DIK_RCONTROL,  // 228 SDL_SCANCODE_RCTRL
    DIK_RSHIFT,    // 229 SDL_SCANCODE_RSHIFT
    DIK_RMENU,     // 230 SDL_SCANCODE_RALT (AltGr)
    DIK_RWIN,      // 231 SDL_SCANCODE_RGUI
};
static_assert(std::size(modifierKeyCodes) == SDL_SCANCODE_RGUI - SDL_SCANCODE_LCTRL + 1,
              "one row per modifier scancode");

}  // namespace

BYTE keyCodeOfScancode(SDL_Scancode scancode) {
  // Between the two ranges lie keys a 105-key keyboard does not have.
  const auto index = static_cast<std::size_t>(scancode);
  if (index < std::size(mainKeyCodes)) {
    return mainKeyCodes[index];
  }
  const std::size_t modifier = index - SDL_SCANCODE_LCTRL;
  if (index >= SDL_SCANCODE_LCTRL && modifier < std::size(modifierKeyCodes)) {
    return modifierKeyCodes[modifier];
  }
  return 0;
}

void fillKeyState(const std::uint8_t* sdlKeys, int sdlKeyCount, BYTE out[keyStateSize]) {
  std::memset(out, 0, keyStateSize);
  for (int scancode = 0; scancode < sdlKeyCount; ++scancode) {
    if (sdlKeys[scancode] == 0) {
      continue;
    }
    const BYTE code = keyCodeOfScancode(static_cast<SDL_Scancode>(scancode));
    if (code != 0) {
      out[code] = keyDownBit;
    }
  }
}

}  // namespace sdlbackend
