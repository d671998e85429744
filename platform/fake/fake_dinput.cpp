// The DirectInput side of the recording backend: one DirectInput object and
// the two devices, with reference counts, acquisition and lost input (by the
// rules the SDL backend follows too, platform/dinput_rule.h), scripted key
// states and mouse items, and results injected into any call.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_record.h"

namespace fake {

ULONG releaseObject(Device which);

namespace {

DeviceState& stateOf(Device d) {
  return state().devices[static_cast<std::size_t>(d)];
}

Call& recordOn(Fn fn, Device d) {
  return record(fn).with(Arg::object, d);
}

// The injected result for this call, if any; uses one up.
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

HRESULT finish(Call& call, HRESULT result) {
  call.result = result;
  return result;
}

class FakeDevice final : public IDirectInputDevice8A {
 public:
  explicit FakeDevice(Device which) : which_(which) {}

  ULONG AddRef() override {
    Call& call = recordOn(Fn::AddRef, which_);
    call.result = ++stateOf(which_).references;
    return static_cast<ULONG>(call.result);
  }

  ULONG Release() override { return releaseObject(which_); }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    Call& call = recordOn(Fn::SetDataFormat, which_).with(Arg::format, format);
    HRESULT injected;
    if (takeInjected(Fn::SetDataFormat, which_, &injected)) {
      return finish(call, injected);
    }
    const HRESULT result = setupResult(true);
    if (result == DI_OK) {
      stateOf(which_).format = format;
    }
    return finish(call, result);
  }

  HRESULT SetEventNotification(HANDLE event) override {
    Call& call = recordOn(Fn::SetEventNotification, which_).with(Arg::event, event);
    HRESULT injected;
    if (takeInjected(Fn::SetEventNotification, which_, &injected)) {
      return finish(call, injected);
    }
    const HRESULT result = setupResult(true);
    if (result == DI_OK) {
      stateOf(which_).notifyEvent = event;
    }
    return finish(call, result);
  }

  HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override {
    // 1 for DIPROP_BUFFERSIZE, 0 for any other.
    Call& call = recordOn(Fn::SetProperty, which_)
                     .with(Arg::property, &property == &DIPROP_BUFFERSIZE ? 1 : 0);
    HRESULT injected;
    if (takeInjected(Fn::SetProperty, which_, &injected)) {
      return finish(call, injected);
    }
    const HRESULT result = setupResult(dinputrule::isBufferSizeRequest(property, header));
    if (result == DI_OK) {
      std::memcpy(&stateOf(which_).bufferSize, header, sizeof(DIPROPDWORD));
    }
    return finish(call, result);
  }

  HRESULT Acquire() override {
    Call& call = recordOn(Fn::Acquire, which_);
    HRESULT injected;
    if (takeInjected(Fn::Acquire, which_, &injected)) {
      return finish(call, injected);
    }
    DeviceState& s = stateOf(which_);
    return finish(call, dinputrule::acquire(s.exists, s.format != nullptr, s.acquisition));
  }

  HRESULT Unacquire() override {
    Call& call = recordOn(Fn::Unacquire, which_);
    HRESULT injected;
    if (takeInjected(Fn::Unacquire, which_, &injected)) {
      return finish(call, injected);
    }
    DeviceState& s = stateOf(which_);
    return finish(call, dinputrule::unacquire(s.exists, s.acquisition));
  }

  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    Call& call = recordOn(Fn::GetDeviceState, which_).with(Arg::size, size);
    HRESULT injected;
    if (takeInjected(Fn::GetDeviceState, which_, &injected)) {
      return finish(call, injected);
    }
    if (HRESULT unreadable = readability(); unreadable != DI_OK) {
      return finish(call, unreadable);
    }
    if (which_ != Device::Keyboard || size != sizeof state().keys) {
      return finish(call, DIERR_INVALIDPARAM);
    }
    std::memcpy(data, state().keys, sizeof state().keys);
    return finish(call, DI_OK);
  }

  // A failed read leaves the count as it was: the caller has to cope.
  HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* items, DWORD* inOut,
                        DWORD flags) override {
    Call& call = recordOn(Fn::GetDeviceData, which_)
                     .with(Arg::itemSize, itemSize)
                     .with(Arg::itemCount, *inOut)
                     .with(Arg::flags, flags);
    if (flags != 0) {
      unmodelled(Fn::GetDeviceData, "flags other than 0 (items are always taken out)");
    }
    HRESULT injected;
    if (takeInjected(Fn::GetDeviceData, which_, &injected)) {
      return finish(call, injected);
    }
    if (HRESULT unreadable = readability(); unreadable != DI_OK) {
      return finish(call, unreadable);
    }
    if (which_ != Device::Mouse || itemSize != sizeof(DIDEVICEOBJECTDATA)) {
      return finish(call, DIERR_INVALIDPARAM);
    }
    std::deque<DIDEVICEOBJECTDATA>& queued = state().mouseItems;
    DWORD handed = 0;
    while (handed < *inOut && !queued.empty()) {
      items[handed++] = queued.front();
      queued.pop_front();
    }
    *inOut = handed;
    return finish(call, DI_OK);
  }

 private:
  HRESULT readability() const {
    const DeviceState& s = stateOf(which_);
    return dinputrule::readResult(s.exists, s.acquisition);
  }

  HRESULT setupResult(bool requestTaken) const {
    const DeviceState& s = stateOf(which_);
    return dinputrule::setupResult(s.exists, requestTaken, s.acquisition);
  }

  Device which_;
};

class FakeDirectInput final : public IDirectInput8A {
 public:
  ULONG AddRef() override {
    Call& call = recordOn(Fn::AddRef, Device::DirectInput);
    call.result = ++stateOf(Device::DirectInput).references;
    return static_cast<ULONG>(call.result);
  }

  ULONG Release() override { return releaseObject(Device::DirectInput); }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** out, LPUNKNOWN outer) override;
};

FakeDevice keyboard(Device::Keyboard);
FakeDevice mouse(Device::Mouse);
FakeDirectInput directInputObject;

HRESULT FakeDirectInput::CreateDevice(REFGUID guid, IDirectInputDevice8A** out, LPUNKNOWN outer) {
  const bool isKeyboard = guid == GUID_SysKeyboard;
  const Device which = isKeyboard ? Device::Keyboard : Device::Mouse;
  Call& call = recordOn(Fn::CreateDevice, Device::DirectInput)
                   .with(Arg::device, which)
                   .with(Arg::outer, outer);
  if (outer != nullptr) {
    unmodelled(Fn::CreateDevice, "an outer object (aggregation)");
  }
  *out = nullptr;
  HRESULT injected;
  if (takeInjected(Fn::CreateDevice, which, &injected)) {
    return finish(call, injected);
  }
  if (!isKeyboard && !(guid == GUID_SysMouse)) {
    return finish(call, DIERR_DEVICENOTREG);
  }
  DeviceState& s = stateOf(which);
  if (s.exists) {
    ++s.references;  // there is one of each device: asked again, it is shared
  } else {
    s = DeviceState{};
    s.exists = true;
    s.references = 1;
    ++stateOf(Device::DirectInput).references;  // a device holds its creator
  }
  *out = isKeyboard ? static_cast<IDirectInputDevice8A*>(&keyboard) : &mouse;
  return finish(call, DI_OK);
}

}  // namespace

ULONG releaseObject(Device which) {
  Call& call = recordOn(Fn::Release, which);
  DeviceState& s = stateOf(which);
  if (!s.exists || s.references <= 0) {
    s.overReleased = true;
    call.result = 0;
    return 0;
  }
  if (--s.references == 0) {
    s.exists = false;
    s.acquisition = dinputrule::Acquisition::Unacquired;
    if (which != Device::DirectInput) {
      --stateOf(Device::DirectInput).references;
      if (stateOf(Device::DirectInput).references == 0) {
        stateOf(Device::DirectInput).exists = false;
      }
    }
  }
  call.result = s.references;
  return static_cast<ULONG>(s.references);
}

void injectResult(Fn fn, Device d, HRESULT result, int times) {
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

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId,
                                  LPVOID* out, LPUNKNOWN outer) {
  // The interface as 1 for IID_IDirectInput8A, 0 for any other.
  fake::Call& call = fake::record(fake::Fn::DirectInput8Create)
                         .with(fake::Arg::instance, instance)
                         .with(fake::Arg::version, version)
                         .with(fake::Arg::interfaceId, interfaceId == IID_IDirectInput8A ? 1 : 0)
                         .with(fake::Arg::outer, outer);
  if (outer != nullptr) {
    fake::unmodelled(fake::Fn::DirectInput8Create, "an outer object (aggregation)");
  }
  *out = nullptr;
  HRESULT injected;
  if (fake::takeInjected(fake::Fn::DirectInput8Create, fake::Device::DirectInput, &injected)) {
    return fake::finish(call, injected);
  }
  if (version != DIRECTINPUT_VERSION) {
    return fake::finish(call, DIERR_INVALIDPARAM);
  }
  if (!(interfaceId == IID_IDirectInput8A)) {
    return fake::finish(call, DIERR_NOINTERFACE);
  }
  fake::DeviceState& s = fake::stateOf(fake::Device::DirectInput);
  s = fake::DeviceState{};
  s.exists = true;
  s.references = 1;
  *out = static_cast<IDirectInput8A*>(&fake::directInputObject);
  return fake::finish(call, DI_OK);
}
