// The Win32, WGL and kernel32 side of the recording backend.
#include "platform/fake/fake_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/fake/fake_record.h"

// The records behind the handles; only their addresses matter.
struct PlatformObject {
  int unused;
};
struct PlatformWindow {
  int unused;
};
struct PlatformDeviceContext {
  int unused;
};
struct PlatformRenderingContext {
  int unused;
};

namespace fake {
namespace {

// Each handle is the address of its own object, so handles are non-null and differ from one
// another. That lets GetDC, WindowFromDC and the pixel format calls tell the right handle from a
// wrong one by a plain comparison.
PlatformObject theInstance;
PlatformWindow theWindow;
PlatformDeviceContext theDeviceContext;
PlatformRenderingContext theRenderingContext;
PlatformObject theEvent;

// Flags that the program does not pass and the fake does not model.
constexpr DWORD visibleStyle = 0x10000000;  // WS_VISIBLE
// Only the button bits are compared, so icon bits pass. A type of 0x30 (a warning icon with OK)
// masks to 0, which is MB_OK, while 0x31 masks to 1 and stops the test.
constexpr UINT messageBoxButtons = 0x000F;  // MB_TYPEMASK: which buttons a box has

// Built from the same FAKE_FUNCTIONS list that names the functions, and indexed by the value of Fn
// in fnName. The assertion below compares only the number of entries, so the order has to be that
// of the enum.
const char* const fnNames[] = {
#define FAKE_FN_NAME(name) #name,
    FAKE_FUNCTIONS(FAKE_FN_NAME)
#undef FAKE_FN_NAME
};
static_assert(sizeof(fnNames) / sizeof(fnNames[0]) == static_cast<std::size_t>(Fn::Count),
              "one name per recorded function");

const char* const argNames[] = {
#define FAKE_ARG_NAME(name) #name,
    FAKE_ARGS(FAKE_ARG_NAME)
#undef FAKE_ARG_NAME
};
static_assert(sizeof(argNames) / sizeof(argNames[0]) == static_cast<std::size_t>(Arg::Count),
              "one name per recorded argument");

// The names of each function's recorded arguments, by kind, in the order in
// which its recording function stores them: for a DirectInput method the
// object it is called on first, then the parameters in order, then what the
// call hands back (PeekMessageA's retrieved message and wParam).
struct ArgLayout {
  // Slots are counted per kind: the position of a name in one of these lists is the index into
  // Call::i, Call::d or Call::text respectively. The first integer and the first text of a call
  // are thus both slot 0.
  std::vector<Arg> integers;
  std::vector<Arg> reals;
  std::vector<Arg> texts;
};

using ArgLayouts = std::array<ArgLayout, static_cast<std::size_t>(Fn::Count)>;

// Has to agree with the recording functions, which fill their slots by position. CreateWindowExA
// stores width fifth, so A::width stands fifth in its list and is read from i[4]. Moving a name
// here without moving the store makes a test read another argument under that name, and nothing
// reports it.
ArgLayouts makeArgLayouts() {
  ArgLayouts layouts{};
  // A function without an entry keeps empty lists, so asking one of its calls for any argument
  // ends in the abort of slotOf.
  auto add = [&layouts](Fn fn, std::vector<Arg> integers, std::vector<Arg> reals = {},
                        std::vector<Arg> texts = {}) {
    layouts[static_cast<std::size_t>(fn)] = {std::move(integers), std::move(reals),
                                             std::move(texts)};
  };
  using A = Arg;
  add(Fn::GetModuleHandleA, {}, {}, {A::moduleName});
  add(Fn::QueryPerformanceFrequency, {A::frequency});
  add(Fn::QueryPerformanceCounter, {A::reading});
  add(Fn::RegisterClassA, {A::style}, {}, {A::className});
  add(Fn::CreateWindowExA,
      {A::exStyle, A::style, A::x, A::y, A::width, A::height, A::parent, A::menu, A::instance,
       A::param},
      {}, {A::className, A::windowName});
  add(Fn::ShowWindow, {A::window, A::showCommand});
  add(Fn::ShowCursor, {A::show});
  add(Fn::GetDC, {A::window});
  add(Fn::WindowFromDC, {A::dc});
  // The last two slots are filled only when a message was retrieved. After a peek that found
  // nothing they are still 0, so check the result before reading them.
  add(Fn::PeekMessageA, {A::window, A::filterMin, A::filterMax, A::remove, A::message, A::wParam});
  add(Fn::TranslateMessage, {A::message});
  add(Fn::DispatchMessageA, {A::message});
  add(Fn::DefWindowProcA, {A::window, A::message, A::wParam, A::lParam});
  add(Fn::PostQuitMessage, {A::exitCode});
  add(Fn::MessageBoxA, {A::owner, A::type}, {}, {A::text, A::caption});
  add(Fn::ChoosePixelFormat, {A::dc});
  add(Fn::SetPixelFormat, {A::dc, A::format});
  add(Fn::SwapBuffers, {A::dc});
  add(Fn::wglCreateContext, {A::dc});
  add(Fn::wglMakeCurrent, {A::dc, A::context});
  add(Fn::wglDeleteContext, {A::context});
  add(Fn::glViewport, {A::x, A::y, A::width, A::height});
  add(Fn::glMatrixMode, {A::mode});
  add(Fn::glLoadIdentity, {});
  add(Fn::glDepthFunc, {A::function});
  add(Fn::glClearDepth, {}, {A::depth});
  add(Fn::glEnable, {A::capability});
  add(Fn::glHint, {A::target, A::mode});
  add(Fn::glCullFace, {A::mode});
  add(Fn::glFrontFace, {A::mode});
  add(Fn::glClear, {A::mask});
  add(Fn::glColor3f, {}, {A::red, A::green, A::blue});
  add(Fn::glBegin, {A::mode});
  // x and y are floating-point here and read with Call::real, while glViewport and CreateWindowExA
  // record arguments of the same names as integers, read with Call::arg. The wrong accessor stops
  // the test.
  add(Fn::glVertex3f, {}, {A::x, A::y, A::z});
  add(Fn::glEnd, {});
  add(Fn::gluPerspective, {}, {A::fovy, A::aspect, A::zNear, A::zFar});
  add(Fn::gluLookAt, {},
      {A::eyeX, A::eyeY, A::eyeZ, A::centerX, A::centerY, A::centerZ, A::upX, A::upY, A::upZ});
  add(Fn::CreateEventA, {A::attributes, A::manualReset, A::initialState, A::name});
  // interfaceId is 1 for IID_IDirectInput8A; SetProperty's property 1 for
  // DIPROP_BUFFERSIZE; CreateDevice's device is the Device asked for.
  add(Fn::DirectInput8Create, {A::instance, A::version, A::interfaceId, A::outer});
  add(Fn::CreateDevice, {A::object, A::device, A::outer});
  add(Fn::SetDataFormat, {A::object, A::format});
  add(Fn::SetEventNotification, {A::object, A::event});
  add(Fn::SetProperty, {A::object, A::property});
  add(Fn::Acquire, {A::object});
  add(Fn::Unacquire, {A::object});
  add(Fn::GetDeviceState, {A::object, A::size});
  add(Fn::GetDeviceData, {A::object, A::itemSize, A::itemCount, A::flags});
  add(Fn::AddRef, {A::object});
  add(Fn::Release, {A::object});
  return layouts;
}

const ArgLayout& argLayoutOf(Fn fn) {
  // Built once, on the first lookup, and shared by the later ones.
  static const ArgLayouts layouts = makeArgLayouts();
  return layouts[static_cast<std::size_t>(fn)];
}

// Where `name` is stored among the arguments of its kind; stops the test when
// the call has no argument of that name and kind.
std::size_t slotOf(const Call& call, const std::vector<Arg>& names, Arg name, const char* kind) {
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    if (names[slot] == name) {
      return slot;
    }
  }
  // A misspelt expectation ends the test program here with the names of the function and the
  // argument, instead of comparing against some other slot.
  std::fprintf(stderr, "fake platform: a recorded %s has no %s argument `%s`\n", fnName(call.fn),
               kind, argName(name));
  std::abort();
}

// Scripted readings come first, and after them the counter runs on from the last one by
// counterStep. With a script of 100, 250 and a step of 10, the readings are 100, 250, 260, 270. A
// step of 0 makes the clock stand still once the script is used up.
LONGLONG nextCounterReading() {
  State& s = state();
  if (!s.counterScript.empty()) {
    s.lastCounter = s.counterScript.front();
    s.counterScript.pop_front();
  } else {
    s.lastCounter += s.counterStep;
  }
  return s.lastCounter;
}

bool isAvailable(const ScriptedMessage& scripted) {
  // Frames are counted by SwapBuffers. A message queued with 2 can be peeked once two frames have
  // been presented, and one queued with 0 at once.
  return scripted.availableAfterFrames <= state().framesPresented;
}

}  // namespace

State& state() {
  static State theState;
  return theState;
}

void reset() {
  // Everything scripted goes too: failures, counter readings, queued messages and injected
  // results. A test therefore resets first and scripts afterwards.
  state() = State{};
  // The new State brings a new, empty list of calls, so its room has to be reserved again; record
  // says what depends on it.
  state().calls.reserve(1 << 16);
}

void clearCalls() {
  // Only the log is emptied. The window, the context, the frame count and the scripts stay, so a
  // test can look at one phase of a run by itself. Clearing a vector keeps its capacity, so the
  // reserved room stays as well.
  state().calls.clear();
}

void setFailing(Fn fn, bool failing) {
  // Stays in force until it is switched off or reset. It acts only on functions that ask fails();
  // ShowWindow and ShowCursor, for instance, do not look at it.
  state().failing[static_cast<std::size_t>(fn)] = failing;
}

void scriptCounter(std::initializer_list<LONGLONG> readings) {
  for (const LONGLONG reading : readings) {
    // Appended behind readings not yet used, so several scripts run one after another.
    state().counterScript.push_back(reading);
  }
}

void queueMessage(UINT message, unsigned availableAfterFrames, WPARAM wParam, LPARAM lParam) {
  MSG queued{};
  // DispatchMessageA hands a message to the window procedure only when it carries this handle.
  queued.hwnd = windowHandle();
  queued.message = message;
  queued.wParam = wParam;
  queued.lParam = lParam;
  state().messages.push_back({queued, availableAfterFrames});
}

const char* fnName(Fn fn) {
  const auto index = static_cast<std::size_t>(fn);
  // Fn::Count and values beyond it give "?" rather than a read past the table, so the error
  // messages can print any value.
  return index < static_cast<std::size_t>(Fn::Count) ? fnNames[index] : "?";
}

const char* argName(Arg arg) {
  const auto index = static_cast<std::size_t>(arg);
  return index < static_cast<std::size_t>(Arg::Count) ? argNames[index] : "?";
}

std::int64_t Call::arg(Arg name) const {
  return i[slotOf(*this, argLayoutOf(fn).integers, name, "integer or handle")];
}

double Call::real(Arg name) const {
  return d[slotOf(*this, argLayoutOf(fn).reals, name, "floating-point")];
}

const std::string& Call::string(Arg name) const {
  return text[slotOf(*this, argLayoutOf(fn).texts, name, "string")];
}

const std::vector<Call>& calls() {
  // The live list, which grows as calls are recorded; callsOf returns copies, which later
  // recording and clearing leave as they are.
  return state().calls;
}

std::vector<Call> callsOf(Fn fn) {
  std::vector<Call> found;
  for (const Call& call : state().calls) {
    if (call.fn == fn) {
      found.push_back(call);
    }
  }
  return found;
}

std::size_t count(Fn fn) {
  std::size_t n = 0;
  for (const Call& call : state().calls) {
    n += call.fn == fn ? 1 : 0;
  }
  return n;
}

std::vector<Fn> sequence() {
  std::vector<Fn> fns;
  for (const Call& call : state().calls) {
    fns.push_back(call.fn);
  }
  return fns;
}

// The position of the first call of `fn` in the log, or -1 when there was none. Check for -1
// before comparing two positions: a call that never happened would otherwise seem to come before
// the other.
std::ptrdiff_t indexOf(Fn fn) {
  const std::vector<Call>& all = state().calls;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].fn == fn) {
      return static_cast<std::ptrdiff_t>(k);
    }
  }
  return -1;
}

HINSTANCE instanceHandle() {
  return &theInstance;
}
HWND windowHandle() {
  return &theWindow;
}
HDC deviceContextHandle() {
  return &theDeviceContext;
}
HGLRC renderingContextHandle() {
  return &theRenderingContext;
}
HANDLE eventHandle() {
  return &theEvent;
}

// Appends an entry with zeroed arguments and a result of 0, so a function that returns early on
// failure has already recorded FALSE or null. The caller fills in the rest through the returned
// reference.
Call& record(Fn fn) {
  State& s = state();
  // The room keeps returned references valid while further calls are recorded, because a vector
  // moves its elements when it outgrows its capacity. DispatchMessageA relies on this: it writes
  // its result after the window procedure has recorded calls of its own. The room is for 65536
  // calls between clearings. The test for 0 covers a call recorded before any reset.
  if (s.calls.capacity() == 0) {
    s.calls.reserve(1 << 16);
  }
  s.calls.push_back(Call{fn, {}, {}, {}, 0});
  return s.calls.back();
}

bool fails(Fn fn) {
  return state().failing[static_cast<std::size_t>(fn)];
}

// Stops the test program instead of returning, so a caller needs no path for what follows.
// Anything the program starts to use beyond the model shows up here and not as a wrong result.
void unmodelled(Fn fn, const char* what) {
  std::fprintf(stderr, "fake platform: %s called with %s, which the fake does not model\n",
               fnName(fn), what);
  std::abort();
}

}  // namespace fake

using fake::asInteger;
using fake::Call;
using fake::fails;
using fake::Fn;
using fake::record;
using fake::State;
using fake::state;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  Call& call = record(Fn::GetModuleHandleA);
  // A null name is written as text, because a std::string cannot be made from a null pointer.
  call.text[0] = moduleName == nullptr ? "(null)" : moduleName;
  if (moduleName != nullptr) {
    fake::unmodelled(Fn::GetModuleHandleA, "a module name (only the process's own is)");
  }
  HMODULE result = fails(Fn::GetModuleHandleA) ? nullptr : fake::instanceHandle();
  call.result = asInteger(result);
  return result;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  Call& call = record(Fn::QueryPerformanceFrequency);
  const bool failed = fails(Fn::QueryPerformanceFrequency);
  // A platform without a counter reports a frequency of 0.
  frequency->QuadPart = failed ? 0 : state().frequency;
  call.i[0] = frequency->QuadPart;
  call.result = failed ? FALSE : TRUE;
  return static_cast<BOOL>(call.result);
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  Call& call = record(Fn::QueryPerformanceCounter);
  // On failure the caller's variable is left as it was and no scripted reading is used up.
  // QueryPerformanceFrequency differs: it writes 0 when it fails.
  if (fails(Fn::QueryPerformanceCounter)) {
    call.result = FALSE;
    return FALSE;
  }
  count->QuadPart = fake::nextCounterReading();
  call.i[0] = count->QuadPart;
  call.result = TRUE;
  return TRUE;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  Call& call = record(Fn::RegisterClassA);
  call.text[0] = windowClass->lpszClassName;
  call.i[0] = windowClass->style;
  if (fails(Fn::RegisterClassA)) {
    return 0;
  }
  State& s = state();
  s.classRegistered = true;
  // The record is copied, since DispatchMessageA and DefWindowProcA call its window procedure long
  // after the caller's own record may be gone.
  s.registeredClass = *windowClass;
  s.registeredClassName = windowClass->lpszClassName;
  call.result = 1;
  return 1;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  Call& call = record(Fn::CreateWindowExA);
  call.i = {exStyle,
            style,
            x,
            y,
            width,
            height,
            asInteger(parent),
            asInteger(menu),
            asInteger(instance),
            asInteger(param)};
  call.text[0] = className;
  call.text[1] = windowName;
  if (style & fake::visibleStyle) {
    fake::unmodelled(Fn::CreateWindowExA, "WS_VISIBLE (windows are made hidden)");
  }
  if (parent != nullptr) {
    fake::unmodelled(Fn::CreateWindowExA, "a parent window");
  }
  State& s = state();
  // As on the platform, a window of a class that was never registered fails.
  if (fails(Fn::CreateWindowExA) || !s.classRegistered || s.registeredClassName != className) {
    return nullptr;
  }
  s.windowExists = true;
  call.result = asInteger(fake::windowHandle());
  return fake::windowHandle();
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  Call& call = record(Fn::ShowWindow);
  call.i[0] = asInteger(window);
  call.i[1] = showCommand;
  if (showCommand != SW_SHOWNORMAL) {
    fake::unmodelled(Fn::ShowWindow, "a command other than SW_SHOWNORMAL");
  }
  // ShowWindow answers whether the window was visible before, not whether the call worked: the
  // first call returns FALSE, and a repeated one TRUE.
  const bool wasVisible = state().windowVisible;
  state().windowVisible = true;
  call.result = wasVisible ? TRUE : FALSE;
  return static_cast<BOOL>(call.result);
}

int WINAPI ShowCursor(BOOL show) {
  Call& call = record(Fn::ShowCursor);
  call.i[0] = show;
  // A display count as in Win32, not a flag: hiding twice takes two calls with TRUE to undo. The
  // new count is the result.
  state().cursorCount += show ? 1 : -1;
  call.result = state().cursorCount;
  return state().cursorCount;
}

HDC WINAPI GetDC(HWND window) {
  Call& call = record(Fn::GetDC);
  call.i[0] = asInteger(window);
  HDC result =
      fails(Fn::GetDC) || window != fake::windowHandle() ? nullptr : fake::deviceContextHandle();
  call.result = asInteger(result);
  return result;
}

HWND WINAPI WindowFromDC(HDC dc) {
  Call& call = record(Fn::WindowFromDC);
  call.i[0] = asInteger(dc);
  HWND result =
      fails(Fn::WindowFromDC) || dc != fake::deviceContextHandle() ? nullptr : fake::windowHandle();
  call.result = asInteger(result);
  return result;
}

BOOL WINAPI PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  Call& call = record(Fn::PeekMessageA);
  call.i[0] = asInteger(window);
  call.i[1] = filterMin;
  call.i[2] = filterMax;
  call.i[3] = remove;
  if (window != nullptr) {
    fake::unmodelled(Fn::PeekMessageA, "a window filter (messages are peeked for any window)");
  }
  if (filterMin != 0 || filterMax != 0) {
    fake::unmodelled(Fn::PeekMessageA, "a message range filter");
  }
  if ((remove & ~PM_REMOVE) != 0) {
    fake::unmodelled(Fn::PeekMessageA, "flags other than PM_REMOVE");
  }
  State& s = state();
  // Only the front message is looked at, which keeps the order of queueing: one that waits for
  // frame 5 also holds back those behind it. While it waits the queue counts as empty, so a posted
  // quit is handed out ahead of it.
  if (!s.messages.empty() && fake::isAvailable(s.messages.front())) {
    *message = s.messages.front().message;
    if (remove & PM_REMOVE) {
      s.messages.pop_front();
    }
  } else if (s.quitPosted) {
    // WM_QUIT comes once the queue is otherwise empty.
    *message = MSG{};
    // The rest of the record is zero, so its window is null and DispatchMessageA would not pass
    // WM_QUIT to the window procedure.
    message->message = WM_QUIT;
    message->wParam = static_cast<WPARAM>(s.quitCode);
    // A peek without PM_REMOVE leaves the quit posted, and the next peek finds it again.
    if (remove & PM_REMOVE) {
      s.quitPosted = false;
    }
  } else {
    call.result = FALSE;
    return FALSE;
  }
  call.i[4] = message->message;
  call.i[5] = static_cast<std::int64_t>(message->wParam);
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  Call& call = record(Fn::TranslateMessage);
  call.i[0] = message->message;
  // No character message is made from a key message; a test that needs one queues it itself.
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  Call& call = record(Fn::DispatchMessageA);
  call.i[0] = message->message;
  State& s = state();
  if (message->hwnd != fake::windowHandle() || !s.windowExists || s.windowDestroyed) {
    return 0;
  }
  // The procedure runs inside this call, so the calls it makes stand after this entry in the log,
  // although they finish before its result is stored.
  call.result = s.registeredClass.lpfnWndProc(message->hwnd, message->message, message->wParam,
                                              message->lParam);
  return call.result;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Call& call = record(Fn::DefWindowProcA);
  call.i = {asInteger(window), message, static_cast<std::int64_t>(wParam), lParam};
  State& s = state();
  if (message == WM_CLOSE && window == fake::windowHandle() && !s.windowDestroyed) {
    // Destroying the window sends WM_DESTROY to its procedure first.
    s.registeredClass.lpfnWndProc(window, WM_DESTROY, 0, 0);
    // Set only after the procedure has handled WM_DESTROY, so the window still counts as existing
    // during that call. From here on messages for it are no longer dispatched, a second WM_CLOSE
    // does nothing and SwapBuffers returns FALSE.
    s.windowDestroyed = true;
    s.windowVisible = false;
  }
  return 0;
}

void WINAPI PostQuitMessage(int exitCode) {
  Call& call = record(Fn::PostQuitMessage);
  call.i[0] = exitCode;
  // Only noted here: PeekMessageA makes the WM_QUIT message from it. A second call before that
  // replaces the exit code, and still one quit arrives.
  state().quitPosted = true;
  state().quitCode = exitCode;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Call& call = record(Fn::MessageBoxA);
  call.i[0] = asInteger(owner);
  call.i[1] = type;
  call.text[0] = text;
  call.text[1] = caption;
  if ((type & fake::messageBoxButtons) != MB_OK) {
    fake::unmodelled(Fn::MessageBoxA,
                     "buttons other than OK (the box is always dismissed with OK)");
  }
  call.result = fails(Fn::MessageBoxA) ? 0 : IDOK;
  return static_cast<int>(call.result);
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
  Call& call = record(Fn::ChoosePixelFormat);
  call.i[0] = asInteger(dc);
  // Copied before the failure check, so a test can examine the requested format even when the
  // choice is made to fail.
  state().chosenDescriptor = *descriptor;
  call.result = fails(Fn::ChoosePixelFormat) || dc != fake::deviceContextHandle() ? 0 : 7;
  return static_cast<int>(call.result);
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  Call& call = record(Fn::SetPixelFormat);
  call.i[0] = asInteger(dc);
  call.i[1] = format;
  // Format 0 is what a failed ChoosePixelFormat returns. A program that passes it on fails here,
  // pixelFormat is not set, and with none set earlier wglCreateContext fails too.
  if (fails(Fn::SetPixelFormat) || dc != fake::deviceContextHandle() || format == 0) {
    return FALSE;
  }
  state().pixelFormat = format;
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
  Call& call = record(Fn::SwapBuffers);
  call.i[0] = asInteger(dc);
  State& s = state();
  // Counted even when the swap is made to fail, so queued messages still become available and the
  // limit below still ends a loop that ignores the failure. With a limit of 3, the fourth call
  // aborts.
  ++s.framesPresented;
  if (s.framesPresented > s.frameLimit) {
    std::fprintf(stderr, "fake platform: %u frames presented and no quit: stopping the loop\n",
                 s.framesPresented);
    std::abort();
  }
  call.result = fails(Fn::SwapBuffers) || s.windowDestroyed ? FALSE : TRUE;
  return static_cast<BOOL>(call.result);
}

HGLRC WINAPI wglCreateContext(HDC dc) {
  Call& call = record(Fn::wglCreateContext);
  call.i[0] = asInteger(dc);
  State& s = state();
  if (fails(Fn::wglCreateContext) || dc != fake::deviceContextHandle() || s.pixelFormat == 0) {
    return nullptr;
  }
  s.contextExists = true;
  call.result = asInteger(fake::renderingContextHandle());
  return fake::renderingContextHandle();
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
  Call& call = record(Fn::wglMakeCurrent);
  call.i[0] = asInteger(dc);
  call.i[1] = asInteger(context);
  if (fails(Fn::wglMakeCurrent)) {
    return FALSE;
  }
  // A null context is the way to release the current one: it succeeds, and leaves no context
  // current.
  state().contextCurrent = context != nullptr;
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
  Call& call = record(Fn::wglDeleteContext);
  call.i[0] = asInteger(context);
  // A second deletion finds no context and returns FALSE, so deleting twice shows in the recorded
  // result.
  if (fails(Fn::wglDeleteContext) || !state().contextExists) {
    return FALSE;
  }
  state().contextExists = false;
  call.result = TRUE;
  return TRUE;
}
