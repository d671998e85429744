// The keyboard interface: each frame the keys that are down set requests, the
// side-layer and middle-slab keys mapped through the facing side so that they
// follow the camera. While a turn runs no request is set at all.
#pragma once

#include <cstdint>

// The latest frame's sample, in DirectInput key codes; bit 7 set while down.
extern std::uint8_t keyboardState[256];

void pollKeyboard();
