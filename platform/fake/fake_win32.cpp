// The Win32, WGL and kernel32 side of the recording backend: the module
// handle and the counter, one window class and one window with their message
// queue and window procedure, the message box, and the pixel format, buffer
// swap and OpenGL context of the window's device context. A test scripts the
// counter's readings and the queued messages here.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_record.h"

namespace fake {
namespace {

// Flags that the program does not pass and the fake does not model.
constexpr DWORD visibleStyle = 0x10000000;  // WS_VISIBLE
// The mask keeps the button choice and drops the icon and other flags: MB_ICONERROR (0x10) gives
// 0, which equals MB_OK and passes, while MB_YESNO (4) stops the test.
constexpr UINT messageBoxButtons = 0x000F;  // MB_TYPEMASK: which buttons a box has

// Scripted readings are used up first, then each call adds counterStep to the last one handed out.
// A script of 100 and 250 with a step of 1 reads 100, 250, 251, 252; a fresh state without a
// script starts at 1.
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

// SwapBuffers calls are the clock: a message queued for 3 frames is held back while
// framesPresented is 0, 1 or 2 and can be retrieved after the third swap.
bool isAvailable(const ScriptedMessage& scripted) {
  return scripted.availableAfterFrames <= state().framesPresented;
}

}  // namespace

// Readings are appended, so a second script continues the first instead of replacing what is still
// unread.
void scriptCounter(std::initializer_list<LONGLONG> readings) {
  for (const LONGLONG reading : readings) {
    state().counterScript.push_back(reading);
  }
}

// Queueing does not check that the window exists; DispatchMessageA does that on delivery. Order
// matters, since PeekMessageA looks only at the front: a message waiting for frame 5 holds back
// one behind it that is available at once.
void queueMessage(UINT message, unsigned availableAfterFrames, WPARAM wParam, LPARAM lParam) {
  MSG queued{};
  queued.hwnd = windowHandle();
  queued.message = message;
  queued.wParam = wParam;
  queued.lParam = lParam;
  state().messages.push_back({queued, availableAfterFrames});
}

}  // namespace fake

using fake::Arg;
using fake::asInteger;
using fake::Call;
using fake::fails;
using fake::Fn;
using fake::record;
using fake::State;
using fake::state;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  Call& call = record(Fn::GetModuleHandleA);
  // A null name is stored as the string "(null)", so a test reads it with `Call::string`, not
  // `Call::arg`.
  call.with(Arg::moduleName, moduleName);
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
  // Recorded after the write, so the log holds what the caller received, 0 on failure included.
  call.with(Arg::frequency, frequency->QuadPart);
  call.result = failed ? FALSE : TRUE;
  return static_cast<BOOL>(call.result);
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  Call& call = record(Fn::QueryPerformanceCounter);
  // A failing call uses up no scripted reading, leaves the caller's value untouched and records no
  // `reading`, so asking its record for one stops the test.
  if (fails(Fn::QueryPerformanceCounter)) {
    call.result = FALSE;
    return FALSE;
  }
  count->QuadPart = fake::nextCounterReading();
  call.with(Arg::reading, count->QuadPart);
  call.result = TRUE;
  return TRUE;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  Call& call = record(Fn::RegisterClassA);
  call.with(Arg::className, windowClass->lpszClassName).with(Arg::style, windowClass->style);
  if (fails(Fn::RegisterClassA)) {
    return 0;
  }
  State& s = state();
  s.classRegistered = true;
  // The copy keeps the window procedure that DispatchMessageA and DefWindowProcA call later. It
  // holds only a pointer to the class name, so the text is copied separately for CreateWindowExA
  // to compare by content. A later registration replaces this one.
  s.registeredClass = *windowClass;
  s.registeredClassName = windowClass->lpszClassName;
  call.result = 1;
  return 1;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  Call& call = record(Fn::CreateWindowExA);
  call.with(Arg::exStyle, exStyle)
      .with(Arg::className, className)
      .with(Arg::windowName, windowName)
      .with(Arg::style, style)
      .with(Arg::x, x)
      .with(Arg::y, y)
      .with(Arg::width, width)
      .with(Arg::height, height)
      .with(Arg::parent, parent)
      .with(Arg::menu, menu)
      .with(Arg::instance, instance)
      .with(Arg::param, param);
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
  // Creation only sets state: no WM_CREATE or other message reaches the window procedure here.
  s.windowExists = true;
  call.result = asInteger(fake::windowHandle());
  return fake::windowHandle();
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  Call& call = record(Fn::ShowWindow);
  call.with(Arg::window, window).with(Arg::showCommand, showCommand);
  if (showCommand != SW_SHOWNORMAL) {
    fake::unmodelled(Fn::ShowWindow, "a command other than SW_SHOWNORMAL");
  }
  // The result is the visibility before the call, not success: FALSE the first time, TRUE on a
  // repeat.
  const bool wasVisible = state().windowVisible;
  state().windowVisible = true;
  call.result = wasVisible ? TRUE : FALSE;
  return static_cast<BOOL>(call.result);
}

int WINAPI ShowCursor(BOOL show) {
  Call& call = record(Fn::ShowCursor);
  call.with(Arg::show, show);
  // The count starts at 0, so one hiding call returns -1 and a showing call after it returns 0.
  state().cursorCount += show ? 1 : -1;
  call.result = state().cursorCount;
  return state().cursorCount;
}

HDC WINAPI GetDC(HWND window) {
  Call& call = record(Fn::GetDC).with(Arg::window, window);
  HDC result =
      fails(Fn::GetDC) || window != fake::windowHandle() ? nullptr : fake::deviceContextHandle();
  call.result = asInteger(result);
  return result;
}

HWND WINAPI WindowFromDC(HDC dc) {
  Call& call = record(Fn::WindowFromDC).with(Arg::dc, dc);
  HWND result =
      fails(Fn::WindowFromDC) || dc != fake::deviceContextHandle() ? nullptr : fake::windowHandle();
  call.result = asInteger(result);
  return result;
}

BOOL WINAPI PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  Call& call = record(Fn::PeekMessageA);
  call.with(Arg::window, window)
      .with(Arg::filterMin, filterMin)
      .with(Arg::filterMax, filterMax)
      .with(Arg::remove, remove);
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
  // When the front message is still waiting for its frame, the quit branch is tried next, so a
  // posted quit overtakes messages scripted for later frames.
  if (!s.messages.empty() && fake::isAvailable(s.messages.front())) {
    *message = s.messages.front().message;
    // Without PM_REMOVE the message stays at the front and the next peek returns it again.
    if (remove & PM_REMOVE) {
      s.messages.pop_front();
    }
  } else if (s.quitPosted) {
    // WM_QUIT comes once the queue is otherwise empty.
    *message = MSG{};
    message->message = WM_QUIT;
    message->wParam = static_cast<WPARAM>(s.quitCode);
    if (remove & PM_REMOVE) {
      // Clearing the flag delivers WM_QUIT once; later peeks find nothing unless PostQuitMessage
      // is called again.
      s.quitPosted = false;
    }
  } else {
    call.result = FALSE;
    return FALSE;
  }
  // What it retrieved.
  call.with(Arg::message, message->message).with(Arg::wParam, message->wParam);
  call.result = TRUE;
  return TRUE;
}

// FALSE means that nothing was translated: no character message is added to the queue.
BOOL WINAPI TranslateMessage(const MSG* message) {
  record(Fn::TranslateMessage).with(Arg::message, message->message);
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  Call& call = record(Fn::DispatchMessageA).with(Arg::message, message->message);
  State& s = state();
  // windowExists stays true after destruction, so both flags are tested. WM_QUIT has a null hwnd
  // and therefore never reaches the window procedure.
  if (message->hwnd != fake::windowHandle() || !s.windowExists || s.windowDestroyed) {
    return 0;
  }
  // LRESULT is as wide as a pointer: the 32-bit builds' is narrower than
  // the record's integer.
  const LRESULT result = s.registeredClass.lpfnWndProc(message->hwnd, message->message,
                                                       message->wParam, message->lParam);
  call.result = result;
  return result;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  record(Fn::DefWindowProcA)
      .with(Arg::window, window)
      .with(Arg::message, message)
      .with(Arg::wParam, wParam)
      .with(Arg::lParam, lParam);
  State& s = state();
  // WM_DESTROY goes straight to the procedure, so the log shows no peek or dispatch for it. The
  // destroyed flag is set after that call returns, and a second WM_CLOSE then does nothing.
  if (message == WM_CLOSE && window == fake::windowHandle() && !s.windowDestroyed) {
    // Destroying the window sends WM_DESTROY to its procedure first.
    s.registeredClass.lpfnWndProc(window, WM_DESTROY, 0, 0);
    s.windowDestroyed = true;
    s.windowVisible = false;
  }
  return 0;
}

void WINAPI PostQuitMessage(int exitCode) {
  record(Fn::PostQuitMessage).with(Arg::exitCode, exitCode);
  // Nothing enters the message queue; PeekMessageA builds WM_QUIT from this flag and the code.
  state().quitPosted = true;
  state().quitCode = exitCode;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Call& call = record(Fn::MessageBoxA);
  call.with(Arg::owner, owner)
      .with(Arg::text, text)
      .with(Arg::caption, caption)
      .with(Arg::type, type);
  if ((type & fake::messageBoxButtons) != MB_OK) {
    fake::unmodelled(Fn::MessageBoxA,
                     "buttons other than OK (the box is always dismissed with OK)");
  }
  call.result = fails(Fn::MessageBoxA) ? 0 : IDOK;
  return static_cast<int>(call.result);
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
  Call& call = record(Fn::ChoosePixelFormat).with(Arg::dc, dc);
  // The descriptor is kept even when the call fails, so a test can still inspect what was asked.
  state().chosenDescriptor = *descriptor;
  call.result = fails(Fn::ChoosePixelFormat) || dc != fake::deviceContextHandle() ? 0 : 7;
  return static_cast<int>(call.result);
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  Call& call = record(Fn::SetPixelFormat).with(Arg::dc, dc).with(Arg::format, format);
  // Format 0 is the failure value of ChoosePixelFormat; any other number is accepted.
  if (fails(Fn::SetPixelFormat) || dc != fake::deviceContextHandle() || format == 0) {
    return FALSE;
  }
  state().pixelFormat = format;
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
  Call& call = record(Fn::SwapBuffers).with(Arg::dc, dc);
  State& s = state();
  // Failed swaps count too, so they release scripted messages and run towards frameLimit. With a
  // limit of 100000, call 100001 stops the test.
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
  Call& call = record(Fn::wglCreateContext).with(Arg::dc, dc);
  State& s = state();
  // SetPixelFormat must have succeeded first, because pixelFormat is 0 until then.
  if (fails(Fn::wglCreateContext) || dc != fake::deviceContextHandle() || s.pixelFormat == 0) {
    return nullptr;
  }
  s.contextExists = true;
  call.result = asInteger(fake::renderingContextHandle());
  return fake::renderingContextHandle();
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
  Call& call = record(Fn::wglMakeCurrent).with(Arg::dc, dc).with(Arg::context, context);
  // Neither handle is checked, so releasing the context with a null one succeeds as well.
  if (fails(Fn::wglMakeCurrent)) {
    return FALSE;
  }
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
  Call& call = record(Fn::wglDeleteContext).with(Arg::context, context);
  // A second deletion fails, since the first cleared contextExists.
  if (fails(Fn::wglDeleteContext) || !state().contextExists) {
    return FALSE;
  }
  state().contextExists = false;
  call.result = TRUE;
  return TRUE;
}
