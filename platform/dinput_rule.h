// The rules of the DirectInput object and its devices, shared by the SDL
// backend and the recording backend of the unit tests, so that both answer a
// call with the same result code and keep their objects alive alike.
//
// Provides: the lifetime of the one DirectInput object and of its two
// devices, each a reference count that is 0 while the object does not exist
// (DirectInput8Create, CreateDevice, AddRef, Release; a device holds a
// reference on its creator); the acquisition of a device (not acquired,
// acquired, lost) and what each call makes of it: the result of a read, of a
// call that sets the device up, of Acquire and Unacquire, and the loss of
// input that the window system causes; and the one property record that the
// backends take.
// Leaves out: what a device reads (key states, mouse items), which formats,
// events, properties and devices a backend offers, and the checks of a
// call's own arguments: each backend decides whether it takes a request, and
// this rule decides what follows from that.
// The checks of a call come in one order: a released object answers
// DIERR_NOTINITIALIZED to everything; a request the object does not take is
// DIERR_INVALIDPARAM in any state; only then does the acquisition count.
#pragma once

#include "platform/dinput.h"

namespace dinputrule {

// Lifetimes. Each backend has one DirectInput object and one device of each
// kind, and keeps for each its reference count, which is 0 while it does
// not exist: that count is the object's whole lifetime.
//
// In Win32 a second DirectInput8Create makes a second object, and a second
// CreateDevice a second device. Here the one object is shared instead, and
// each call that makes one adds a reference to it: every holder keeps the
// object alive until its own last Release, as with an object of its own.
// Only the counts that AddRef and Release return tell the two apart, and
// COM gives those for tests only.
//
// COM leaves AddRef and Release on an object already released undefined.
// Here a released object stays released: both answer 0 and change nothing,
// so that a stale pointer neither brings an object back (a device revived so
// would hold no reference on its creator) nor takes away a reference that a
// live holder owns.

constexpr bool exists(ULONG references) {
  return references != 0;
}

// DirectInput8Create, once the backend has taken its arguments: the
// DirectInput object is made with one reference, or gains one while it
// exists. It cannot fail.
void createDirectInput(ULONG& directInput);

// CreateDevice, given whether the backend takes the request (its outer
// object) and the count of the device that the GUID names, null for a
// device the backend does not offer: DIERR_NOTINITIALIZED once the
// DirectInput object is released, DIERR_INVALIDPARAM for a request not
// taken, DIERR_DEVICENOTREG for a device not offered; otherwise DI_OK, and
// the device is made with one reference and takes one on the DirectInput
// object, or gains one while it exists (its hold on its creator is one,
// however many hold the device).
HRESULT createDevice(ULONG& directInput, bool requestTaken, ULONG* device);

// AddRef, of the DirectInput object or a device: one more reference, and
// the new count; 0 for an object already released, which stays released.
ULONG addRef(ULONG& references);

// Release of the DirectInput object: one reference less, and the new count,
// 0 once the object ends; 0 for an object already released, which stays
// released.
ULONG releaseDirectInput(ULONG& directInput);

// Release of a device: as for the DirectInput object, and a device that
// ends gives up its reference on the DirectInput object, which ends with it
// when that was the last.
ULONG releaseDevice(ULONG& device, ULONG& directInput);

// Whether a device may be read. Lost is an acquisition taken away from
// outside (the window lost the focus): reads report DIERR_INPUTLOST until
// the next Acquire.
enum class Acquisition { Unacquired, Acquired, Lost };

// A read (GetDeviceState, GetDeviceData) before its own arguments are looked
// at: DI_OK for an acquired device, DIERR_INPUTLOST for a lost one,
// DIERR_NOTACQUIRED for one not acquired, DIERR_NOTINITIALIZED once
// released (`exists` false).
HRESULT readResult(bool exists, Acquisition acquisition);

// A call that sets the device up (SetDataFormat, SetEventNotification,
// SetProperty), given whether the backend takes its request: DI_OK when the
// caller may apply it, DIERR_ACQUIRED while the device is acquired (a lost
// device is not).
HRESULT setupResult(bool exists, bool requestTaken, Acquisition acquisition);

// Acquire: DIERR_INVALIDPARAM before a data format is set, DI_NOEFFECT on an
// acquired device, otherwise DI_OK and the device is acquired: a lost device
// is taken back at once, as at DirectInput's default (background)
// cooperative level, where no other window keeps it away.
HRESULT acquire(bool exists, bool hasFormat, Acquisition& acquisition);

// Unacquire: DI_OK when the device was acquired, which it is no more;
// DI_NOEFFECT otherwise, and a lost device stays lost until Acquire.
HRESULT unacquire(bool exists, Acquisition& acquisition);

// The window system takes the input away: an acquired device is lost.
void loseAcquisition(Acquisition& acquisition);

// Whether SetProperty asks for the one property the backends take: the
// buffer size, DIPROP_BUFFERSIZE, in a DIPROPDWORD record for the whole
// device.
bool isBufferSizeRequest(REFGUID property, const DIPROPHEADER* header);

}  // namespace dinputrule
