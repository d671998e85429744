// Start-up: the order of createMainWindow, the context failures that end the
// process, and a window that cannot be made.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "cube/cubies.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

using fake::Fn;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
  }
  void TearDown() override { releaseShellObjects(); }
};

TEST_F(StartupTest, CreateMainWindowRunsItsStepsInOrder) {
  ASSERT_TRUE(createMainWindow());
  const std::vector<Fn> expected = {Fn::GetModuleHandleA, Fn::RegisterClassA, Fn::ShowCursor,
                                    Fn::CreateWindowExA, Fn::GetDC,
                                    // createContext
                                    Fn::ChoosePixelFormat, Fn::SetPixelFormat, Fn::wglCreateContext,
                                    Fn::wglMakeCurrent, Fn::ShowWindow,
                                    // initScene
                                    Fn::glDepthFunc, Fn::glClearDepth, Fn::glEnable, Fn::glHint,
                                    Fn::glHint, Fn::glCullFace, Fn::glFrontFace, Fn::glEnable,
                                    // the clock's start
                                    Fn::QueryPerformanceFrequency, Fn::QueryPerformanceCounter,
                                    // setProjection
                                    Fn::glViewport, Fn::glMatrixMode, Fn::glLoadIdentity,
                                    Fn::gluPerspective, Fn::glMatrixMode, Fn::glLoadIdentity};
  EXPECT_EQ(fake::sequence(), expected);
  ASSERT_EQ(fake::calls().size(), expected.size());

  const std::vector<fake::Call>& c = fake::calls();
  EXPECT_EQ(c[0].text[0], "(null)");
  EXPECT_EQ(appInstance, fake::instanceHandle());
  EXPECT_EQ(c[2].i[0], FALSE);

  const WNDCLASSA& wc = fake::state().registeredClass;
  EXPECT_EQ(fake::state().registeredClassName, "c");
  EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(wc.lpfnWndProc, &windowProc);
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_EQ(wc.cbWndExtra, 0);
  EXPECT_EQ(wc.hInstance, fake::instanceHandle());
  EXPECT_EQ(wc.hIcon, nullptr);
  EXPECT_EQ(wc.hCursor, nullptr);
  EXPECT_EQ(wc.hbrBackground, nullptr);
  EXPECT_EQ(wc.lpszMenuName, nullptr);

  // exStyle, style, x, y, width, height, parent, menu, instance, param
  const fake::Call& create = c[3];
  EXPECT_EQ(create.text[0], "c");
  EXPECT_EQ(create.text[1], "Veltrix ou cube hongrois");
  const std::array<std::int64_t, 10> createArgs = {
      0, WS_OVERLAPPED, 0, 0, 800, 600, 0, 0, fake::asInteger(fake::instanceHandle()), 0};
  EXPECT_EQ(create.i, createArgs);
  EXPECT_EQ(mainWindow, fake::windowHandle());
  EXPECT_EQ(windowDC, fake::deviceContextHandle());

  const PIXELFORMATDESCRIPTOR& pfd = fake::state().chosenDescriptor;
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 1);
  EXPECT_EQ(pfd.dwFlags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(pfd.cColorBits, 32);
  EXPECT_EQ(pfd.cDepthBits, 32);
  PIXELFORMATDESCRIPTOR rest = pfd;
  rest.nSize = rest.nVersion = 0;
  rest.dwFlags = 0;
  rest.cColorBits = rest.cDepthBits = 0;
  const PIXELFORMATDESCRIPTOR zero{};
  EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0) << "every other field is 0";

  EXPECT_EQ(c[6].i[1], 7) << "SetPixelFormat gets the chosen index";
  EXPECT_EQ(renderer->pixelFormatIndex, 7);
  EXPECT_EQ(renderer->renderingContext, fake::renderingContextHandle());
  EXPECT_EQ(c[8].i[0], fake::asInteger(fake::deviceContextHandle()));
  EXPECT_EQ(c[8].i[1], fake::asInteger(fake::renderingContextHandle()));
  EXPECT_EQ(c[9].i[1], SW_SHOWNORMAL);

  const std::int64_t sceneArgs[][2] = {{GL_LEQUAL, 0},
                                       {0, 0},
                                       {GL_DEPTH_TEST, 0},
                                       {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                                       {GL_POINT_SMOOTH_HINT, GL_NICEST},
                                       {GL_BACK, 0},
                                       {GL_CCW, 0},
                                       {GL_CULL_FACE, 0}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(c[10 + k].i[0], sceneArgs[k][0]) << fake::fnName(c[10 + k].fn);
    EXPECT_EQ(c[10 + k].i[1], sceneArgs[k][1]) << fake::fnName(c[10 + k].fn);
  }
  EXPECT_EQ(c[11].d[0], 1.0);

  EXPECT_EQ(c[20].i[2], 800);
  EXPECT_EQ(c[20].i[3], 600);

  // The scene: camera start values, the cubies and the reference quads built.
  EXPECT_EQ(cameraEye.x, 10.0f);
  EXPECT_EQ(cameraEye.y, 10.0f);
  EXPECT_EQ(cameraEye.z, 20.0f);
  EXPECT_EQ(cameraTarget.x, 0.0f);
  EXPECT_EQ(cameraUp.y, 1.0f);
  EXPECT_EQ(cubies[26].vertices[6].x, 3.1f);
  EXPECT_EQ(sideReferenceQuads[5][3].z, -3.1f);
  EXPECT_EQ(frameClock->periodStart.QuadPart, 1);
}

// Each way the rendering context can fail: one box, then status -1 through
// the runtime's exit, with nothing of the later start-up run.
struct ContextFailure {
  const char* name;
  Fn failing;
  const char* text;
  Fn lastBeforeTheBox;
};

class ContextFailureTest : public StartupTest,
                           public ::testing::WithParamInterface<ContextFailure> {};

TEST_P(ContextFailureTest, ShowsOneBoxAndEndsWithStatusMinusOne) {
  const ContextFailure& f = GetParam();
  fake::setFailing(f.failing);
  const ChildOutcome outcome = runInChild([] { WinMain(nullptr, nullptr, nullptr, 0); });

  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 255);
  EXPECT_TRUE(outcome.exitHandlersRan);
  std::vector<ChildCall> boxes;
  for (const ChildCall& call : outcome.calls) {
    if (call.fn == "MessageBoxA") {
      boxes.push_back(call);
    }
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text0, f.text);
  EXPECT_EQ(boxes[0].text1, "Erreur.");
  EXPECT_EQ(boxes[0].i0, fake::asInteger(fake::windowHandle())) << "owned by the main window";
  EXPECT_EQ(boxes[0].i1, MB_ICONERROR | MB_OK);

  // The box is the last thing the program does: WindowFromDC names its owner
  // right before it, after the call that failed.
  ASSERT_GE(outcome.calls.size(), 3u);
  const std::size_t n = outcome.calls.size();
  EXPECT_EQ(outcome.calls[n - 1].fn, "MessageBoxA");
  EXPECT_EQ(outcome.calls[n - 2].fn, "WindowFromDC");
  EXPECT_EQ(outcome.calls[n - 3].fn, fake::fnName(f.lastBeforeTheBox));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ContextFailureTest,
    ::testing::Values(ContextFailure{"noPixelFormat", Fn::ChoosePixelFormat,
                                     "DC et pixelformat incompatibles (1).", Fn::ChoosePixelFormat},
                      ContextFailure{"pixelFormatRefused", Fn::SetPixelFormat,
                                     "DC et pixelformat incompatibles (2).", Fn::SetPixelFormat},
                      ContextFailure{"noRenderingContext", Fn::wglCreateContext,
                                     "Impossible de cr\xE9"
                                     "er le rendering context",
                                     Fn::wglCreateContext}),
    CaseName());

TEST_F(StartupTest, TheThirdTextIsWindows1252) {
  fake::setFailing(Fn::wglCreateContext);
  const ChildOutcome outcome = runInChild([] { WinMain(nullptr, nullptr, nullptr, 0); });
  ASSERT_FALSE(outcome.calls.empty());
  const std::string& text = outcome.calls.back().text0;
  ASSERT_EQ(text.size(), 40u);
  EXPECT_EQ(static_cast<unsigned char>(text[16]), 0xE9);
}

// A window that cannot be made ends the program with status 1: no box, no
// context, the cursor already hidden.
struct WindowFailure {
  const char* name;
  Fn failing;
};

class WindowFailureTest : public StartupTest,
                          public ::testing::WithParamInterface<WindowFailure> {};

TEST_P(WindowFailureTest, ReturnsOneWithNothingShown) {
  fake::setFailing(GetParam().failing);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 1);
  const std::vector<Fn> expected = {Fn::GetModuleHandleA, Fn::RegisterClassA, Fn::ShowCursor,
                                    Fn::CreateWindowExA};
  EXPECT_EQ(fake::sequence(), expected);
  EXPECT_EQ(fake::state().cursorCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Failures, WindowFailureTest,
                         ::testing::Values(WindowFailure{"windowCreation", Fn::CreateWindowExA},
                                           WindowFailure{"classRegistration", Fn::RegisterClassA}),
                         CaseName());

TEST_F(StartupTest, DestroyingTheContextTwiceReleasesItOnce) {
  ASSERT_TRUE(createMainWindow());
  fake::clearCalls();
  renderer->destroyContext();
  renderer->destroyContext();
  const std::vector<Fn> expected = {Fn::wglMakeCurrent, Fn::wglDeleteContext};
  EXPECT_EQ(fake::sequence(), expected);
  EXPECT_EQ(fake::calls()[0].i[0], 0);
  EXPECT_EQ(fake::calls()[0].i[1], 0);
  EXPECT_EQ(renderer->renderingContext, nullptr);
}

}  // namespace
