// The DirectInput side of the recording backend: one DirectInput object and
// the two devices, with their lifetimes, acquisition and lost input by the
// rules that the SDL backend follows too (platform/dinput_rule.h), scripted
// key states and mouse items, and results injected into any call.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_record.h"

namespace fake {

namespace {

DeviceState& stateOf(Device d) {
  return state().devices[static_cast<std::size_t>(d)];
}

ULONG& directInputReferences() {
  return stateOf(Device::DirectInput).references;
}

// The injected result for a call of `fn` on `d`, if any; uses one up.
bool takeInjected(Fn fn, Device d, HRESULT* result) {
  std::vector<InjectedResult>& all = state().injected;
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->fn == fn && it->device == d && it->times != 0) {
      *result = it->result;
      if (it->times > 0) {
        --it->times;
      }
      return true;
    }
  }
  return false;
}

// A DirectInput call being recorded: `with` stores its arguments, and
// `answer` ends it with its result, recorded too: the one a test injected
// for the call on `injectedOn`, or else what `act` returns.
class Recorded {
 public:
  Recorded(Call& call, Device injectedOn) : call_(call), injectedOn_(injectedOn) {}

  template <typename T>
  Recorded& with(Arg name, T value) {
    call_.with(name, value);
    return *this;
  }

  template <typename Act>
  HRESULT answer(Act act) {
    HRESULT result;
    if (!takeInjected(call_.fn, injectedOn_, &result)) {
      result = act();
    }
    call_.result = result;
    return result;
  }

 private:
  Call& call_;
  Device injectedOn_;
};

// A call of `fn` on the object `d`, recorded as its `object`.
Recorded recordOn(Fn fn, Device d) {
  return Recorded(record(fn).with(Arg::object, d), d);
}

// AddRef and Release answer a count, which no test injects.
ULONG recordCount(Fn fn, Device d, ULONG count) {
  record(fn).with(Arg::object, d).result = count;
  return count;
}

// A device or DirectInput object made anew: its first state, with the count
// it is made with and the mark of a stale pointer used before.
void startAfresh(DeviceState& s) {
  DeviceState fresh;
  fresh.references = s.references;
  fresh.staleReference = s.staleReference;
  s = fresh;
}

// Notes a stale pointer in use: the program's tests look for it.
void noteIfGone(Device d) {
  DeviceState& s = stateOf(d);
  if (!s.exists()) {
    s.staleReference = true;
  }
}

ULONG addRefObject(Device d) {
  noteIfGone(d);
  return recordCount(Fn::AddRef, d, dinputrule::addRef(stateOf(d).references));
}

ULONG releaseDirectInput() {
  noteIfGone(Device::DirectInput);
  return recordCount(Fn::Release, Device::DirectInput,
                     dinputrule::releaseDirectInput(directInputReferences()));
}

ULONG releaseDevice(Device d) {
  noteIfGone(d);
  DeviceState& s = stateOf(d);
  const ULONG left = dinputrule::releaseDevice(s.references, directInputReferences());
  if (!s.exists()) {
    s.acquisition = dinputrule::Acquisition::Unacquired;
  }
  return recordCount(Fn::Release, d, left);
}

class FakeDevice final : public IDirectInputDevice8A {
 public:
  explicit FakeDevice(Device which) : which_(which) {}

  ULONG AddRef() override { return addRefObject(which_); }

  ULONG Release() override { return releaseDevice(which_); }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    Recorded call = recordOn(Fn::SetDataFormat, which_).with(Arg::format, format);
    return call.answer([&] {
      const HRESULT result = setupResult(true);
      if (result == DI_OK) {
        stateOf(which_).format = format;
      }
      return result;
    });
  }

  HRESULT SetEventNotification(HANDLE event) override {
    Recorded call = recordOn(Fn::SetEventNotification, which_).with(Arg::event, event);
    return call.answer([&] {
      const HRESULT result = setupResult(true);
      if (result == DI_OK) {
        stateOf(which_).notifyEvent = event;
      }
      return result;
    });
  }

  HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override {
    // 1 for DIPROP_BUFFERSIZE, 0 for any other.
    Recorded call = recordOn(Fn::SetProperty, which_)
                        .with(Arg::property, &property == &DIPROP_BUFFERSIZE ? 1 : 0);
    return call.answer([&] {
      const HRESULT result = setupResult(dinputrule::isBufferSizeRequest(property, header));
      if (result == DI_OK) {
        std::memcpy(&stateOf(which_).bufferSize, header, sizeof(DIPROPDWORD));
      }
      return result;
    });
  }

  HRESULT Acquire() override {
    return recordOn(Fn::Acquire, which_).answer([&] {
      DeviceState& s = stateOf(which_);
      return dinputrule::acquire(s.exists(), s.format != nullptr, s.acquisition);
    });
  }

  HRESULT Unacquire() override {
    return recordOn(Fn::Unacquire, which_).answer([&] {
      DeviceState& s = stateOf(which_);
      return dinputrule::unacquire(s.exists(), s.acquisition);
    });
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    Recorded call = recordOn(Fn::GetDeviceState, which_).with(Arg::size, size);
    return call.answer([&] {
      if (HRESULT unreadable = readability(); unreadable != DI_OK) {
        return unreadable;
      }
      if (which_ != Device::Keyboard || size != sizeof state().keys) {
        return DIERR_INVALIDPARAM;
      }
      std::memcpy(data, state().keys, sizeof state().keys);
      return DI_OK;
    });
  }

  // A failed read leaves the count as it was: the caller has to cope.
  HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* items, DWORD* inOut,
                        DWORD flags) override {
    Recorded call = recordOn(Fn::GetDeviceData, which_)
                        .with(Arg::itemSize, itemSize)
                        .with(Arg::itemCount, *inOut)
                        .with(Arg::flags, flags);
    if (flags != 0) {
      unmodelled(Fn::GetDeviceData, "flags other than 0 (items are always taken out)");
    }
    return call.answer([&] {
      if (HRESULT unreadable = readability(); unreadable != DI_OK) {
        return unreadable;
      }
      if (which_ != Device::Mouse || itemSize != sizeof(DIDEVICEOBJECTDATA)) {
        return DIERR_INVALIDPARAM;
      }
      std::deque<DIDEVICEOBJECTDATA>& queued = state().mouseItems;
      DWORD handed = 0;
      while (handed < *inOut && !queued.empty()) {
        items[handed++] = queued.front();
        queued.pop_front();
      }
      *inOut = handed;
      return DI_OK;
    });
  }

 private:
  HRESULT readability() const {
    const DeviceState& s = stateOf(which_);
    return dinputrule::readResult(s.exists(), s.acquisition);
  }

  HRESULT setupResult(bool requestTaken) const {
    const DeviceState& s = stateOf(which_);
    return dinputrule::setupResult(s.exists(), requestTaken, s.acquisition);
  }

  Device which_;
};

class FakeDirectInput final : public IDirectInput8A {
 public:
  ULONG AddRef() override { return addRefObject(Device::DirectInput); }

  ULONG Release() override { return releaseDirectInput(); }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** out, LPUNKNOWN outer) override;
};

FakeDevice keyboard(Device::Keyboard);
FakeDevice mouse(Device::Mouse);
FakeDirectInput directInputObject;

// A device asked for again while it exists is the same device, shared; a
// device made anew starts from its first state.
HRESULT FakeDirectInput::CreateDevice(REFGUID guid, IDirectInputDevice8A** out, LPUNKNOWN outer) {
  const bool isKeyboard = guid == GUID_SysKeyboard;
  const bool offered = isKeyboard || guid == GUID_SysMouse;
  // A call for another device is recorded, and injected into, as the mouse's.
  const Device which = isKeyboard ? Device::Keyboard : Device::Mouse;
  Recorded call = Recorded(record(Fn::CreateDevice).with(Arg::object, Device::DirectInput), which)
                      .with(Arg::device, which)
                      .with(Arg::outer, outer);
  if (outer != nullptr) {
    unmodelled(Fn::CreateDevice, "an outer object (aggregation)");
  }
  *out = nullptr;
  return call.answer([&] {
    DeviceState& s = stateOf(which);
    const bool made = offered && !s.exists();
    const HRESULT result =
        dinputrule::createDevice(directInputReferences(), true, offered ? &s.references : nullptr);
    if (result != DI_OK) {
      return result;
    }
    if (made) {
      startAfresh(s);
    }
    *out = isKeyboard ? static_cast<IDirectInputDevice8A*>(&keyboard) : &mouse;
    return result;
  });
}

}  // namespace

bool takesInjectedResult(Fn fn) {
  switch (fn) {
    case Fn::DirectInput8Create:
    case Fn::CreateDevice:
    case Fn::SetDataFormat:
    case Fn::SetEventNotification:
    case Fn::SetProperty:
    case Fn::Acquire:
    case Fn::Unacquire:
    case Fn::GetDeviceState:
    case Fn::GetDeviceData:
      return true;
    default:
      return false;
  }
}

void injectResult(Fn fn, Device d, HRESULT result, int times) {
  if (!takesInjectedResult(fn)) {
    unmodelled(fn, "an injected result (only the DirectInput calls that return one take it)");
  }
  state().injected.push_back({fn, d, result, times});
}

void loseInput(Device d) {
  dinputrule::loseAcquisition(stateOf(d).acquisition);
}

void pressKey(BYTE key, bool down) {
  state().keys[key] = down ? 0x80 : 0x00;
}

void queueMouseItem(DWORD offset, DWORD data) {
  state().mouseItems.push_back({offset, data, 0, 0, 0});
}

DeviceState& device(Device d) {
  return stateOf(d);
}

}  // namespace fake

HANDLE WINAPI CreateEventA(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState,
                           LPCSTR name) {
  // The name is kept as a pointer: only its absence is modelled.
  fake::Call& call = fake::record(fake::Fn::CreateEventA)
                         .with(fake::Arg::attributes, attributes)
                         .with(fake::Arg::manualReset, manualReset)
                         .with(fake::Arg::initialState, initialState)
                         .with(fake::Arg::name, fake::asInteger(name));
  if (attributes != nullptr || name != nullptr) {
    fake::unmodelled(fake::Fn::CreateEventA, "security attributes or a name");
  }
  if (fake::fails(fake::Fn::CreateEventA)) {
    return nullptr;
  }
  call.result = fake::asInteger(fake::eventHandle());
  return fake::eventHandle();
}

// A second call while the object exists hands the same object out again,
// with one more reference (platform/dinput_rule.h says why).
HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId,
                                  LPVOID* out, LPUNKNOWN outer) {
  // The interface as 1 for IID_IDirectInput8A, 0 for any other.
  fake::Recorded call =
      fake::Recorded(fake::record(fake::Fn::DirectInput8Create), fake::Device::DirectInput)
          .with(fake::Arg::instance, instance)
          .with(fake::Arg::version, version)
          .with(fake::Arg::interfaceId, interfaceId == IID_IDirectInput8A ? 1 : 0)
          .with(fake::Arg::outer, outer);
  if (outer != nullptr) {
    fake::unmodelled(fake::Fn::DirectInput8Create, "an outer object (aggregation)");
  }
  *out = nullptr;
  return call.answer([&] {
    if (version != DIRECTINPUT_VERSION) {
      return DIERR_INVALIDPARAM;
    }
    if (!(interfaceId == IID_IDirectInput8A)) {
      return DIERR_NOINTERFACE;
    }
    fake::DeviceState& s = fake::stateOf(fake::Device::DirectInput);
    if (!s.exists()) {
      fake::startAfresh(s);
    }
    dinputrule::createDirectInput(s.references);
    *out = static_cast<IDirectInput8A*>(&fake::directInputObject);
    return DI_OK;
  });
}
