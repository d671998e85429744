// The message and frame loop, the window procedure, the shutdown and the exit
// status, run through WinMain on the recording backend.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"

namespace {

using fake::Arg;
using fake::Fn;

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
  }
  // WinMain deleted both objects; only the pointers are left.
  void TearDown() override {
    renderer = nullptr;
    frameClock = nullptr;
  }

  int runWinMain() { return WinMain(nullptr, nullptr, nullptr, 0); }

  // Index of the first call of `fn` at or after `from`, or -1.
  static std::ptrdiff_t find(Fn fn, std::size_t from = 0) {
    const std::vector<fake::Call>& c = fake::calls();
    for (std::size_t k = from; k < c.size(); ++k) {
      if (c[k].fn == fn) {
        return static_cast<std::ptrdiff_t>(k);
      }
    }
    return -1;
  }
};

struct QueuedCase {
  const char* name;
  unsigned messages;
};

class QueuedMessagesTest : public FrameLoopTest,
                           public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedMessagesTest, EachTakesOneIterationBeforeTheNextFrame) {
  const unsigned n = GetParam().messages;
  for (unsigned k = 0; k < n; ++k) {
    fake::queueMessage(WM_USER + k);
  }
  fake::queueMessage(WM_CLOSE, 1);
  EXPECT_EQ(runWinMain(), 0);

  // From the loop's first peek to the first frame's clear: n messages, each
  // peeked, translated and dispatched, then one peek that finds nothing.
  const std::vector<fake::Call>& c = fake::calls();
  std::size_t k = static_cast<std::size_t>(find(Fn::PeekMessageA));
  for (unsigned m = 0; m < n; ++m) {
    ASSERT_EQ(c[k].fn, Fn::PeekMessageA);
    EXPECT_EQ(c[k].result, TRUE);
    EXPECT_EQ(c[k].arg(Arg::message), WM_USER + m);
    EXPECT_EQ(c[k + 1].fn, Fn::TranslateMessage);
    EXPECT_EQ(c[k + 2].fn, Fn::DispatchMessageA);
    EXPECT_EQ(c[k + 3].fn, Fn::DefWindowProcA);
    EXPECT_EQ(c[k + 3].arg(Arg::message), WM_USER + m);
    k += 4;
  }
  ASSERT_EQ(c[k].fn, Fn::PeekMessageA);
  EXPECT_EQ(c[k].result, FALSE);
  // The frame: the keyboard, the mouse's drain, then the drawing.
  EXPECT_EQ(c[k + 1].fn, Fn::GetDeviceState);
  EXPECT_EQ(c[k + 2].fn, Fn::GetDeviceData);
  EXPECT_EQ(c[k + 3].fn, Fn::glClear);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 1u);
}

INSTANTIATE_TEST_SUITE_P(Loop, QueuedMessagesTest,
                         ::testing::Values(QueuedCase{"none", 0}, QueuedCase{"one", 1},
                                           QueuedCase{"three", 3}),
                         CaseName());

TEST_F(FrameLoopTest, AFrameDrawsThenTicksTheClock) {
  fake::queueMessage(WM_CLOSE, 3);
  ASSERT_EQ(runWinMain(), 0);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 3u);
  const std::vector<fake::Call>& c = fake::calls();
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (c[k].fn == Fn::SwapBuffers) {
      // drawFrame presents, then the clock ticks with one counter reading,
      // then the loop peeks again.
      ASSERT_LT(k + 2, c.size());
      EXPECT_EQ(c[k + 1].fn, Fn::QueryPerformanceCounter);
      EXPECT_EQ(c[k + 2].fn, Fn::PeekMessageA);
    }
  }
}

// Every peek looks at the thread's whole queue (any window, any message) and
// takes the message out.
TEST_F(FrameLoopTest, EveryPeekIsForAnyWindowAndRemoves) {
  fake::queueMessage(WM_USER);
  fake::queueMessage(WM_CLOSE, 2);
  ASSERT_EQ(runWinMain(), 0);
  const std::vector<fake::Call> peeks = fake::callsOf(Fn::PeekMessageA);
  ASSERT_GE(peeks.size(), 5u);
  for (const fake::Call& peek : peeks) {
    EXPECT_EQ(peek.arg(Arg::window), 0);
    EXPECT_EQ(peek.arg(Arg::filterMin), 0);
    EXPECT_EQ(peek.arg(Arg::filterMax), 0);
    EXPECT_EQ(peek.arg(Arg::remove), PM_REMOVE);
  }
}

// Without a performance counter the clock's start fails; the start-up goes on
// regardless, sets the projection and runs its frames.
TEST_F(FrameLoopTest, AClockThatCannotStartDoesNotStopTheProgram) {
  fake::setFailing(Fn::QueryPerformanceFrequency);
  fake::queueMessage(WM_CLOSE, 2);
  EXPECT_EQ(runWinMain(), 0);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 2u);
  const std::ptrdiff_t start = fake::indexOf(Fn::QueryPerformanceFrequency);
  ASSERT_GE(start, 0);
  EXPECT_EQ(fake::calls()[static_cast<std::size_t>(start) + 1].fn, Fn::glViewport)
      << "the projection is set right after the clock's start";
}

TEST_F(FrameLoopTest, AFrameOrbitsTheCameraBeforeItDraws) {
  orbitRequest[OrbitRight] = 1;
  fake::queueMessage(WM_CLOSE, 1);
  ASSERT_EQ(runWinMain(), 0);
  const fake::Call& lookAt = fake::calls()[static_cast<std::size_t>(fake::indexOf(Fn::gluLookAt))];
  EXPECT_NEAR(lookAt.real(Arg::eyeX), 11.94671, 1e-5);
  EXPECT_NEAR(lookAt.real(Arg::eyeZ), 18.90175, 1e-5);
  EXPECT_EQ(orbitRequest[OrbitRight], 0);
}

TEST_F(FrameLoopTest, ClosingTheWindowQuitsAndShutsDownInOrder) {
  fake::queueMessage(WM_CLOSE, 2);
  watchDeletions(true);
  const int status = runWinMain();
  watchDeletions(false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 2u);

  // The close: quit posted, the default handling destroys the window, whose
  // WM_DESTROY posts quit again; WM_QUIT comes next and no frame runs after.
  const std::vector<fake::Call>& c = fake::calls();
  const std::size_t close = static_cast<std::size_t>(find(Fn::DispatchMessageA));
  const std::vector<Fn> expected = {
      Fn::DispatchMessageA, Fn::PostQuitMessage, Fn::DefWindowProcA, Fn::PostQuitMessage,
      Fn::DefWindowProcA, Fn::PeekMessageA, Fn::TranslateMessage, Fn::DispatchMessageA,
      // shutdown: the context, then (after the two deletions) the input devices
      Fn::wglMakeCurrent, Fn::wglDeleteContext, Fn::Unacquire, Fn::Release, Fn::Unacquire,
      Fn::Release, Fn::Release};
  const std::vector<Fn> tail = fake::sequence();
  ASSERT_EQ(tail.size(), close + expected.size());
  EXPECT_EQ(std::vector<Fn>(tail.begin() + static_cast<std::ptrdiff_t>(close), tail.end()),
            expected);
  EXPECT_EQ(c[close].arg(Arg::message), WM_CLOSE);
  EXPECT_EQ(c[close + 1].arg(Arg::exitCode), 0);
  EXPECT_EQ(c[close + 2].arg(Arg::message), WM_CLOSE);
  EXPECT_EQ(c[close + 3].arg(Arg::exitCode), 0);
  EXPECT_EQ(c[close + 4].arg(Arg::message), WM_DESTROY);
  EXPECT_EQ(c[close + 5].arg(Arg::message), WM_QUIT);
  EXPECT_EQ(fake::count(Fn::PostQuitMessage), 2u);
  EXPECT_TRUE(fake::state().windowDestroyed);

  // Context, renderer, clock, input: the two objects go after the context is
  // released and before the devices are.
  const std::size_t contextReleased = static_cast<std::size_t>(find(Fn::wglDeleteContext)) + 1;
  const void* const rendererObject = renderer;
  const void* const clockObject = frameClock;
  std::vector<const void*> deleted;
  for (const Deletion& d : deletions()) {
    if (d.object == rendererObject || d.object == clockObject) {
      deleted.push_back(d.object);
      EXPECT_EQ(d.callsBefore, contextReleased);
    }
  }
  const std::vector<const void*> expectedOrder = {rendererObject, clockObject};
  EXPECT_EQ(deleted, expectedOrder);
  EXPECT_EQ(c[contextReleased].arg(Arg::object), static_cast<std::int64_t>(fake::Device::Keyboard));
  EXPECT_EQ(c[contextReleased + 2].arg(Arg::object),
            static_cast<std::int64_t>(fake::Device::Mouse));
  EXPECT_EQ(c.back().arg(Arg::object), static_cast<std::int64_t>(fake::Device::DirectInput));
  EXPECT_FALSE(fake::device(fake::Device::DirectInput).exists()) << "everything released";
}

TEST_F(FrameLoopTest, DestroyingTheWindowPostsQuit) {
  fake::queueMessage(WM_DESTROY, 1);
  EXPECT_EQ(runWinMain(), 0);
  EXPECT_EQ(fake::count(Fn::PostQuitMessage), 1u);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 1u);
}

TEST_F(FrameLoopTest, TheStatusIsTheQuitMessagesCode) {
  fake::queueMessage(WM_QUIT, 1, 7);
  EXPECT_EQ(runWinMain(), 7);
  EXPECT_EQ(fake::count(Fn::SwapBuffers), 1u);
  EXPECT_EQ(fake::count(Fn::wglDeleteContext), 1u);
}

}  // namespace
