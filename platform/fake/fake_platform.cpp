// The Win32, WGL and kernel32 side of the recording backend.
#include "platform/fake/fake_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

PlatformObject theInstance;
PlatformWindow theWindow;
PlatformDeviceContext theDeviceContext;
PlatformRenderingContext theRenderingContext;
PlatformObject theEvent;

const char* const fnNames[] = {
#define FAKE_FN_NAME(name) #name,
    FAKE_FUNCTIONS(FAKE_FN_NAME)
#undef FAKE_FN_NAME
};
static_assert(sizeof(fnNames) / sizeof(fnNames[0]) == static_cast<std::size_t>(Fn::Count),
              "one name per recorded function");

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
  return scripted.availableAfterFrames <= state().framesPresented;
}

}  // namespace

State& state() {
  static State theState;
  return theState;
}

void reset() {
  state() = State{};
  state().calls.reserve(1 << 16);
}

void clearCalls() {
  state().calls.clear();
}

void setFailing(Fn fn, bool failing) {
  state().failing[static_cast<std::size_t>(fn)] = failing;
}

void scriptCounter(std::initializer_list<LONGLONG> readings) {
  for (const LONGLONG reading : readings) {
    state().counterScript.push_back(reading);
  }
}

void queueMessage(UINT message, unsigned availableAfterFrames, WPARAM wParam, LPARAM lParam) {
  MSG queued{};
  queued.hwnd = windowHandle();
  queued.message = message;
  queued.wParam = wParam;
  queued.lParam = lParam;
  state().messages.push_back({queued, availableAfterFrames});
}

const char* fnName(Fn fn) {
  const auto index = static_cast<std::size_t>(fn);
  return index < static_cast<std::size_t>(Fn::Count) ? fnNames[index] : "?";
}

const std::vector<Call>& calls() {
  return state().calls;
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

Call& record(Fn fn) {
  State& s = state();
  if (s.calls.capacity() == 0) {
    s.calls.reserve(1 << 16);
  }
  s.calls.push_back(Call{fn, {}, {}, {}, 0});
  return s.calls.back();
}

bool fails(Fn fn) {
  return state().failing[static_cast<std::size_t>(fn)];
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
  call.text[0] = moduleName == nullptr ? "(null)" : moduleName;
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
  const bool wasVisible = state().windowVisible;
  state().windowVisible = true;
  call.result = wasVisible ? TRUE : FALSE;
  return static_cast<BOOL>(call.result);
}

int WINAPI ShowCursor(BOOL show) {
  Call& call = record(Fn::ShowCursor);
  call.i[0] = show;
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
  State& s = state();
  if (!s.messages.empty() && fake::isAvailable(s.messages.front())) {
    *message = s.messages.front().message;
    if (remove & PM_REMOVE) {
      s.messages.pop_front();
    }
  } else if (s.quitPosted) {
    // WM_QUIT comes once the queue is otherwise empty.
    *message = MSG{};
    message->message = WM_QUIT;
    message->wParam = static_cast<WPARAM>(s.quitCode);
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
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  Call& call = record(Fn::DispatchMessageA);
  call.i[0] = message->message;
  State& s = state();
  if (message->hwnd != fake::windowHandle() || !s.windowExists || s.windowDestroyed) {
    return 0;
  }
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
    s.windowDestroyed = true;
    s.windowVisible = false;
  }
  return 0;
}

void WINAPI PostQuitMessage(int exitCode) {
  Call& call = record(Fn::PostQuitMessage);
  call.i[0] = exitCode;
  state().quitPosted = true;
  state().quitCode = exitCode;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Call& call = record(Fn::MessageBoxA);
  call.i[0] = asInteger(owner);
  call.i[1] = type;
  call.text[0] = text;
  call.text[1] = caption;
  call.result = fails(Fn::MessageBoxA) ? 0 : IDOK;
  return static_cast<int>(call.result);
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
  Call& call = record(Fn::ChoosePixelFormat);
  call.i[0] = asInteger(dc);
  state().chosenDescriptor = *descriptor;
  call.result = fails(Fn::ChoosePixelFormat) || dc != fake::deviceContextHandle() ? 0 : 7;
  return static_cast<int>(call.result);
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  Call& call = record(Fn::SetPixelFormat);
  call.i[0] = asInteger(dc);
  call.i[1] = format;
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
  state().contextCurrent = context != nullptr;
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
  Call& call = record(Fn::wglDeleteContext);
  call.i[0] = asInteger(context);
  if (fails(Fn::wglDeleteContext) || !state().contextExists) {
    return FALSE;
  }
  state().contextExists = false;
  call.result = TRUE;
  return TRUE;
}
