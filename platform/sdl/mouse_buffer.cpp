// The mouse's ring of buffered items, and SDL's mouse events as items.
#include "platform/sdl/mouse_buffer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sdlbackend {

namespace {

// A button's item identifier by SDL button number; noButton for numbers that
// name none of the four buttons of the format.
constexpr DWORD noButton = ~DWORD{0};
constexpr DWORD buttonItems[] = {
    noButton,        // 0 (SDL numbers buttons from 1)
    DIMOFS_BUTTON0,  // 1 SDL_BUTTON_LEFT
    DIMOFS_BUTTON2,  // 2 SDL_BUTTON_MIDDLE
    DIMOFS_BUTTON1,  // 3 SDL_BUTTON_RIGHT
    DIMOFS_BUTTON3,  // 4 SDL_BUTTON_X1
};
static_assert(buttonItems[SDL_BUTTON_RIGHT] == DIMOFS_BUTTON1, "rows follow SDL's numbers");

DWORD buttonItemOf(std::uint8_t button) {
  return button < std::size(buttonItems) ? buttonItems[button] : noButton;
}

constexpr DWORD buttonDown = 0x80;

// A signed movement travels in the DWORD as its two's complement.
DWORD asItemData(LONG movement) {
  return static_cast<DWORD>(movement);
}

}  // namespace

void MouseBuffer::resize(DWORD items) {
  size_ = std::min<std::size_t>(items, capacity);
  clear();
}

void MouseBuffer::clear() {
  head_ = 0;
  count_ = 0;
  overflowed_ = false;
}

void MouseBuffer::push(const DIDEVICEOBJECTDATA& item) {
  if (size_ == 0) {
    return;
  }
  if (count_ == size_) {
    head_ = (head_ + 1) % size_;
    --count_;
    overflowed_ = true;
  }
  ring_[(head_ + count_) % size_] = item;
  ++count_;
}

HRESULT MouseBuffer::read(DIDEVICEOBJECTDATA* items, DWORD* inOut) {
  const std::size_t handed = std::min<std::size_t>(*inOut, count_);
  for (std::size_t i = 0; items != nullptr && i < handed; ++i) {
    items[i] = ring_[(head_ + i) % size_];
  }
  *inOut = static_cast<DWORD>(handed);
  const HRESULT result = overflowed_ ? DI_BUFFEROVERFLOW : DI_OK;
  // size_ is not 0 whenever an item is handed out.
  head_ = handed == 0 ? head_ : (head_ + handed) % size_;
  count_ -= handed;
  overflowed_ = false;
  return result;
}

std::size_t mouseItemsOf(const SDL_Event& event, DWORD sequence,
                         DIDEVICEOBJECTDATA out[maxItemsPerEvent]) {
  std::size_t count = 0;
  const auto add = [&](DWORD offset, DWORD data) {
    out[count++] = {offset, data, event.common.timestamp, sequence, 0};
  };
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.xrel != 0) {
        add(DIMOFS_X, asItemData(event.motion.xrel));
      }
      if (event.motion.yrel != 0) {
        add(DIMOFS_Y, asItemData(event.motion.yrel));
      }
      break;
    case SDL_MOUSEWHEEL: {
      // A flipped ("natural") direction reports the opposite of the wheel's
      // turn; DirectInput reports the turn itself.
      const LONG notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (notches != 0) {
        add(DIMOFS_Z, asItemData(notches * wheelNotch));
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const DWORD item = buttonItemOf(event.button.button);
      if (item != noButton) {
        add(item, event.button.state == SDL_PRESSED ? buttonDown : 0);
      }
      break;
    }
    default:
      break;
  }
  return count;
}

}  // namespace sdlbackend
