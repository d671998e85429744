// Start-up: the order of createMainWindow, the context failures that end the
// process, and a window that cannot be made.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "cube/cubies.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

using fake::Arg;
using fake::Fn;

// Each test starts from a reset fake and the program's start state, so neither recorded calls nor
// puzzle state carry over from the test before. The parameterised fixtures below inherit this.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
  }
  // Deleting a null pointer does nothing, so tests that made neither a renderer nor a clock need
  // no special case.
  void TearDown() override { releaseShellObjects(); }
};

// Compares the whole call log at once, so an added, missing or swapped call fails even when its
// arguments are right. The later checks then pick out single calls and the state they left behind.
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

  // Returns a copy, because auto drops the reference that at(0) gives into a temporary vector. For
  // a function called twice, such as glEnable, this reaches the first call alone, so those checks
  // use callsOf.
  const auto first = [](Fn fn) { return fake::callsOf(fn).at(0); };
  EXPECT_EQ(first(Fn::GetModuleHandleA).string(Arg::moduleName), "(null)");
  EXPECT_EQ(appInstance, fake::instanceHandle());
  EXPECT_EQ(first(Fn::ShowCursor).arg(Arg::show), FALSE);

  // The class name is compared through the fake's own string, not through the pointer in this
  // structure.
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

  const fake::Call create = first(Fn::CreateWindowExA);
  EXPECT_EQ(create.string(Arg::className), "c");
  EXPECT_EQ(create.string(Arg::windowName), "Veltrix ou cube hongrois");
  // Null pointers are logged as the integer 0, and the instance handle goes through asInteger for
  // the same reason: the log keeps handles as integers.
  const std::pair<Arg, std::int64_t> createArgs[] = {
      {Arg::exStyle, 0},
      {Arg::style, WS_OVERLAPPED},
      {Arg::x, 0},
      {Arg::y, 0},
      {Arg::width, 800},
      {Arg::height, 600},
      {Arg::parent, 0},
      {Arg::menu, 0},
      {Arg::instance, fake::asInteger(fake::instanceHandle())},
      {Arg::param, 0}};
  // All ten checks fail on the same source line, so the message has to name the argument.
  for (const auto& [name, value] : createArgs) {
    EXPECT_EQ(create.arg(name), value) << fake::argName(name);
  }
  EXPECT_EQ(mainWindow, fake::windowHandle());
  EXPECT_EQ(windowDC, fake::deviceContextHandle());

  const PIXELFORMATDESCRIPTOR& pfd = fake::state().chosenDescriptor;
  // 40 is the size of PIXELFORMATDESCRIPTOR: 8 bytes up to dwFlags, 20 single-byte fields and
  // three 4-byte masks.
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 1);
  EXPECT_EQ(pfd.dwFlags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(pfd.cColorBits, 32);
  EXPECT_EQ(pfd.cDepthBits, 32);
  // Clears the fields checked above and compares what is left with zeros, so a stray value in a
  // field not listed here also fails. iPixelType needs no clearing because PFD_TYPE_RGBA is 0, and
  // memcmp works because the structure has no padding.
  PIXELFORMATDESCRIPTOR rest = pfd;
  rest.nSize = rest.nVersion = 0;
  rest.dwFlags = 0;
  rest.cColorBits = rest.cDepthBits = 0;
  const PIXELFORMATDESCRIPTOR zero{};
  EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0) << "every other field is 0";

  EXPECT_EQ(first(Fn::SetPixelFormat).arg(Arg::format), 7)
      << "SetPixelFormat gets the chosen index";
  EXPECT_EQ(renderer->pixelFormatIndex, 7);
  EXPECT_EQ(renderer->renderingContext, fake::renderingContextHandle());
  const fake::Call makeCurrent = first(Fn::wglMakeCurrent);
  EXPECT_EQ(makeCurrent.arg(Arg::dc), fake::asInteger(fake::deviceContextHandle()));
  EXPECT_EQ(makeCurrent.arg(Arg::context), fake::asInteger(fake::renderingContextHandle()));
  EXPECT_EQ(first(Fn::ShowWindow).arg(Arg::showCommand), SW_SHOWNORMAL);

  // initScene's fixed state, in the order of the sequence above.
  EXPECT_EQ(first(Fn::glDepthFunc).arg(Arg::function), GL_LEQUAL);
  EXPECT_EQ(first(Fn::glClearDepth).real(Arg::depth), 1.0);
  // glEnable and glHint each occur twice in the sequence, so their calls are told apart by
  // position: the depth test is enabled before face culling.
  const std::vector<fake::Call> enables = fake::callsOf(Fn::glEnable);
  EXPECT_EQ(enables.at(0).arg(Arg::capability), GL_DEPTH_TEST);
  EXPECT_EQ(enables.at(1).arg(Arg::capability), GL_CULL_FACE);
  const std::vector<fake::Call> hints = fake::callsOf(Fn::glHint);
  EXPECT_EQ(hints.at(0).arg(Arg::target), GL_PERSPECTIVE_CORRECTION_HINT);
  EXPECT_EQ(hints.at(0).arg(Arg::mode), GL_NICEST);
  EXPECT_EQ(hints.at(1).arg(Arg::target), GL_POINT_SMOOTH_HINT);
  EXPECT_EQ(hints.at(1).arg(Arg::mode), GL_NICEST);
  EXPECT_EQ(first(Fn::glCullFace).arg(Arg::mode), GL_BACK);
  EXPECT_EQ(first(Fn::glFrontFace).arg(Arg::mode), GL_CCW);

  // The viewport has the 800 by 600 size that was asked for when the window was created.
  const fake::Call viewport = first(Fn::glViewport);
  EXPECT_EQ(viewport.arg(Arg::width), 800);
  EXPECT_EQ(viewport.arg(Arg::height), 600);

  // The scene: camera start values, the cubies and the reference quads built.
  EXPECT_EQ(cameraEye.x, 10.0f);
  EXPECT_EQ(cameraEye.y, 10.0f);
  EXPECT_EQ(cameraEye.z, 20.0f);
  EXPECT_EQ(cameraTarget.x, 0.0f);
  EXPECT_EQ(cameraUp.y, 1.0f);
  // Spot checks: cubie 26 is the last of the 27, so its corner holds this value only if the
  // building loop reached the end.
  EXPECT_EQ(cubies[26].vertices[6].x, 3.1f);
  EXPECT_EQ(sideReferenceQuads[5][3].z, -3.1f);
  // Nothing scripts the counter in this test, so this is the fake's own first reading, taken by
  // the one QueryPerformanceCounter call in the sequence.
  EXPECT_EQ(frameClock->periodStart.QuadPart, 1);
}

// The child's report of its calls, which the tests below read, brings back
// every argument under its name and of its kind, exactly: a string with the
// characters that the report escapes, and reals whose bits matter.
constexpr char reportedText[] =
    "cr\xE9"
    "er\ttab\\t\n";

TEST_F(StartupTest, TheChildReportsEveryArgumentOfItsCallsExactly) {
  // The body is passed as a plain function pointer, so the lambda cannot capture anything; that is
  // why reportedText stands at namespace scope.
  const ChildOutcome outcome = runInChild([] {
    // One third and 0.1 have no exact decimal form, so a report that rounded them would fail the
    // exact comparisons below. -0.0 compares equal to 0.0, hence the signbit check.
    gluPerspective(1.0 / 3.0, -0.0, 0.1, 3.0);
    MessageBoxA(fake::windowHandle(), reportedText, "", MB_OK);
  });
  ASSERT_EQ(outcome.calls.size(), 2u);
  const fake::Call& perspective = outcome.calls[0];
  EXPECT_EQ(perspective.fn, Fn::gluPerspective);
  EXPECT_EQ(perspective.real(Arg::fovy), 1.0 / 3.0);
  EXPECT_TRUE(std::signbit(perspective.real(Arg::aspect))) << "-0 keeps its sign";
  EXPECT_EQ(perspective.real(Arg::zNear), 0.1);
  EXPECT_EQ(perspective.real(Arg::zFar), 3.0);
  const fake::Call& box = outcome.calls[1];
  EXPECT_EQ(box.fn, Fn::MessageBoxA);
  EXPECT_EQ(box.arg(Arg::owner), fake::asInteger(fake::windowHandle()));
  // A raw tab would split the field and a raw line break the line, while an unescaped backslash
  // followed by t would come back as a tab. The byte 0xE9 travels as it is.
  EXPECT_EQ(box.string(Arg::text), reportedText);
  EXPECT_EQ(box.string(Arg::caption), "");
  EXPECT_EQ(box.arg(Arg::type), MB_OK);
  EXPECT_EQ(box.result, IDOK);
}

// Each way the rendering context can fail: one box, then status -1 through
// the runtime's exit, with nothing of the later start-up run.
struct ContextFailure {
  const char* name;
  // The platform function that the fake is told to let fail.
  Fn failing;
  // Compared byte for byte, with accented letters as Windows-1252 bytes.
  const char* text;
  // Expected third from the end of the log, before WindowFromDC and the box. In the three cases
  // below it is the failing function itself, which shows that no further set-up was tried.
  Fn lastBeforeTheBox;
};

class ContextFailureTest : public StartupTest,
                           public ::testing::WithParamInterface<ContextFailure> {};

TEST_P(ContextFailureTest, ShowsOneBoxAndEndsWithStatusMinusOne) {
  const ContextFailure& f = GetParam();
  // Set before the child starts, because the child runs on the fake state as it stands at that
  // moment.
  fake::setFailing(f.failing);
  // The failure path ends the process through exit, which in the test binary itself would end the
  // whole test run.
  const ChildOutcome outcome = runInChild([] { WinMain(nullptr, nullptr, nullptr, 0); });

  ASSERT_TRUE(outcome.exited);
  // The parent sees the low eight bits of the status, so -1 arrives as 255.
  EXPECT_EQ(outcome.exitStatus, 255);
  // The child's call log is written by an exit-time handler, so without these handlers there would
  // be no calls to check either.
  EXPECT_TRUE(outcome.exitHandlersRan);
  std::vector<fake::Call> boxes;
  for (const fake::Call& call : outcome.calls) {
    if (call.fn == Fn::MessageBoxA) {
      boxes.push_back(call);
    }
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].string(Arg::text), f.text);
  EXPECT_EQ(boxes[0].string(Arg::caption), "Erreur.");
  EXPECT_EQ(boxes[0].arg(Arg::owner), fake::asInteger(fake::windowHandle()))
      << "owned by the main window";
  EXPECT_EQ(boxes[0].arg(Arg::type), MB_ICONERROR | MB_OK);

  // The box is the last thing the program does: WindowFromDC names its owner
  // right before it, after the call that failed.
  ASSERT_GE(outcome.calls.size(), 3u);
  // n is unsigned: the ASSERT above keeps n - 3 from wrapping round to a huge index.
  const std::size_t n = outcome.calls.size();
  EXPECT_EQ(outcome.calls[n - 1].fn, Fn::MessageBoxA);
  EXPECT_EQ(outcome.calls[n - 2].fn, Fn::WindowFromDC);
  EXPECT_EQ(outcome.calls[n - 3].fn, f.lastBeforeTheBox);
}

// The cases follow the order of the calls in start-up. The third text is split after \xE9 because
// a hex escape takes in every hex digit that follows, and the e of "er" is one.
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

// Counts bytes to pin the encoding. "Impossible de cr" fills indices 0 to 15, so the accented
// letter is at 16 and the text has 40 bytes. In UTF-8 that letter takes two bytes, which would
// make 41.
TEST_F(StartupTest, TheThirdTextIsWindows1252) {
  fake::setFailing(Fn::wglCreateContext);
  const ChildOutcome outcome = runInChild([] { WinMain(nullptr, nullptr, nullptr, 0); });
  ASSERT_FALSE(outcome.calls.empty());
  const std::string& text = outcome.calls.back().string(Arg::text);
  ASSERT_EQ(text.size(), 40u);
  // Where char is signed, the byte 0xE9 reads as -23, so it is converted before the comparison.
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

// WinMain returns on this path instead of calling exit, so it can run in the test's own process.
TEST_P(WindowFailureTest, ReturnsOneWithNothingShown) {
  fake::setFailing(GetParam().failing);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 1);
  // Both cases expect the same four calls: a refused class registration does not stop start-up by
  // itself, which goes on to hide the cursor and ends when no window can be created.
  const std::vector<Fn> expected = {Fn::GetModuleHandleA, Fn::RegisterClassA, Fn::ShowCursor,
                                    Fn::CreateWindowExA};
  EXPECT_EQ(fake::sequence(), expected);
  // One ShowCursor(FALSE) takes the display count from 0 to -1, and nothing on this path raises it
  // again.
  EXPECT_EQ(fake::state().cursorCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Failures, WindowFailureTest,
                         ::testing::Values(WindowFailure{"windowCreation", Fn::CreateWindowExA},
                                           WindowFailure{"classRegistration", Fn::RegisterClassA}),
                         CaseName());

// Making the context current is not checked, neither when it is made nor
// when it is released: the renderer goes on as if it had worked.
TEST_F(StartupTest, AContextThatCannotBeMadeCurrentIsStillMadeAndReleased) {
  fake::setFailing(Fn::wglMakeCurrent);
  // createMainWindow is not run here, so the device context it would have stored is set by hand.
  windowDC = fake::deviceContextHandle();
  // A local object, apart from the global renderer, so TearDown has nothing to delete for it.
  CubeRenderer context;
  EXPECT_TRUE(context.createContext());
  EXPECT_EQ(context.renderingContext, fake::renderingContextHandle());
  EXPECT_EQ(fake::count(Fn::MessageBoxA), 0u);
  context.destroyContext();
  // One call makes the context current and one releases it. Both fail, and the context is deleted
  // all the same.
  EXPECT_EQ(fake::count(Fn::wglMakeCurrent), 2u);
  EXPECT_EQ(fake::count(Fn::wglDeleteContext), 1u);
  EXPECT_FALSE(fake::state().contextExists);
  EXPECT_EQ(context.renderingContext, nullptr);
}

// The second destroyContext must add no call: the context handle is null after the first, and that
// is what the last check confirms.
TEST_F(StartupTest, DestroyingTheContextTwiceReleasesItOnce) {
  ASSERT_TRUE(createMainWindow());
  // Drops the start-up calls from the log but keeps the fake's state, in which the context still
  // exists.
  fake::clearCalls();
  renderer->destroyContext();
  renderer->destroyContext();
  const std::vector<Fn> expected = {Fn::wglMakeCurrent, Fn::wglDeleteContext};
  EXPECT_EQ(fake::sequence(), expected);
  // Null handles release the current context, and this comes before wglDeleteContext.
  EXPECT_EQ(fake::calls()[0].arg(Arg::dc), 0);
  EXPECT_EQ(fake::calls()[0].arg(Arg::context), 0);
  EXPECT_EQ(renderer->renderingContext, nullptr);
}

}  // namespace
