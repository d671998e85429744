#include "app/main_window.h"

#include <cstdlib>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"

HINSTANCE appInstance;
HWND mainWindow;
HDC windowDC;
CubeRenderer* renderer;
FrameClock* frameClock;

namespace {

const char* const windowClassName = "c";
const char* const windowTitle = "Veltrix ou cube hongrois";

void registerWindowClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = appInstance;
  windowClass.lpszClassName = windowClassName;
  // A failed registration shows up as a failed window creation.
  RegisterClassA(&windowClass);
}

}  // namespace

bool createMainWindow() {
  appInstance = GetModuleHandleA(nullptr);
  registerWindowClass();
  ShowCursor(FALSE);

  // Created hidden: caption and thin border, no system menu, not resizable.
  mainWindow = CreateWindowExA(0, windowClassName, windowTitle, WS_OVERLAPPED, 0, 0, windowWidth,
                               windowHeight, nullptr, nullptr, appInstance, nullptr);
  if (mainWindow == nullptr) {
    return false;
  }
  windowDC = GetDC(mainWindow);

  // Neither constructor does any work; createContext and start fill them.
  renderer = new CubeRenderer;
  frameClock = new FrameClock;
  if (!renderer->createContext()) {
    // The error box has been shown; nothing is released on this path.
    std::exit(-1);
  }

  ShowWindow(mainWindow, SW_SHOWNORMAL);
  renderer->initScene();
  frameClock->start();
  renderer->setProjection(static_cast<std::uint32_t>(windowWidth),
                          static_cast<std::uint32_t>(windowHeight));
  return true;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_DESTROY) {
    PostQuitMessage(0);
  }
  // The default handling of WM_CLOSE destroys the window.
  return DefWindowProcA(window, message, wParam, lParam);
}
