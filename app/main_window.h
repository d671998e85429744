// The application shell: the one window, its device context, and the two
// objects made at start-up, as process-wide state.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class CubeRenderer;
class FrameClock;

// Outer size of the window, and the size given to setProjection.
constexpr std::int32_t windowWidth = 800;
constexpr std::int32_t windowHeight = 600;

extern HINSTANCE appInstance;  // from GetModuleHandleA of the null module name
extern HWND mainWindow;
extern HDC windowDC;  // taken once and held for the whole run
extern CubeRenderer* renderer;
extern FrameClock* frameClock;

// Registers the class, creates the window, the renderer, the clock and the
// rendering context, shows the window and sets up the scene. False when the
// window cannot be created. When the rendering context cannot be created the
// process ends here with status -1, after the error box.
bool createMainWindow();

// The window procedure of class "c": closing the window posts quit.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
