// The process entry: start-up, the message and frame loop, shutdown.
#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "input/devices.h"
#include "input/key_bindings.h"

namespace {

// Status for a start-up that could not make its window or open the keyboard
// or the mouse: a failure, not 0.
constexpr int startupFailedStatus = 1;

void runFrame() {
  pollKeyboard();
  pollMouse();
  renderer->orbitCamera();
  renderer->drawFrame();
  frameClock->tick();
}

// Handles one message per pass while messages wait, and runs a frame in every
// pass that finds the queue empty. Never blocks. Returns the quit code.
int runFrameLoop() {
  MSG message{};
  bool running = true;
  while (running) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        running = false;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      runFrame();
    }
  }
  return static_cast<int>(message.wParam);
}

void shutDown() {
  renderer->destroyContext();
  delete renderer;
  delete frameClock;
  releaseInput();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!createMainWindow()) {
    return startupFailedStatus;
  }
  // The mouse is opened only once the keyboard is. Without either the window
  // has appeared, but no frame runs.
  if (!initKeyboard() || !initMouse()) {
    shutDown();
    return startupFailedStatus;
  }
  const int status = runFrameLoop();
  shutDown();
  return status;
}
