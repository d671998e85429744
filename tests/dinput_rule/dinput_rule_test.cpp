// The rules of a DirectInput device's state: the result of every call in
// every state, lost input and its recovery, and the one property record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dinput_rule.h"

namespace {

using dinputrule::Acquisition;

const char* nameOf(Acquisition acquisition) {
  switch (acquisition) {
    case Acquisition::Unacquired:
      return "unacquired";
    case Acquisition::Acquired:
      return "acquired";
    case Acquisition::Lost:
      return "lost";
  }
  return "?";
}

// What each call answers in one state, and the state that Acquire and
// Unacquire leave.
struct StateCase {
  bool exists;
  bool hasFormat;
  Acquisition acquisition;
  HRESULT read;
  HRESULT setUp;  // a request the device takes
  HRESULT acquire;
  Acquisition afterAcquire;
  HRESULT unacquire;
  Acquisition afterUnacquire;
};

TEST(DinputRule, EveryCallInEveryState) {
  constexpr Acquisition unacquired = Acquisition::Unacquired;
  constexpr Acquisition acquired = Acquisition::Acquired;
  constexpr Acquisition lost = Acquisition::Lost;
  const StateCase cases[] = {
      // A released device answers DIERR_NOTINITIALIZED and keeps its state.
      {false, true, unacquired, DIERR_NOTINITIALIZED, DIERR_NOTINITIALIZED, DIERR_NOTINITIALIZED,
       unacquired, DIERR_NOTINITIALIZED, unacquired},
      {false, true, acquired, DIERR_NOTINITIALIZED, DIERR_NOTINITIALIZED, DIERR_NOTINITIALIZED,
       acquired, DIERR_NOTINITIALIZED, acquired},
      // Without a data format a device cannot be acquired.
      {true, false, unacquired, DIERR_NOTACQUIRED, DI_OK, DIERR_INVALIDPARAM, unacquired,
       DI_NOEFFECT, unacquired},
      {true, true, unacquired, DIERR_NOTACQUIRED, DI_OK, DI_OK, acquired, DI_NOEFFECT, unacquired},
      {true, true, acquired, DI_OK, DIERR_ACQUIRED, DI_NOEFFECT, acquired, DI_OK, unacquired},
      // A lost device is not acquired: it may be set up, and Unacquire leaves
      // it lost, so that its next read still tells of the gap.
      {true, true, lost, DIERR_INPUTLOST, DI_OK, DI_OK, acquired, DI_NOEFFECT, lost},
  };
  for (const StateCase& c : cases) {
    const std::string state = std::string(c.exists ? "" : "released, ") +
                              (c.hasFormat ? "" : "no format, ") + nameOf(c.acquisition);
    EXPECT_EQ(dinputrule::readResult(c.exists, c.acquisition), c.read) << state;
    EXPECT_EQ(dinputrule::setupResult(c.exists, true, c.acquisition), c.setUp) << state;
    Acquisition acquisition = c.acquisition;
    EXPECT_EQ(dinputrule::acquire(c.exists, c.hasFormat, acquisition), c.acquire) << state;
    EXPECT_EQ(acquisition, c.afterAcquire) << state << ", then Acquire";
    acquisition = c.acquisition;
    EXPECT_EQ(dinputrule::unacquire(c.exists, acquisition), c.unacquire) << state;
    EXPECT_EQ(acquisition, c.afterUnacquire) << state << ", then Unacquire";
  }
}

// A request the device does not take is refused before its state counts,
// and a released device is refused before its request does.
TEST(DinputRule, ARefusedRequestIsInvalidInEveryStateOfALiveDevice) {
  for (Acquisition acquisition :
       {Acquisition::Unacquired, Acquisition::Acquired, Acquisition::Lost}) {
    EXPECT_EQ(dinputrule::setupResult(true, false, acquisition), DIERR_INVALIDPARAM)
        << nameOf(acquisition);
    EXPECT_EQ(dinputrule::setupResult(false, false, acquisition), DIERR_NOTINITIALIZED)
        << nameOf(acquisition);
  }
}

TEST(DinputRule, OnlyAnAcquiredDeviceLosesItsInput) {
  Acquisition acquisition = Acquisition::Acquired;
  dinputrule::loseAcquisition(acquisition);
  EXPECT_EQ(acquisition, Acquisition::Lost);
  EXPECT_EQ(dinputrule::readResult(true, acquisition), DIERR_INPUTLOST);
  dinputrule::loseAcquisition(acquisition);
  EXPECT_EQ(acquisition, Acquisition::Lost) << "lost twice";

  // The program's recovery: one Acquire, then the read succeeds.
  EXPECT_EQ(dinputrule::acquire(true, true, acquisition), DI_OK);
  EXPECT_EQ(dinputrule::readResult(true, acquisition), DI_OK);

  // A device the program unacquired has no input to lose.
  acquisition = Acquisition::Unacquired;
  dinputrule::loseAcquisition(acquisition);
  EXPECT_EQ(acquisition, Acquisition::Unacquired);
}

// The buffer-size record of the mouse: a header of size 20 and header size
// 16, object 0, how-code DIPH_DEVICE (0), then the value 32.
struct BufferSizeRecord {
  DWORD size = 20;
  DWORD headerSize = 16;
  DWORD object = 0;
  DWORD how = 0;
  DWORD value = 32;
};

bool takes(const GUID& property, const BufferSizeRecord& fields) {
  DIPROPDWORD record;
  static_assert(sizeof record == sizeof fields);
  std::memcpy(&record, &fields, sizeof record);
  return dinputrule::isBufferSizeRequest(property, &record.diph);
}

TEST(DinputRule, OnlyTheDeviceWideBufferSizeIsTaken) {
  EXPECT_TRUE(takes(DIPROP_BUFFERSIZE, {}));
  EXPECT_TRUE(takes(DIPROP_BUFFERSIZE, {20, 16, 0, 0, 1}))
      << "any buffer size: the backend cuts it to what it holds";

  struct Case {
    const char* name;
    BufferSizeRecord record;
  };
  const Case refused[] = {
      {"a record of another size", {16, 16, 0, 0, 32}},
      {"a header of another size", {20, 20, 0, 0, 32}},
      {"one object's property", {20, 16, 4, 0, 32}},
      {"another how-code (DIPH_BYOFFSET)", {20, 16, 0, 1, 32}},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(takes(DIPROP_BUFFERSIZE, c.record)) << c.name;
  }
  EXPECT_FALSE(takes(GUID_SysMouse, {})) << "another property";
  EXPECT_FALSE(dinputrule::isBufferSizeRequest(DIPROP_BUFFERSIZE, nullptr)) << "no record";
}

}  // namespace
