// The window's icon: the application's icon, compiled into the program so
// that it needs no file at run time. Its pixels are those of the committed
// PNGs of packaging/icons, written beside them as C++ data by the script that
// makes the icons, so that building the program needs no Python.
//
// [X] X11: _NET_WM_ICON with every size (16, 24, 32, 48 and 64 pixels), from which
//     window managers and task bars pick the one they show (x11_display.cpp)
// [X] other window systems: the largest size, through SDL_SetWindowIcon,
//     where SDL's driver has window icons at all
// [ ] Wayland: SDL 2.26 gives windows no icon there; desktops find it through
//     the desktop entry's StartupWMClass
#include <cstddef>
#include <cstdint>

#include "platform/sdl/backend.h"
#include "platform/sdl/window_system.h"

namespace sdlbackend {

namespace {

// The images, smallest first: each its width, its height, then its pixels as
// 0xAARRGGBB, row by row from the top left (the layout of _NET_WM_ICON).
constexpr std::uint32_t iconImages[] = {
#include "packaging/icons/window_icon_images.inc"
};
constexpr std::size_t iconLength = sizeof iconImages / sizeof iconImages[0];

// The offset of the largest image's width in iconImages.
std::size_t largestImage() {
  std::size_t largest = 0;
  for (std::size_t at = 0; at < iconLength; at += 2 + iconImages[at] * iconImages[at + 1]) {
    if (iconImages[at] * iconImages[at + 1] > iconImages[largest] * iconImages[largest + 1]) {
      largest = at;
    }
  }
  return largest;
}

// SDL's drivers take one image; SDL copies it, so it may stay read-only.
void setSdlWindowIcon(SDL_Window* window) {
  const std::size_t at = largestImage();
  const int width = static_cast<int>(iconImages[at]);
  const int height = static_cast<int>(iconImages[at + 1]);
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(&iconImages[at + 2]), width, height, 32,
      width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  // Without its icon the window still works: the window system shows its own.
  if (image != nullptr) {
    SDL_SetWindowIcon(window, image);
    SDL_FreeSurface(image);
  }
}

}  // namespace

void giveWindowIcon(PlatformWindow& window) {
  // Every size where the window system has a way of its own; SDL's drivers
  // take one.
  if (!windowSystem().giveIcon(window, iconImages, iconLength)) {
    setSdlWindowIcon(window.sdlWindow);
  }
}

}  // namespace sdlbackend
