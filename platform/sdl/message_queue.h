// The thread's message queue behind PeekMessageA and PostQuitMessage.
//
// Provides: a fixed ring of posted messages, oldest first, and the quit flag
// that PostQuitMessage raises. The quit message is synthesised only when no
// posted message is waiting, and handed out once. Whether anything waits.
// Leaves out: message filters (every message matches), sent messages (the
// backend calls the window procedure directly for those), timers and paint.
// Nothing here allocates: the ring is part of the backend's state.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace sdlbackend {

class MessageQueue {
 public:
  // How many posted messages may wait at once; Win32 has a limit too, and
  // a program that drains one message per pass never comes near this one.
  static constexpr std::size_t capacity = 64;

  // Appends a message. False, and the queue unchanged, when it is full.
  bool post(const MSG& message) {
    if (count_ == capacity) {
      return false;
    }
    ring_[(head_ + count_) % capacity] = message;
    ++count_;
    return true;
  }

  // Raises the quit flag; a second call before the quit message is retrieved
  // replaces the code.
  void postQuit(int exitCode) {
    quitPending_ = true;
    quitCode_ = exitCode;
  }

  // Whether retrieve would find nothing: no posted message and no quit.
  bool isEmpty() const { return count_ == 0 && !quitPending_; }

  // Takes the oldest posted message out of the queue into `out`, or, when
  // none is waiting and quit was posted, a WM_QUIT carrying the exit code
  // (which clears the quit flag). False, and `out` untouched, when there is
  // nothing to retrieve.
  bool retrieve(MSG* out) {
    if (count_ > 0) {
      *out = ring_[head_];
      head_ = (head_ + 1) % capacity;
      --count_;
      return true;
    }
    if (quitPending_) {
      *out = MSG{};
      out->message = WM_QUIT;
      // As on Win32, the int code travels sign-extended in wParam.
      out->wParam = static_cast<WPARAM>(static_cast<LPARAM>(quitCode_));
      quitPending_ = false;
      return true;
    }
    return false;
  }

 private:
  MSG ring_[capacity]{};
  std::size_t head_ = 0;   // index of the oldest message
  std::size_t count_ = 0;  // messages waiting, 0 to capacity
  bool quitPending_ = false;
  int quitCode_ = 0;
};

}  // namespace sdlbackend
