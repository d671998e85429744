// The real backend's records of the one window class, window and event the
// program makes: a second of each is refused with a line on stderr, and a
// late call on the destroyed window fails cleanly. Runs on SDL's offscreen
// video driver, which needs no display (set for these tests in CMake).
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

// Counted over the whole process and not reset. Both tests also register a class and make a window
// and expect success, though a second of either is refused, so each test needs a process of its
// own.
int destroyMessages = 0;

// Handling WM_CLOSE in DefWindowProcA destroys the window, which sends WM_DESTROY back to this
// procedure; that is how the count rises.
LRESULT CALLBACK countDestroys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ++destroyMessages;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM registerClass(const char* name) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = countDestroys;
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass);
}

HWND createWindow(const char* className) {
  return CreateWindowExA(0, className, "Veltrix", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// What the backend writes on stderr while `call` runs.
template <typename Call>
std::string stderrOf(Call call) {
  testing::internal::CaptureStderr();
  call();
  return testing::internal::GetCapturedStderr();
}

TEST(SdlRecords, ASecondClassWindowOrEventIsRefusedAndSaysSo) {
  ASSERT_NE(registerClass("c"), 0);
  // Starts nonzero so that the 0 expected below has to come from the refused call; the second
  // window and event handles start out non-null for the same reason.
  ATOM second = 1;
  const std::string classLine = stderrOf([&] { second = registerClass("d"); });
  EXPECT_EQ(second, 0);
  EXPECT_NE(classLine.find("second window class"), std::string::npos) << classLine;

  // Both wrong names are tried before any window exists, so the class name and not the one-window
  // limit is what refuses them.
  EXPECT_EQ(createWindow("d"), nullptr) << "the refused class";
  EXPECT_EQ(createWindow("C"), nullptr) << "class names are compared as they are";
  HWND window = createWindow("c");
  ASSERT_NE(window, nullptr);
  HWND secondWindow = window;
  const std::string windowLine = stderrOf([&] { secondWindow = createWindow("c"); });
  EXPECT_EQ(secondWindow, nullptr);
  EXPECT_NE(windowLine.find("second window"), std::string::npos) << windowLine;
  EXPECT_NE(GetDC(window), nullptr) << "the first window is untouched";

  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE secondEvent = event;
  const std::string eventLine =
      stderrOf([&] { secondEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr); });
  EXPECT_EQ(secondEvent, nullptr);
  EXPECT_NE(eventLine.find("second event"), std::string::npos) << eventLine;
}

TEST(SdlRecords, ADestroyedWindowTakesNoMoreCallsAndIsNotMadeAgain) {
  ASSERT_NE(registerClass("c"), 0);
  HWND window = createWindow("c");
  ASSERT_NE(window, nullptr);
  // Kept past the window's destruction: the calls further down pass this old handle.
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  ASSERT_EQ(WindowFromDC(dc), window);

  DefWindowProcA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(destroyMessages, 1);
  DefWindowProcA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(destroyMessages, 1) << "destroyed once";

  EXPECT_EQ(ShowWindow(window, SW_SHOWNORMAL), FALSE);
  EXPECT_EQ(GetDC(window), nullptr);
  EXPECT_EQ(WindowFromDC(dc), nullptr);
  PIXELFORMATDESCRIPTOR request{};
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
  EXPECT_EQ(SetPixelFormat(dc, 1, &request), FALSE);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_EQ(SwapBuffers(dc), FALSE);
  // Made by hand with the old handle. If it reached countDestroys, WM_CLOSE would go on to
  // DefWindowProcA again.
  MSG close{window, WM_CLOSE, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&close), 0);
  EXPECT_EQ(destroyMessages, 1) << "a message that outlives its window goes nowhere";

  // What the refusal writes to stderr is captured and dropped, so no wording is checked here,
  // unlike in the test above.
  testing::internal::CaptureStderr();
  EXPECT_EQ(createWindow("c"), nullptr) << "the record is not reused";
  testing::internal::GetCapturedStderr();
}

}  // namespace
