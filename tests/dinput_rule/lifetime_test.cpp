// The lifetimes of the DirectInput object and its devices: what each call
// that counts references answers and leaves, from each count that matters.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "platform/dinput_rule.h"

namespace {

// Each value names one rule call together with the arguments that matter to it, so a table row can
// select a call without holding a function pointer. CreateDevice appears three times because its
// answer also depends on the outer object and on whether the device is offered.
enum class Call {
  DirectInput8Create,
  AddRefDirectInput,
  ReleaseDirectInput,
  CreateDevice,
  CreateDeviceWithOuterObject,
  CreateDeviceNotOffered,
  AddRefDevice,
  ReleaseDevice,
};

// The DirectInput object's count and that of the one device the call is on.
struct Counts {
  // Counts the program's own references plus one for each live device, however many references
  // that device has. Zero stands for an object not yet made as well as for a released one.
  ULONG directInput;
  ULONG device;

  // EXPECT_EQ compares both counts at once through this, so a call that wrongly touches the other
  // object's count fails its row too.
  friend bool operator==(const Counts& a, const Counts& b) {
    return a.directInput == b.directInput && a.device == b.device;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints the counts by name when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Counts& counts) {
  return out << "{directInput " << counts.directInput << ", device " << counts.device << "}";
}

// The call's answer: an HRESULT for the calls that make an object (DI_OK
// for DirectInput8Create, which the rule cannot refuse), a count for AddRef
// and Release.
std::int64_t answerOf(Call call, Counts& counts) {
  // There is no default label, so a compiler that checks enum switches can report a Call value
  // left without a case.
  switch (call) {
    case Call::DirectInput8Create:
      dinputrule::createDirectInput(counts.directInput);
      return DI_OK;
    case Call::AddRefDirectInput:
      return dinputrule::addRef(counts.directInput);
    case Call::ReleaseDirectInput:
      return dinputrule::releaseDirectInput(counts.directInput);
    case Call::CreateDevice:
      // The creator's count rises only with the device's first reference: {1, 0} becomes {2, 1},
      // but {2, 1} becomes {2, 2}.
      return dinputrule::createDevice(counts.directInput, true, &counts.device);
    case Call::CreateDeviceWithOuterObject:
      return dinputrule::createDevice(counts.directInput, false, &counts.device);
    case Call::CreateDeviceNotOffered:
      // A null count stands for a device that is not offered. The rule checks the creator first,
      // so a released creator answers DIERR_NOTINITIALIZED even here.
      return dinputrule::createDevice(counts.directInput, true, nullptr);
    case Call::AddRefDevice:
      return dinputrule::addRef(counts.device);
    case Call::ReleaseDevice:
      // Both counts go in because the device's last release also drops its hold on the creator:
      // {2, 1} becomes {1, 0}, while {2, 2} becomes {2, 1}.
      return dinputrule::releaseDevice(counts.device, counts.directInput);
  }
  // Reached only by a value outside the enumerators; no row expects -1, so such a call fails its
  // row.
  return -1;
}

struct LifetimeCase {
  const char* name;
  Call call;
  Counts before;
  // Zero is both DI_OK and a count of none left; the row's call decides which is meant.
  std::int64_t answer;
  Counts after;
};

TEST(DinputLifetime, EveryCallFromEveryCountThatMatters) {
  using C = Call;
  const LifetimeCase cases[] = {
      {"DirectInput8Create makes the object", C::DirectInput8Create, {0, 0}, DI_OK, {1, 0}},
      {"a second DirectInput8Create holds the same object once more",
       C::DirectInput8Create,
       {1, 0},
       DI_OK,
       {2, 0}},
      {"AddRef", C::AddRefDirectInput, {1, 0}, 2, {2, 0}},
      {"AddRef on a released object leaves it released", C::AddRefDirectInput, {0, 0}, 0, {0, 0}},
      {"Release of one of two references", C::ReleaseDirectInput, {2, 0}, 1, {1, 0}},
      {"the last Release ends the object", C::ReleaseDirectInput, {1, 0}, 0, {0, 0}},
      {"Release of a released object leaves it released", C::ReleaseDirectInput, {0, 0}, 0, {0, 0}},
      {"a device keeps its creator after the creator's own Release",
       C::ReleaseDirectInput,
       {2, 1},
       1,
       {1, 1}},

      {"CreateDevice makes the device, which holds its creator",
       C::CreateDevice,
       {1, 0},
       DI_OK,
       {2, 1}},
      {"a device asked for again is shared; its hold on its creator stays one",
       C::CreateDevice,
       {2, 1},
       DI_OK,
       {2, 2}},
      {"CreateDevice once the DirectInput object is released",
       C::CreateDevice,
       {0, 0},
       DIERR_NOTINITIALIZED,
       {0, 0}},
      {"an outer object", C::CreateDeviceWithOuterObject, {1, 0}, DIERR_INVALIDPARAM, {1, 0}},
      {"an outer object, once the DirectInput object is released",
       C::CreateDeviceWithOuterObject,
       {0, 0},
       DIERR_NOTINITIALIZED,
       {0, 0}},
      {"a device not offered", C::CreateDeviceNotOffered, {1, 0}, DIERR_DEVICENOTREG, {1, 0}},
      {"a device not offered, once the DirectInput object is released",
       C::CreateDeviceNotOffered,
       {0, 0},
       DIERR_NOTINITIALIZED,
       {0, 0}},

      {"AddRef on a device", C::AddRefDevice, {2, 1}, 2, {2, 2}},
      {"AddRef on a released device leaves it released", C::AddRefDevice, {1, 0}, 0, {1, 0}},
      {"Release of one of a device's two references", C::ReleaseDevice, {2, 2}, 1, {2, 1}},
      {"a device's last Release ends it and gives up its creator",
       C::ReleaseDevice,
       {2, 1},
       0,
       {1, 0}},
      {"the creator, released before, ends with its last device",
       C::ReleaseDevice,
       {1, 1},
       0,
       {0, 0}},
      {"Release of a released device takes nothing from its creator",
       C::ReleaseDevice,
       {1, 0},
       0,
       {1, 0}},
  };
  for (const LifetimeCase& c : cases) {
    // The rule changes the counts in place, so each row works on a copy and starts from its own
    // state, independent of row order.
    Counts counts = c.before;
    EXPECT_EQ(answerOf(c.call, counts), c.answer) << c.name;
    EXPECT_EQ(counts, c.after) << c.name;
  }
}

// Two devices hold their creator once each, and the program may release
// the creator first: it ends with the last of them, and not before.
TEST(DinputLifetime, TheDirectInputObjectEndsWithTheLastOfItsHolders) {
  // The table follows one device, so this test keeps a separate count for each of two devices
  // sharing one creator.
  ULONG directInput = 0;
  ULONG keyboard = 0;
  ULONG mouse = 0;
  dinputrule::createDirectInput(directInput);
  ASSERT_EQ(dinputrule::createDevice(directInput, true, &keyboard), DI_OK);
  ASSERT_EQ(dinputrule::createDevice(directInput, true, &mouse), DI_OK);
  // One reference from createDirectInput and one from each device.
  EXPECT_EQ(directInput, 3u);

  EXPECT_EQ(dinputrule::releaseDirectInput(directInput), 2u);
  EXPECT_EQ(dinputrule::releaseDevice(keyboard, directInput), 0u);
  EXPECT_TRUE(dinputrule::exists(directInput)) << "the mouse still holds it";
  // The keyboard's count had fallen to 0, so this is a first reference again and lifts the creator
  // from 1 to 2; the release below brings it back to 1.
  EXPECT_EQ(dinputrule::createDevice(directInput, true, &keyboard), DI_OK)
      << "a live creator makes devices again";
  EXPECT_EQ(dinputrule::releaseDevice(keyboard, directInput), 0u);
  // The mouse is the last holder, so its release takes the creator from 1 to 0.
  EXPECT_EQ(dinputrule::releaseDevice(mouse, directInput), 0u);
  EXPECT_FALSE(dinputrule::exists(directInput));
  EXPECT_EQ(dinputrule::createDevice(directInput, true, &keyboard), DIERR_NOTINITIALIZED);
}

}  // namespace
