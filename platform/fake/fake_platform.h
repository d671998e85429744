// The recording backend of the unit tests: what a test can script and read.
//
// Provides: the same Win32 / WGL / kernel32 functions as the real backend, and
// the OpenGL 1.1 and GLU functions that the program calls, all recorded in
// order as typed calls (`Fn` and the arguments). A test can
//   - make any Win32, WGL or kernel32 call that can fail fail (`setFailing`),
//   - script the counter frequency and the counter readings,
//   - queue window messages, each available once a number of frames have been
//     presented (`queueMessage`),
//   - set the keys that are down, queue mouse items, make any DirectInput
//     call that returns an HRESULT, on any object, return a result of the
//     test's (`injectResult`: a failure, or a success code), and lose a
//     device's input,
//   - read the calls back (`calls`, `callsOf`, `count`, `sequence`, `indexOf`),
//     each call's arguments by name (`Call::arg`, `Call::real`, `Call::string`).
// The window procedure of the registered class really receives what
// DispatchMessageA and DefWindowProcA send it, as on the platform: closing the
// window destroys it, which sends WM_DESTROY.
//
// Leaves out: any call the program does not make. An argument value whose
// behaviour it does not model (a window or range filter for PeekMessageA, an
// outer object for DirectInput, GetDeviceData flags, a per-object property,
// a message box with other buttons than OK, a named event ...) stops the test
// with a message naming the call, rather than being ignored. So does reading
// an argument that a call does not have. A frame loop that never ends (no quit
// message scripted) is stopped with a message after `State::frameLimit`
// presented frames instead of hanging the test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/dinput.h"
#include "platform/dinput_rule.h"
#include "platform/win32.h"

namespace fake {

// Every recorded function, once; the enum and the names come from this list.
// clang-format off
#define FAKE_FUNCTIONS(X) \
  X(GetModuleHandleA) \
  X(QueryPerformanceFrequency) \
  X(QueryPerformanceCounter) \
  X(RegisterClassA) \
  X(CreateWindowExA) \
  X(ShowWindow) \
  X(ShowCursor) \
  X(GetDC) \
  X(WindowFromDC) \
  X(PeekMessageA) \
  X(TranslateMessage) \
  X(DispatchMessageA) \
  X(DefWindowProcA) \
  X(PostQuitMessage) \
  X(MessageBoxA) \
  X(ChoosePixelFormat) \
  X(SetPixelFormat) \
  X(SwapBuffers) \
  X(wglCreateContext) \
  X(wglMakeCurrent) \
  X(wglDeleteContext) \
  X(glViewport) \
  X(glMatrixMode) \
  X(glLoadIdentity) \
  X(glDepthFunc) \
  X(glClearDepth) \
  X(glEnable) \
  X(glHint) \
  X(glCullFace) \
  X(glFrontFace) \
  X(glClear) \
  X(glColor3f) \
  X(glBegin) \
  X(glVertex3f) \
  X(glEnd) \
  X(gluPerspective) \
  X(gluLookAt) \
  X(CreateEventA) \
  X(DirectInput8Create) \
  X(CreateDevice) \
  X(SetDataFormat) \
  X(SetEventNotification) \
  X(SetProperty) \
  X(Acquire) \
  X(Unacquire) \
  X(GetDeviceState) \
  X(GetDeviceData) \
  X(AddRef) \
  X(Release)
// clang-format on

enum class Fn : std::uint8_t {
#define FAKE_FN_ENUMERATOR(name) name,
  FAKE_FUNCTIONS(FAKE_FN_ENUMERATOR)
#undef FAKE_FN_ENUMERATOR
      Count
};

const char* fnName(Fn fn);

// The DirectInput objects; a call on one records it as its `object`.
enum class Device : std::uint8_t { DirectInput, Keyboard, Mouse, Count };

// The names of the recorded arguments, over all functions.
// clang-format off
#define FAKE_ARGS(X) \
  /* Win32, WGL and kernel32 */ \
  X(moduleName) X(frequency) X(reading) X(className) X(windowName) X(style) X(exStyle) \
  X(x) X(y) X(width) X(height) X(parent) X(menu) X(instance) X(param) X(window) \
  X(showCommand) X(show) X(dc) X(filterMin) X(filterMax) X(remove) X(message) X(wParam) \
  X(lParam) X(exitCode) X(owner) X(text) X(caption) X(type) X(format) X(context) \
  X(attributes) X(manualReset) X(initialState) X(name) \
  /* OpenGL and GLU */ \
  X(mode) X(function) X(depth) X(capability) X(target) X(mask) X(red) X(green) X(blue) \
  X(z) X(fovy) X(aspect) X(zNear) X(zFar) X(eyeX) X(eyeY) X(eyeZ) X(centerX) X(centerY) \
  X(centerZ) X(upX) X(upY) X(upZ) \
  /* DirectInput */ \
  X(object) X(version) X(interfaceId) X(outer) X(device) X(event) X(property) X(size) \
  X(itemSize) X(itemCount) X(flags)
// clang-format on

enum class Arg : std::uint8_t {
#define FAKE_ARG_ENUMERATOR(name) name,
  FAKE_ARGS(FAKE_ARG_ENUMERATOR)
#undef FAKE_ARG_ENUMERATOR
      Count
};

const char* argName(Arg arg);

// One argument of a recorded call, under its name: an integer or handle
// (handles as asInteger gives them; a DirectInput `object` or `device` as a
// Device), a floating-point value widened exactly to double, or a string
// ("(null)" for a null pointer). A string is kept once for the whole run
// among the strings the fake has seen, so that a record copies like plain
// data, however many frames a test records.
struct Argument {
  using Value = std::variant<std::int64_t, double, const std::string*>;
  Arg name = Arg::Count;
  Value value;

  friend bool operator==(const Argument& a, const Argument& b) {
    return a.name == b.name && a.value == b.value;
  }
};

// One recorded call. The function that records it stores each argument under
// its name (`with`); a test reads them back by name. Asking a call for a name
// it does not have, or for the wrong kind, stops the test with a message.
struct Call {
  // As many as the longest recorded call has: CreateWindowExA's twelve.
  static constexpr std::size_t maxArguments = 12;

  Fn fn{};
  std::int64_t result = 0;  // the value returned, as an integer (handles too)
  std::size_t argumentCount = 0;
  std::array<Argument, maxArguments> arguments{};

  // Stores `value` under `name`, by its kind: a floating-point type as a
  // real, a string or C string as a string, a handle or any other pointer
  // as an integer, an integer or an enumerator as an integer.
  template <typename T>
  Call& with(Arg name, T value);

  // An integer or handle argument.
  std::int64_t arg(Arg name) const;
  // A floating-point argument, widened exactly to double.
  double real(Arg name) const;
  // A string argument.
  const std::string& string(Arg name) const;

 private:
  Call& store(Arg name, Argument::Value value);
  Call& storeString(Arg name, const char* text);
};

struct ScriptedMessage {
  MSG message;
  unsigned availableAfterFrames;  // SwapBuffers calls made before it can be retrieved
};

struct DeviceState {
  ULONG references = 0;  // 0 while the object does not exist
  // AddRef or Release called on an object already released: the program
  // used a stale pointer.
  bool staleReference = false;
  // Lost after loseInput: reads report DIERR_INPUTLOST until re-acquired.
  dinputrule::Acquisition acquisition = dinputrule::Acquisition::Unacquired;
  const DIDATAFORMAT* format = nullptr;
  HANDLE notifyEvent = nullptr;
  DIPROPDWORD bufferSize{};  // the last DIPROP_BUFFERSIZE record set

  bool exists() const { return dinputrule::exists(references); }
};

// A result handed out by the next `times` calls of `fn` on `device`
// (every call when times is negative), in place of what the call would do.
struct InjectedResult {
  Fn fn;
  Device device;
  HRESULT result;
  int times;
};

struct State {
  std::vector<Call> calls;
  std::array<bool, static_cast<std::size_t>(Fn::Count)> failing{};

  LONGLONG frequency = 1000;
  std::deque<LONGLONG> counterScript;  // readings handed out first, in order
  LONGLONG lastCounter = 0;            // once the script is used up, readings grow by
  LONGLONG counterStep = 1;            //   counterStep from the last one

  std::deque<ScriptedMessage> messages;  // the window's queue, in order
  bool quitPosted = false;
  int quitCode = 0;

  bool classRegistered = false;
  WNDCLASSA registeredClass{};
  std::string registeredClassName;
  bool windowExists = false;
  bool windowDestroyed = false;
  bool windowVisible = false;
  int cursorCount = 0;
  int pixelFormat = 0;  // set by SetPixelFormat
  PIXELFORMATDESCRIPTOR chosenDescriptor{};
  bool contextExists = false;

  std::array<DeviceState, static_cast<std::size_t>(Device::Count)> devices{};
  std::vector<InjectedResult> injected;
  BYTE keys[256] = {};                        // what the keyboard reads
  std::deque<DIDEVICEOBJECTDATA> mouseItems;  // what the mouse hands out

  unsigned framesPresented = 0;
  unsigned frameLimit = 100000;
};

// Every test starts from a fresh state; reset() gives one explicitly.
State& state();
void reset();
void clearCalls();

// Makes every later call of `fn`, a Win32, WGL or kernel32 function, fail
// with the value by which the platform reports a failure. A DirectInput call
// fails through injectResult; asked here, the test stops with a message.
void setFailing(Fn fn, bool failing = true);
void scriptCounter(std::initializer_list<LONGLONG> readings);
void queueMessage(UINT message, unsigned availableAfterFrames = 0, WPARAM wParam = 0,
                  LPARAM lParam = 0);

// The next `times` calls of the DirectInput function `fn` on `device`
// (every call when times is negative) return `result` in place of what they
// would do; CreateDevice counts as a call on the device asked for. Asked for
// another function, AddRef and Release included (they return counts), the
// test stops with a message.
void injectResult(Fn fn, Device device, HRESULT result, int times = -1);
// The device loses its input as when the window system takes it away: an
// acquired device is no longer acquired, and its reads report
// DIERR_INPUTLOST until it is acquired again.
void loseInput(Device device);
void pressKey(BYTE key, bool down = true);
void queueMouseItem(DWORD offset, DWORD data);
DeviceState& device(Device device);

const std::vector<Call>& calls();
// The calls of `fn`, in order.
std::vector<Call> callsOf(Fn fn);
std::size_t count(Fn fn);
std::vector<Fn> sequence();
// Position of the first call of `fn` in calls(), or -1 when it was not made.
std::ptrdiff_t indexOf(Fn fn);

// The handles the fake hands out.
HINSTANCE instanceHandle();
HWND windowHandle();
HDC deviceContextHandle();
HGLRC renderingContextHandle();
HANDLE eventHandle();

template <typename Handle>
std::int64_t asInteger(Handle handle) {
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle));
}

template <typename T>
Call& Call::with(Arg name, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return store(name, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return storeString(name, value == nullptr ? "(null)" : value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return storeString(name, value.c_str());
  } else if constexpr (std::is_pointer_v<T>) {
    return store(name, asInteger(value));
  } else {
    return store(name, static_cast<std::int64_t>(value));
  }
}

}  // namespace fake
