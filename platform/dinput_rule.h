// The rules of a DirectInput device's state, shared by the SDL backend and
// the recording backend of the unit tests, so that both answer a call on a
// device with the same result code.
//
// Provides: the acquisition of a device (not acquired, acquired, lost) and
// what each call makes of it: the result of a read, of a call that sets the
// device up, of Acquire and Unacquire, and the loss of input that the window
// system causes; and the one property record that the backends take.
// Leaves out: what a device reads (key states, mouse items) and which
// formats, events and properties a backend offers: each backend decides
// whether it takes a request, and this rule decides what follows from that.
// The checks of a call come in one order: a released device answers
// DIERR_NOTINITIALIZED to everything; a request the device does not take is
// DIERR_INVALIDPARAM in any state; only then does the acquisition count.
#pragma once

#include "platform/dinput.h"

namespace dinputrule {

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
