// The rules of the DirectInput object and its devices.
#include "platform/dinput_rule.h"

namespace dinputrule {

void createDirectInput(ULONG& directInput) {
  ++directInput;
}

HRESULT createDevice(ULONG& directInput, bool requestTaken, ULONG* device) {
  if (!exists(directInput)) {
    return DIERR_NOTINITIALIZED;
  }
  if (!requestTaken) {
    return DIERR_INVALIDPARAM;
  }
  if (device == nullptr) {
    return DIERR_DEVICENOTREG;
  }
  // Tested before the increment, while a count of 0 still marks a device being made. From counts 1
  // and 0 the first call gives 2 and 1, a second call 2 and 2.
  if (!exists(*device)) {
    ++directInput;  // the new device's hold on its creator
  }
  ++*device;
  return DI_OK;
}

ULONG addRef(ULONG& references) {
  return exists(references) ? ++references : 0;
}

ULONG releaseDirectInput(ULONG& directInput) {
  // The count is unsigned, so a decrement at 0 would wrap to 4294967295 and the object would seem
  // to exist again.
  return exists(directInput) ? --directInput : 0;
}

ULONG releaseDevice(ULONG& device, ULONG& directInput) {
  if (!exists(device)) {
    return 0;
  }
  // Pairs with the single hold taken in createDevice, so earlier releases leave the creator's
  // count alone.
  if (--device == 0) {
    releaseDirectInput(directInput);
  }
  return device;
}

// The parameter hides the function exists() inside this body.
HRESULT readResult(bool exists, Acquisition acquisition) {
  if (!exists) {
    return DIERR_NOTINITIALIZED;
  }
  switch (acquisition) {
    case Acquisition::Acquired:
      return DI_OK;
    case Acquisition::Lost:
      return DIERR_INPUTLOST;
    case Acquisition::Unacquired:
      break;
  }
  return DIERR_NOTACQUIRED;
}

HRESULT setupResult(bool exists, bool requestTaken, Acquisition acquisition) {
  if (!exists) {
    return DIERR_NOTINITIALIZED;
  }
  if (!requestTaken) {
    return DIERR_INVALIDPARAM;
  }
  return acquisition == Acquisition::Acquired ? DIERR_ACQUIRED : DI_OK;
}

HRESULT acquire(bool exists, bool hasFormat, Acquisition& acquisition) {
  if (!exists) {
    return DIERR_NOTINITIALIZED;
  }
  if (!hasFormat) {
    return DIERR_INVALIDPARAM;
  }
  // DI_NOEFFECT is 1: FAILED() is false for it, yet a comparison with DI_OK fails too.
  if (acquisition == Acquisition::Acquired) {
    return DI_NOEFFECT;
  }
  acquisition = Acquisition::Acquired;
  return DI_OK;
}

HRESULT unacquire(bool exists, Acquisition& acquisition) {
  if (!exists) {
    return DIERR_NOTINITIALIZED;
  }
  // Keeping Lost matters to readers: readKeyboard reacquires on DIERR_INPUTLOST but not on
  // DIERR_NOTACQUIRED.
  if (acquisition != Acquisition::Acquired) {
    return DI_NOEFFECT;
  }
  acquisition = Acquisition::Unacquired;
  return DI_OK;
}

void loseAcquisition(Acquisition& acquisition) {
  if (acquisition == Acquisition::Acquired) {
    acquisition = Acquisition::Lost;
  }
}

bool isBufferSizeRequest(REFGUID property, const DIPROPHEADER* header) {
  // The null test must precede the field reads. The fake SetProperty copies 20 bytes from the
  // header once dwSize has matched here.
  return &property == &DIPROP_BUFFERSIZE && header != nullptr &&
         header->dwSize == sizeof(DIPROPDWORD) && header->dwHeaderSize == sizeof(DIPROPHEADER) &&
         header->dwObj == 0 && header->dwHow == DIPH_DEVICE;
}

}  // namespace dinputrule
