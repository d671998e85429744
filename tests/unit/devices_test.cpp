// The input devices: opening them, every way that can fail, the mouse's
// drain, releasing, the lifetimes of the DirectInput objects, and the
// start-up without a keyboard or a mouse.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/main_window.h"
#include "input/devices.h"
#include "platform/fake/fake_platform.h"
#include "tests/dinput_rule/backend_lifetimes.h"
#include "tests/unit/test_support.h"

namespace {

using dinputrule::Acquisition;
using fake::Arg;
using fake::Device;
using fake::Fn;

// Each test starts from an empty call log and the program's start state, and TearDown releases
// whatever devices the test left open, so no pointer or recorded object carries over to the next
// test. The fixtures below build on this one.
class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
  }
  void TearDown() override { releaseInput(); }

  // Looks at both sides of a release: the program's three pointers must be null, and the fake must
  // hold no live object and no mark of a stale reference. Null pointers alone would not show an
  // object that was dropped without its Release.
  static void expectAllReleased() {
    EXPECT_EQ(directInput, nullptr);
    EXPECT_EQ(keyboardDevice, nullptr);
    EXPECT_EQ(mouseDevice, nullptr);
    for (const Device d : {Device::DirectInput, Device::Keyboard, Device::Mouse}) {
      EXPECT_FALSE(fake::device(d).exists()) << "device " << static_cast<int>(d);
      EXPECT_FALSE(fake::device(d).staleReference) << "device " << static_cast<int>(d);
    }
  }

  // The fake records call arguments as integers, so a device has to be cast before it can be
  // compared with one.
  static std::int64_t on(Device d) { return static_cast<std::int64_t>(d); }
};

// Both opens run into one call log. DirectInput8Create appears once because initMouse creates its
// device from the object that initKeyboard made, which is why the keyboard has to come first.
TEST_F(DevicesTest, OpeningBothRunsTheirStepsInOrder) {
  ASSERT_TRUE(initKeyboard());
  ASSERT_TRUE(initMouse());
  // The whole log is compared, so an extra call fails as well as a missing one. The order matters
  // to DirectInput: the data format, the notification event and the buffer size have to be set
  // before Acquire, since an acquired device refuses them.
  const std::vector<Fn> expected = {Fn::GetModuleHandleA,
                                    Fn::DirectInput8Create,
                                    Fn::CreateDevice,
                                    Fn::SetDataFormat,
                                    Fn::Acquire,
                                    Fn::CreateDevice,
                                    Fn::SetDataFormat,
                                    Fn::CreateEventA,
                                    Fn::SetEventNotification,
                                    Fn::SetProperty,
                                    Fn::Acquire};
  EXPECT_EQ(fake::sequence(), expected);
  const fake::Call create = fake::callsOf(Fn::DirectInput8Create).at(0);
  EXPECT_EQ(create.arg(Arg::instance), fake::asInteger(fake::instanceHandle()));
  EXPECT_EQ(create.arg(Arg::version), 0x0800);
  EXPECT_EQ(create.arg(Arg::interfaceId), 1) << "asks for IID_IDirectInput8A";
  EXPECT_EQ(create.arg(Arg::outer), 0) << "no outer object";
  const std::vector<fake::Call> devices = fake::callsOf(Fn::CreateDevice);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].arg(Arg::device), on(Device::Keyboard));
  EXPECT_EQ(devices[1].arg(Arg::device), on(Device::Mouse));
  for (const fake::Call& device : devices) {
    EXPECT_EQ(device.arg(Arg::outer), 0) << "no outer object";
  }
  const std::vector<fake::Call> formats = fake::callsOf(Fn::SetDataFormat);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0].arg(Arg::object), on(Device::Keyboard));
  EXPECT_EQ(formats[0].arg(Arg::format), fake::asInteger(&c_dfDIKeyboard));
  EXPECT_EQ(formats[1].arg(Arg::object), on(Device::Mouse));
  EXPECT_EQ(formats[1].arg(Arg::format), fake::asInteger(&c_dfDIMouse));
  const fake::Call event = fake::callsOf(Fn::CreateEventA).at(0);
  EXPECT_EQ(event.arg(Arg::attributes), 0);
  EXPECT_EQ(event.arg(Arg::manualReset), FALSE) << "auto-reset";
  EXPECT_EQ(event.arg(Arg::initialState), FALSE) << "not signalled";
  EXPECT_EQ(event.arg(Arg::name), 0) << "unnamed";
  EXPECT_EQ(mouseNotifyEvent, fake::eventHandle());
  EXPECT_EQ(fake::device(Device::Mouse).notifyEvent, fake::eventHandle());
  EXPECT_EQ(fake::callsOf(Fn::SetProperty).at(0).arg(Arg::property), 1)
      << "the buffer-size property";
  // The sizes are written out as numbers: a DIPROPDWORD is a 16-byte header and a 4-byte value, 20
  // in all. DIPH_DEVICE addresses the whole device and requires dwObj to be 0. The value 32 is the
  // number of items the mouse can buffer between two drains.
  const DIPROPDWORD& size = fake::device(Device::Mouse).bufferSize;
  EXPECT_EQ(size.diph.dwSize, 20u);
  EXPECT_EQ(size.diph.dwHeaderSize, 16u);
  EXPECT_EQ(size.diph.dwObj, 0u);
  EXPECT_EQ(size.diph.dwHow, DIPH_DEVICE);
  EXPECT_EQ(size.dwData, 32u);
  EXPECT_EQ(fake::device(Device::Keyboard).acquisition, Acquisition::Acquired);
  EXPECT_EQ(fake::device(Device::Mouse).acquisition, Acquisition::Acquired);
}

// Each step that can fail: false, everything made so far released, and all
// three pointers null.
struct OpenFailure {
  const char* name;
  Fn fn;
  // Needed beside `fn`, since CreateDevice, SetDataFormat and Acquire are called for the keyboard
  // and the mouse alike.
  Device device;
};

class OpenFailureTest : public DevicesTest, public ::testing::WithParamInterface<OpenFailure> {};

// The failure is injected before anything is opened, so the steps ahead of it succeed for real and
// leave something to clean up. A mouse failure must take the open keyboard and the DirectInput
// object down with it, although initKeyboard had already returned true.
TEST_P(OpenFailureTest, ReleasesEverythingAndLeavesThePointersNull) {
  const OpenFailure& f = GetParam();
  fake::injectResult(f.fn, f.device, DIERR_GENERIC);
  // Chooses which open is expected to fail. DirectInput8Create has to be named separately because
  // its row carries Device::DirectInput, yet it runs inside initKeyboard. The first three rows of
  // the table go this way, the five mouse rows the other.
  const bool keyboardStep = f.device == Device::Keyboard || f.fn == Fn::DirectInput8Create;
  if (keyboardStep) {
    EXPECT_FALSE(initKeyboard());
  } else {
    ASSERT_TRUE(initKeyboard());
    EXPECT_FALSE(initMouse());
  }
  expectAllReleased();
  if (f.fn == Fn::DirectInput8Create) {
    EXPECT_EQ(fake::count(Fn::Release), 0u) << "nothing existed to release";
  }
}

// The keyboard's Acquire and CreateEventA have no row here, because the open succeeds without
// them; the next two tests cover those cases.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    ::testing::Values(OpenFailure{"directInput", Fn::DirectInput8Create, Device::DirectInput},
                      OpenFailure{"keyboardDevice", Fn::CreateDevice, Device::Keyboard},
                      OpenFailure{"keyboardFormat", Fn::SetDataFormat, Device::Keyboard},
                      OpenFailure{"mouseDevice", Fn::CreateDevice, Device::Mouse},
                      OpenFailure{"mouseFormat", Fn::SetDataFormat, Device::Mouse},
                      OpenFailure{"mouseNotification", Fn::SetEventNotification, Device::Mouse},
                      OpenFailure{"mouseBufferSize", Fn::SetProperty, Device::Mouse},
                      OpenFailure{"mouseAcquisition", Fn::Acquire, Device::Mouse}),
    CaseName());

// The event's handle is not tested: without one the mouse is told to notify
// nothing (a null event, which DirectInput takes as no notification) and
// opens all the same.
TEST_F(DevicesTest, AMouseWithoutANotificationEventStillOpens) {
  fake::setFailing(Fn::CreateEventA);
  ASSERT_TRUE(initKeyboard());
  EXPECT_TRUE(initMouse());
  EXPECT_EQ(mouseNotifyEvent, nullptr);
  const std::vector<fake::Call> notifications = fake::callsOf(Fn::SetEventNotification);
  // Stops the test here if the call is absent, as the next line indexes the vector.
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].arg(Arg::event), 0);
  EXPECT_NE(mouseDevice, nullptr);
  EXPECT_EQ(fake::device(Device::Mouse).acquisition, Acquisition::Acquired);
}

// The refusal is tolerated for the keyboard only: the device is kept, unacquired, and the open
// reports success. The same refusal for the mouse fails its open, as the mouseAcquisition row
// above expects.
TEST_F(DevicesTest, AKeyboardThatCannotBeAcquiredStillOpens) {
  fake::injectResult(Fn::Acquire, Device::Keyboard, DIERR_OTHERAPPHASPRIO, 1);
  EXPECT_TRUE(initKeyboard());
  EXPECT_NE(keyboardDevice, nullptr);
  EXPECT_EQ(fake::device(Device::Keyboard).acquisition, Acquisition::Unacquired);
}

TEST_F(DevicesTest, ReleasingTwiceOrAfterAFailedOpenDoesNothingMore) {
  releaseInput();  // nothing opened yet
  EXPECT_EQ(fake::calls().size(), 0u);
  ASSERT_TRUE(initKeyboard());
  ASSERT_TRUE(initMouse());
  releaseInput();
  expectAllReleased();
  // Taken after the first release, so that any call made by the second one, such as another
  // Release on a dead object, changes the count.
  const std::size_t calls = fake::calls().size();
  releaseInput();
  EXPECT_EQ(fake::calls().size(), calls);
  expectAllReleased();
}

// The recording backend keeps the same lifetimes as the SDL backend, and
// marks the stale pointers that the program's tests look for.
TEST_F(DevicesTest, TheObjectsLiveByTheSharedRule) {
  dinputtest::expectTheSharedLifetimes();
  // expectAllReleased does not fit here, since it demands that no stale mark is set, while this
  // sequence is meant to leave two.
  EXPECT_TRUE(fake::device(Device::DirectInput).staleReference);
  EXPECT_TRUE(fake::device(Device::Keyboard).staleReference);
  EXPECT_FALSE(fake::device(Device::Mouse).staleReference);
  EXPECT_FALSE(fake::device(Device::DirectInput).exists());
}

class MouseDrainTest : public DevicesTest {
 protected:
  // The base SetUp has to run first, since the devices must be opened on a fresh fake. Clearing
  // the log afterwards leaves only the drain's own calls for the tests to compare. A failed ASSERT
  // here keeps the test body from running without a mouse.
  void SetUp() override {
    DevicesTest::SetUp();
    ASSERT_TRUE(initKeyboard());
    ASSERT_TRUE(initMouse());
    fake::clearCalls();
  }
};

// The drain learns that the buffer is empty only from a read that returns nothing, hence one read
// more than there are items: 0 items take 1 read, 5 take 6. The largest case, 32, fills the buffer
// size that initMouse sets.
TEST_F(MouseDrainTest, TakesEachItemWithOneReadAndStopsOnAnEmptyOne) {
  for (const unsigned n : {0u, 1u, 5u, 32u}) {
    fake::clearCalls();
    for (unsigned k = 0; k < n; ++k) {
      fake::queueMouseItem(DIMOFS_X, k);
    }
    pollMouse();
    EXPECT_EQ(fake::count(Fn::GetDeviceData), n + 1) << n << " items";
    EXPECT_TRUE(fake::state().mouseItems.empty());
    for (const fake::Call& read : fake::calls()) {
      EXPECT_EQ(read.arg(Arg::itemSize), 20) << "the item size";
      EXPECT_EQ(read.arg(Arg::itemCount), 1) << "one item asked each time";
      // With DIGDD_PEEK the item would stay in the buffer and the drain would keep meeting the
      // same one.
      EXPECT_EQ(read.arg(Arg::flags), 0) << "items are removed";
    }
  }
}

TEST_F(MouseDrainTest, LostInputIsReacquiredAndTheReadRepeated) {
  fake::queueMouseItem(DIMOFS_BUTTON0, 0x80);
  fake::loseInput(Device::Mouse);
  pollMouse();
  // The first read reports the loss, Acquire succeeds, the second read takes the queued button
  // item, and the third finds nothing and ends the drain.
  const std::vector<Fn> expected = {Fn::GetDeviceData, Fn::Acquire, Fn::GetDeviceData,
                                    Fn::GetDeviceData};
  EXPECT_EQ(fake::sequence(), expected);
  EXPECT_TRUE(fake::state().mouseItems.empty());
}

// Only DI_OK exactly earns the second read: DI_NOEFFECT is a success too,
// and skips it as a refusal does.
TEST_F(MouseDrainTest, AReacquisitionThatGivesAnotherSuccessIsNotReadAgain) {
  fake::queueMouseItem(DIMOFS_BUTTON0, 0x80);
  fake::loseInput(Device::Mouse);
  fake::injectResult(Fn::Acquire, Device::Mouse, DI_NOEFFECT, 1);
  pollMouse();
  const std::vector<Fn> expected = {Fn::GetDeviceData, Fn::Acquire};
  EXPECT_EQ(fake::sequence(), expected);
}

TEST_F(MouseDrainTest, AFailedReadEndsTheDrainWhateverTheCountSays) {
  fake::queueMouseItem(DIMOFS_Y, 3);
  // The read fails and leaves the count at 1; the drain must still end.
  fake::injectResult(Fn::GetDeviceData, Device::Mouse, DIERR_NOTACQUIRED);
  pollMouse();
  EXPECT_EQ(fake::count(Fn::GetDeviceData), 1u);

  // Lost input whose re-acquisition is refused: one read, one Acquire, done.
  fake::state().injected.clear();
  // The second case starts from an empty log, and the injected read failure is gone by now, so
  // that the lost input is what the read reports.
  fake::clearCalls();
  fake::loseInput(Device::Mouse);
  fake::injectResult(Fn::Acquire, Device::Mouse, DIERR_OTHERAPPHASPRIO);
  pollMouse();
  const std::vector<Fn> expected = {Fn::GetDeviceData, Fn::Acquire};
  EXPECT_EQ(fake::sequence(), expected);
}

// DI_BUFFEROVERFLOW is a success code, so a drain that went on only after DI_OK would leave the
// item behind. The three reads are the overflowed one, the one that takes the item, and the empty
// one.
TEST_F(MouseDrainTest, AnOverflowedBufferIsStillDrained) {
  fake::queueMouseItem(DIMOFS_X, 1);
  fake::injectResult(Fn::GetDeviceData, Device::Mouse, DI_BUFFEROVERFLOW, 1);
  pollMouse();
  // The overflow read succeeded with the count left at 1: the drain goes on.
  EXPECT_EQ(fake::count(Fn::GetDeviceData), 3u);
}

// Without a keyboard or a mouse: the window has appeared and the scene is
// built, no frame runs, the shutdown runs in full, and the status is 1.
struct Unavailable {
  const char* name;
  Device device;
};

class UnavailableDeviceTest : public DevicesTest,
                              public ::testing::WithParamInterface<Unavailable> {};

// Runs the whole program through WinMain, which opens the devices itself, so the failure is
// injected beforehand. The queued WM_CLOSE is expected to stay unread, as PeekMessageA must not be
// called at all.
TEST_P(UnavailableDeviceTest, ShowsTheWindowRunsNoFrameAndReturnsOne) {
  fake::injectResult(Fn::CreateDevice, GetParam().device, DIERR_DEVICENOTREG);
  fake::queueMessage(WM_CLOSE);
  // Watching only around WinMain keeps the test's own deletions out of the list.
  watchDeletions(true);
  const int status = WinMain(nullptr, nullptr, nullptr, 0);
  watchDeletions(false);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(fake::state().windowVisible);
  EXPECT_GE(fake::indexOf(Fn::glDepthFunc), 0) << "the scene was built";
  EXPECT_EQ(fake::count(Fn::PeekMessageA), 0u) << "the loop never ran";
  EXPECT_EQ(fake::count(Fn::glClear), 0u);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 0u);
  EXPECT_EQ(fake::count(Fn::MessageBoxA), 0u);
  EXPECT_EQ(fake::count(Fn::wglDeleteContext), 1u);
  EXPECT_FALSE(fake::state().contextExists);
  std::vector<const void*> deleted;
  for (const Deletion& d : deletions()) {
    // The objects are gone by now, so the pointers serve as addresses to compare and must not be
    // dereferenced. Comparing the filtered list with exactly two entries shows that each was
    // deleted once, the renderer before the clock.
    if (d.object == renderer || d.object == frameClock) {
      deleted.push_back(d.object);
    }
  }
  const std::vector<const void*> rendererThenClock = {renderer, frameClock};
  EXPECT_EQ(deleted, rendererThenClock);
  expectAllReleased();
  // With the keyboard missing, the mouse is never tried. With the mouse missing, its one refused
  // CreateDevice is still in the log and counts as 1.
  const std::size_t mouseCreations =
      GetParam().device == Device::Keyboard ? 0u : 1u;  // the mouse only after the keyboard
  std::size_t created = 0;
  for (const fake::Call& call : fake::calls()) {
    if (call.fn == Fn::CreateDevice && call.arg(Arg::device) == on(Device::Mouse)) {
      ++created;
    }
  }
  EXPECT_EQ(created, mouseCreations);
  // Both still hold the addresses of deleted objects, which the next test must not find.
  renderer = nullptr;
  frameClock = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Devices, UnavailableDeviceTest,
                         ::testing::Values(Unavailable{"keyboard", Device::Keyboard},
                                           Unavailable{"mouse", Device::Mouse}),
                         CaseName());

}  // namespace
