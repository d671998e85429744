// The process entry: start-up, the message and frame loop, shutdown.
#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"

namespace {

// Status for a start-up that could not make its window: a failure, not 0.
constexpr int startupFailedStatus = 1;

void runFrame() {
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
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!createMainWindow()) {
    return startupFailedStatus;
  }
  const int status = runFrameLoop();
  shutDown();
  return status;
}
