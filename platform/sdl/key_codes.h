// SDL scancodes to DirectInput key codes, for the keyboard's device state.
//
// Provides: the DirectInput key code (scan code set 1) of an SDL scancode,
// and the 256-byte DirectInput keyboard state made from SDL's scancode state.
// Both name key positions, not the letters printed on them: the key right of
// Tab is SDL_SCANCODE_Q and DIK_Q on QWERTY and AZERTY alike, so a binding
// stays in its place whatever the layout.
// Leaves out: keys beyond a standard 105-key keyboard (media keys, the extra
// keys of Japanese and Brazilian keyboards, F13 and up): they read as no key.
// Needs SDL's headers only, not the library.
#pragma once

#include <SDL_scancode.h>

#include <cstddef>
#include <cstdint>

#include "platform/dinput.h"

namespace sdlbackend {

// The size of a DirectInput keyboard state: one byte per key code.
constexpr std::size_t keyStateSize = 256;

// The bit of a key-state byte that is set while the key is down.
constexpr BYTE keyDownBit = 0x80;

// The DirectInput key code of the key at `scancode`, or 0 for a scancode that
// names no key of a 105-key keyboard (and for any value outside SDL's range).
BYTE keyCodeOfScancode(SDL_Scancode scancode);

// Fills out[0, 256) with the DirectInput state of the keys that SDL's state
// sdlKeys[0, sdlKeyCount) holds down (non-zero entries): keyDownBit for a key
// that is down, 0 for every other code.
void fillKeyState(const std::uint8_t* sdlKeys, int sdlKeyCount, BYTE out[keyStateSize]);

}  // namespace sdlbackend
