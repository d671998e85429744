// The mouse's buffered data: the ring that GetDeviceData reads, and the
// DirectInput items that one SDL mouse event makes.
//
// Provides: MouseBuffer, a ring of 20-byte items whose size DIPROP_BUFFERSIZE
// sets, up to a fixed capacity; on overflow it keeps the newest items and
// the next read says so, once. mouseItemsOf, the items of one SDL motion,
// wheel or button event in the standard mouse format.
// Leaves out: the device state of the mouse format (no GetDeviceState), the
// horizontal wheel and buttons past the fourth (the format has neither).
// Nothing here allocates; it needs SDL's headers only, not the library.
#pragma once

#include <SDL_events.h>

#include <cstddef>

#include "platform/dinput.h"

namespace sdlbackend {

class MouseBuffer {
 public:
  // The largest size DIPROP_BUFFERSIZE can set; a larger request is cut to
  // it, so the storage is fixed. The program asks for 32.
  static constexpr std::size_t capacity = 256;

  // Sets how many items the buffer holds, cut to `capacity`, and empties it.
  // 0, the size before any is set, buffers nothing.
  void resize(DWORD items);

  std::size_t size() const { return size_; }
  std::size_t count() const { return count_; }

  // Empties the buffer and forgets an overflow.
  void clear();

  // Appends an item. A full buffer drops its oldest item to make room and
  // the next read reports the overflow. With size 0 nothing is kept.
  void push(const DIDEVICEOBJECTDATA& item);

  // Takes up to *inOut of the oldest items out of the buffer, oldest first,
  // into `items` (only counted when `items` is null), and sets *inOut to how
  // many. Returns DI_BUFFEROVERFLOW when items were dropped since the last
  // read (this read forgets it), else DI_OK.
  HRESULT read(DIDEVICEOBJECTDATA* items, DWORD* inOut);

 private:
  DIDEVICEOBJECTDATA ring_[capacity]{};
  std::size_t size_ = 0;   // items the buffer holds at most, 0 to capacity
  std::size_t head_ = 0;   // index of the oldest item
  std::size_t count_ = 0;  // items waiting, 0 to size_
  bool overflowed_ = false;
};

// The most items one SDL event makes: a motion along both axes.
constexpr std::size_t maxItemsPerEvent = 2;

// DirectInput's wheel movement for one notch.
constexpr LONG wheelNotch = 120;

// Writes the items of an SDL mouse event into out[0, maxItemsPerEvent), each
// with the event's time stamp and `sequence`, and returns how many:
// - SDL_MOUSEMOTION: DIMOFS_X and DIMOFS_Y, the relative movement along each
//   axis that moved, as a signed value in the DWORD;
// - SDL_MOUSEWHEEL: DIMOFS_Z, wheelNotch per notch, positive away from the
//   user whatever the system's scrolling direction;
// - SDL_MOUSEBUTTONDOWN / UP: left, right, middle and X1 as DIMOFS_BUTTON0
//   to 3, with 0x80 for down and 0 for up.
// Other events, and buttons the format does not have, make none.
std::size_t mouseItemsOf(const SDL_Event& event, DWORD sequence,
                         DIDEVICEOBJECTDATA out[maxItemsPerEvent]);

}  // namespace sdlbackend
