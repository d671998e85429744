#include "input/devices.h"

IDirectInput8A* directInput;
IDirectInputDevice8A* keyboardDevice;
IDirectInputDevice8A* mouseDevice;
HANDLE mouseNotifyEvent;

namespace {

// A failed step releases everything made so far.
bool giveUp() {
  releaseInput();
  return false;
}

DIPROPDWORD mouseBufferSizeProperty() {
  DIPROPDWORD property{};
  property.diph.dwSize = sizeof(DIPROPDWORD);
  property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  property.diph.dwObj = 0;
  property.diph.dwHow = DIPH_DEVICE;
  property.dwData = mouseBufferItems;
  return property;
}

HRESULT readMouseItem(DIDEVICEOBJECTDATA* item, DWORD* count) {
  return mouseDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), item, count, 0);
}

void releaseDevice(IDirectInputDevice8A*& device) {
  if (device != nullptr) {
    device->Unacquire();
    device->Release();
    device = nullptr;
  }
}

}  // namespace

bool initKeyboard() {
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                reinterpret_cast<LPVOID*>(&directInput), nullptr))) {
    return false;
  }
  if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, nullptr))) {
    return giveUp();
  }
  if (FAILED(keyboardDevice->SetDataFormat(&c_dfDIKeyboard))) {
    return giveUp();
  }
  // The keyboard is re-acquired when a read reports lost input.
  keyboardDevice->Acquire();
  return true;
}

bool initMouse() {
  if (FAILED(directInput->CreateDevice(GUID_SysMouse, &mouseDevice, nullptr))) {
    return giveUp();
  }
  if (FAILED(mouseDevice->SetDataFormat(&c_dfDIMouse))) {
    return giveUp();
  }
  mouseNotifyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (FAILED(mouseDevice->SetEventNotification(mouseNotifyEvent))) {
    return giveUp();
  }
  const DIPROPDWORD bufferSize = mouseBufferSizeProperty();
  if (FAILED(mouseDevice->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph))) {
    return giveUp();
  }
  if (FAILED(mouseDevice->Acquire())) {
    return giveUp();
  }
  return true;
}

// Every read asks for one item. The drain ends on a read that yields none, and
// also on any failed read, whatever the count says, so that a device that
// fails without touching the count cannot keep the frame here.
void pollMouse() {
  DIDEVICEOBJECTDATA item;
  for (;;) {
    DWORD count = 1;
    HRESULT result = readMouseItem(&item, &count);
    if (result == DIERR_INPUTLOST && mouseDevice->Acquire() == DI_OK) {
      result = readMouseItem(&item, &count);
    }
    if (count == 0 || FAILED(result)) {
      return;
    }
  }
}

void releaseInput() {
  if (directInput == nullptr) {
    return;
  }
  releaseDevice(keyboardDevice);
  releaseDevice(mouseDevice);
  directInput->Release();
  directInput = nullptr;
}
