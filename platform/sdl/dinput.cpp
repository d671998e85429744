// The DirectInput 8 stand-in: the DirectInput object and the system keyboard
// and mouse over SDL's scancode state and mouse events; and CreateEventA,
// whose events nothing waits on.
//
// [X] DirectInput8Create: version 0x0800 and IID_IDirectInput8A; one object,
//     reference counted (a second call hands it out again, with one more
//     reference: the lifetimes are platform/dinput_rule.h's)
// [X] CreateDevice: GUID_SysKeyboard and GUID_SysMouse, one device of each
//     (a second call hands it out again); a device holds a reference on the
//     DirectInput object until its last Release
// [X] SetDataFormat: c_dfDIKeyboard on the keyboard, c_dfDIMouse on the
//     mouse; like SetProperty and SetEventNotification, refused with
//     DIERR_ACQUIRED while the device is acquired (the rules of a device's
//     state are platform/dinput_rule.h)
// [X] Acquire and Unacquire at the default cooperative level (background,
//     non-exclusive): acquiring never waits for the focus; the mouse buffers
//     only while acquired, and Unacquire drops what it holds
// [X] keyboard GetDeviceState: 256 bytes in DirectInput key codes, key
//     positions from SDL's scancode state (key_codes.h)
// [X] mouse SetProperty(DIPROP_BUFFERSIZE), cut to MouseBuffer::capacity;
//     GetDeviceData, which takes the items out, from SDL's motion, wheel and
//     button events (mouse_buffer.h); SetEventNotification checks its event,
//     which is never signalled: nothing waits on it
// [X] lost input when the focused window loses the keyboard focus (below)
// [X] CreateEventA: one unnamed event without security attributes (a second
//     is refused, with a line on stderr)
// [ ] SetCooperativeLevel, exclusive or foreground access, QueryInterface,
//     aggregation (an outer object is refused with DIERR_INVALIDPARAM)
// [ ] buffered keyboard data, the mouse's device state, GetDeviceData's
//     flags (DIGDD_PEEK): DIERR_INVALIDPARAM
// [ ] mouse motion away from the window: SDL reports the pointer over the
//     window only, and a pointer held at the screen's edge moves no further
//
// What a read sees is SDL's state as of the last PeekMessageA, which pumps
// SDL's events: the program's loop empties the queue before every frame.
//
// Focus and lost input. X11 sends keys to the window that has the keyboard
// focus, so while the program's window does not have it the keyboard cannot be
// followed, and the release of a key held when the focus left is never seen. So
// when the window loses the focus (to another window, or by being hidden or
// destroyed), both devices lose their acquisition: their next reads report
// DIERR_INPUTLOST, which tells the program that its input has a gap, and the
// mouse drops its buffered items. Acquire then succeeds at once with DI_OK, as
// for a background device on Windows. From then on the keyboard reads every key
// up until the window has the focus again, whatever SDL's own key state says:
// SDL releases its keys when the focus leaves, but with the focus on the root
// window (an X server without a window manager) keys still reach the window
// under the pointer and their releases may not. When the focus returns, SDL
// asks the server which keys are down, so a key held across the return reads
// down. The mouse, once re-acquired, buffers what SDL reports: X11 sends the
// pointer's events to the window under it, focused or not.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/key_codes.h"

using sdlbackend::state;

namespace sdlbackend {

namespace {

bool isLiveEvent(HANDLE event) {
  return event == &state.event && state.eventCreated;
}

bool hasKeyboardFocus() {
  // The focused window may have been destroyed or replaced since.
  return state.input.focusWindowId != 0 && windowOfSdlId(state.input.focusWindowId) != nullptr;
}

void bufferMouseEvent(const SDL_Event& event) {
  InputDevice& mouse = state.input.mouse;
  if (!dinputrule::exists(mouse.references) ||
      mouse.acquisition != dinputrule::Acquisition::Acquired ||
      state.input.mouseItems.size() == 0) {
    return;
  }
  DIDEVICEOBJECTDATA items[maxItemsPerEvent];
  // The items of one event happened together: they share a sequence number.
  const std::size_t count = mouseItemsOf(event, state.input.nextSequence, items);
  if (count == 0) {
    return;
  }
  ++state.input.nextSequence;
  for (std::size_t i = 0; i < count; ++i) {
    state.input.mouseItems.push(items[i]);
  }
}

class InputDeviceObject final : public IDirectInputDevice8A {
 public:
  InputDeviceObject(InputDevice& device, const DIDATAFORMAT& format, bool isMouse)
      : device_(device), format_(format), isMouse_(isMouse) {}

  ULONG AddRef() override { return dinputrule::addRef(device_.references); }

  // A device that ends leaves its first state behind, for the next one.
  ULONG Release() override {
    const ULONG left = dinputrule::releaseDevice(device_.references, state.input.references);
    if (left == 0) {
      device_ = InputDevice{};
      if (isMouse_) {
        state.input.mouseItems.resize(0);
      }
    }
    return left;
  }

  ULONG& references() { return device_.references; }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    // Only the device's standard format: the stand-in serves its layout.
    const HRESULT result = setupResult(format == &format_);
    if (result == DI_OK) {
      device_.format = format;
    }
    return result;
  }

  HRESULT SetEventNotification(HANDLE event) override {
    // A null event ends the notification.
    return setupResult(event == nullptr || isLiveEvent(event));
  }

  HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override {
    const HRESULT result =
        setupResult(isMouse_ && dinputrule::isBufferSizeRequest(property, header));
    if (result == DI_OK) {
      DIPROPDWORD record;
      std::memcpy(&record, header, sizeof record);
      state.input.mouseItems.resize(record.dwData);
    }
    return result;
  }

  HRESULT Acquire() override {
    return dinputrule::acquire(exists(), device_.format != nullptr, device_.acquisition);
  }

  HRESULT Unacquire() override {
    const HRESULT result = dinputrule::unacquire(exists(), device_.acquisition);
    if (result == DI_OK && isMouse_) {
      state.input.mouseItems.clear();
    }
    return result;
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (HRESULT unreadable = readability(); unreadable != DI_OK) {
      return unreadable;
    }
    if (isMouse_ || size != keyStateSize || data == nullptr) {
      return DIERR_INVALIDPARAM;
    }
    BYTE* keys = static_cast<BYTE*>(data);
    if (!hasKeyboardFocus()) {
      std::memset(keys, 0, keyStateSize);
      return DI_OK;
    }
    int sdlKeyCount = 0;
    const std::uint8_t* sdlKeys = SDL_GetKeyboardState(&sdlKeyCount);
    fillKeyState(sdlKeys, sdlKeyCount, keys);
    return DI_OK;
  }

  // A failed read leaves the count as it was.
  HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* items, DWORD* inOut,
                        DWORD flags) override {
    if (inOut == nullptr) {
      return exists() ? DIERR_INVALIDPARAM : DIERR_NOTINITIALIZED;
    }
    if (HRESULT unreadable = readability(); unreadable != DI_OK) {
      return unreadable;
    }
    if (!isMouse_ || itemSize != sizeof(DIDEVICEOBJECTDATA) || flags != 0) {
      return DIERR_INVALIDPARAM;
    }
    return state.input.mouseItems.read(items, inOut);
  }

 private:
  bool exists() const { return dinputrule::exists(device_.references); }

  HRESULT readability() const { return dinputrule::readResult(exists(), device_.acquisition); }

  HRESULT setupResult(bool requestTaken) const {
    return dinputrule::setupResult(exists(), requestTaken, device_.acquisition);
  }

  InputDevice& device_;
  const DIDATAFORMAT& format_;  // the one format the device takes
  const bool isMouse_;
};

InputDeviceObject keyboardObject(state.input.keyboard, c_dfDIKeyboard, false);
InputDeviceObject mouseObject(state.input.mouse, c_dfDIMouse, true);

// The device that `guid` names; null for one the stand-in does not offer.
InputDeviceObject* deviceNamed(REFGUID guid) {
  if (guid == GUID_SysKeyboard) {
    return &keyboardObject;
  }
  return guid == GUID_SysMouse ? &mouseObject : nullptr;
}

class DirectInputObject final : public IDirectInput8A {
 public:
  ULONG AddRef() override { return dinputrule::addRef(state.input.references); }

  ULONG Release() override { return dinputrule::releaseDirectInput(state.input.references); }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** out, LPUNKNOWN outer) override {
    if (out == nullptr) {
      return DIERR_INVALIDPARAM;
    }
    *out = nullptr;
    InputDeviceObject* device = deviceNamed(guid);
    const HRESULT result =
        dinputrule::createDevice(state.input.references, outer == nullptr,
                                 device != nullptr ? &device->references() : nullptr);
    if (result == DI_OK) {
      *out = device;
    }
    return result;
  }
};

DirectInputObject directInputObject;

}  // namespace

void feedInput(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
          windowOfSdlId(event.window.windowID) != nullptr) {
        state.input.focusWindowId = event.window.windowID;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                 event.window.windowID == state.input.focusWindowId) {
        // Also comes for a window being destroyed, which SDL no longer knows.
        state.input.focusWindowId = 0;
        dinputrule::loseAcquisition(state.input.keyboard.acquisition);
        dinputrule::loseAcquisition(state.input.mouse.acquisition);
        state.input.mouseItems.clear();
      }
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      bufferMouseEvent(event);
      break;
    default:
      // Keys need nothing here: SDL keeps its scancode state as it pumps.
      break;
  }
}

}  // namespace sdlbackend

HANDLE WINAPI CreateEventA(SECURITY_ATTRIBUTES* attributes, BOOL, BOOL, LPCSTR name) {
  if (attributes != nullptr || name != nullptr) {
    sdlbackend::reportFailureOrEnd(
        "cannot create an event: only unnamed, unsecured ones are offered");
    return nullptr;
  }
  if (state.eventCreated) {
    sdlbackend::reportFailureOrEnd("cannot create a second event: the program has one");
    return nullptr;
  }
  // The reset mode and the initial state do not matter: nothing waits on it.
  state.eventCreated = true;
  return &state.event;
}

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId,
                                  LPVOID* out, LPUNKNOWN outer) {
  if (out == nullptr) {
    return DIERR_INVALIDPARAM;
  }
  *out = nullptr;
  if (version != DIRECTINPUT_VERSION || instance != &state.process || outer != nullptr) {
    return DIERR_INVALIDPARAM;
  }
  if (!(interfaceId == IID_IDirectInput8A)) {
    return DIERR_NOINTERFACE;
  }
  dinputrule::createDirectInput(state.input.references);
  *out = static_cast<IDirectInput8A*>(&sdlbackend::directInputObject);
  return DI_OK;
}
