// One frame on the recording GL: the preparation, the 324 quads in table
// order, and the presentation.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

using fake::Arg;
using fake::Fn;

// Draws single frames through renderer->drawFrame() and checks what the recording backend logged:
// the order of the calls, their arguments, and the quads rebuilt from them. The fixture creates
// the window and then empties the log, so indices and counts start at the frame under test; a test
// that draws twice has to clear the log in between. Expected quads are read from the live cubies
// and slice tables after the frame, so they follow whatever a scramble did during it.
bool samePoint(const Point3& a, const Point3& b) {
  return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z);
}

// Six quads per drawing of a cubie, in face-slot order, corners in index
// order, from the vertices as they stand; the drawings follow the tables
// front, top, bottom, right, left, back.
void expectQuadsShowTheCubiesAsTheyStand(const std::vector<Quad>& quads) {
  // 6 tables x 9 cubies x 6 faces = 324; a cubie listed in several tables counts once for each.
  // The assertion also guards the unchecked indexing below.
  ASSERT_EQ(quads.size(), 324u);
  const SliceTable* order[] = {&frontSlice, &topSlice,  &bottomSlice,
                               &rightSlice, &leftSlice, &backSlice};
  // Runs on across all three loops, so the second table starts at quad 54. It is advanced on use,
  // hence the q - 1 in the messages.
  std::size_t q = 0;
  for (const SliceTable* table : order) {
    for (const std::int8_t id : *table) {
      const Cubie& cubie = cubies[id];
      for (const CubieFace& face : cubie.faces) {
        const Quad& quad = quads[q++];
        EXPECT_TRUE(quad.red == face.red && quad.green == face.green && quad.blue == face.blue)
            << "quad " << q - 1;
        for (int k = 0; k < 4; ++k) {
          EXPECT_TRUE(samePoint(quad.corners[k], cubie.vertices[face.vertexIndices[k]]))
              << "quad " << q - 1 << " corner " << k << " of cubie " << int{id};
        }
      }
    }
  }
}

// gluLookAt got the eye, the origin and the up vector, each float widened
// exactly to double.
void expectLookAt(const fake::Call& lookAt, const Point3& eye, const Point3& up) {
  const std::pair<Arg, float> expected[] = {
      {Arg::eyeX, eye.x},   {Arg::eyeY, eye.y},   {Arg::eyeZ, eye.z},
      {Arg::centerX, 0.0f}, {Arg::centerY, 0.0f}, {Arg::centerZ, 0.0f},
      {Arg::upX, up.x},     {Arg::upY, up.y},     {Arg::upZ, up.z}};
  for (const auto& [name, value] : expected) {
    // Exact equality holds because widening a float loses nothing: 1.1f arrives as
    // 1.10000002384..., not as the double 1.1.
    EXPECT_EQ(lookAt.real(name), static_cast<double>(value)) << fake::argName(name);
  }
}

class FrameDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
    // A fatal failure in SetUp keeps the test body from running, so no test reaches for the
    // renderer without a window.
    ASSERT_TRUE(createMainWindow());
    fake::clearCalls();
  }
  void TearDown() override { releaseShellObjects(); }
};

TEST_F(FrameDrawingTest, PreparesClearsProjectsAndLooksThenDrawsAndPresents) {
  renderer->drawFrame();
  const std::vector<Fn> preparation = {Fn::glClear,        Fn::glViewport,     Fn::glMatrixMode,
                                       Fn::glLoadIdentity, Fn::gluPerspective, Fn::glMatrixMode,
                                       Fn::glLoadIdentity, Fn::glMatrixMode,   Fn::glLoadIdentity,
                                       Fn::gluLookAt,      Fn::glBegin};
  const std::vector<Fn> all = fake::sequence();
  // Guards the iterator range and the index from the end used below.
  ASSERT_GT(all.size(), preparation.size());
  // 11 is the length of the preparation list, up to and including glBegin; change the two
  // together.
  EXPECT_EQ(std::vector<Fn>(all.begin(), all.begin() + 11), preparation);
  EXPECT_EQ(all[all.size() - 2], Fn::glEnd);
  EXPECT_EQ(all.back(), Fn::SwapBuffers);
  EXPECT_EQ(fake::calls().back().arg(Arg::dc), fake::asInteger(fake::deviceContextHandle()));
  // A single glBegin/glEnd pair encloses all the quads.
  EXPECT_EQ(fake::count(Fn::glBegin), 1u);

  // Returns a copy of the call, so it outlives the list it came from; at() throws if the function
  // was never called.
  const auto first = [](Fn fn) { return fake::callsOf(fn).at(0); };
  EXPECT_EQ(first(Fn::glClear).arg(Arg::mask), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const fake::Call viewport = first(Fn::glViewport);
  EXPECT_EQ(viewport.arg(Arg::x), 0);
  EXPECT_EQ(viewport.arg(Arg::y), 0);
  EXPECT_EQ(viewport.arg(Arg::width), 800);
  EXPECT_EQ(viewport.arg(Arg::height), 600);
  const std::vector<fake::Call> modes = fake::callsOf(Fn::glMatrixMode);
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].arg(Arg::mode), GL_PROJECTION);
  EXPECT_EQ(modes[1].arg(Arg::mode), GL_MODELVIEW);
  // Modelview is selected and reset again just before gluLookAt, which multiplies onto the current
  // matrix and so needs the identity there.
  EXPECT_EQ(modes[2].arg(Arg::mode), GL_MODELVIEW);
  const fake::Call perspective = first(Fn::gluPerspective);
  EXPECT_EQ(perspective.real(Arg::fovy), 45.0);
  // The division is done in double precision; an integer one would give 1.
  EXPECT_EQ(perspective.real(Arg::aspect), 800.0 / 600.0);
  EXPECT_EQ(perspective.real(Arg::zNear), 0.1);
  EXPECT_EQ(perspective.real(Arg::zFar), 1000.0);
  expectLookAt(first(Fn::gluLookAt), {10, 10, 20}, {0, 1, 0});
}

TEST_F(FrameDrawingTest, TheCameraIsHandedOverWidenedFromItsFloats) {
  // Values with no exact binary form, so a camera passed on from anything but the stored floats
  // would differ.
  cameraEye = {1.1f, -2.3f, 24.4f};
  cameraUp = {0.0f, 0.9950042f, -0.0998334f};
  renderer->drawFrame();
  expectLookAt(fake::callsOf(Fn::gluLookAt).at(0), {1.1f, -2.3f, 24.4f},
               {0.0f, 0.9950042f, -0.0998334f});
}

TEST_F(FrameDrawingTest, SendsEveryFaceOfEveryListedCubieInTableOrder) {
  renderer->drawFrame();
  const std::vector<Quad> quads = recordedQuads();
  ASSERT_EQ(quads.size(), 324u);
  EXPECT_EQ(fake::count(Fn::glColor3f), 324u);
  // 324 quads x 4 corners; with the 324 colours above, that is one colour per quad.
  EXPECT_EQ(fake::count(Fn::glVertex3f), 1296u);

  // First: cubie 6's white top face from (-3.1, 3.1, 1.1). Last: cubie 18's
  // yellow bottom face ending at (-3.1, -3.1, -1.1).
  const Quad& first = quads.front();
  EXPECT_TRUE(first.red == 1.0f && first.green == 1.0f && first.blue == 1.0f);
  EXPECT_TRUE(samePoint(first.corners[0], {-3.1f, 3.1f, 1.1f}));
  const Quad& last = quads.back();
  EXPECT_TRUE(last.red == 1.0f && last.green == 1.0f && last.blue == 0.0f);
  EXPECT_TRUE(samePoint(last.corners[3], {-3.1f, -3.1f, -1.1f}));

  // The two ends were checked against literal coordinates; this checks the whole sequence against
  // the tables.
  expectQuadsShowTheCubiesAsTheyStand(quads);
}

TEST_F(FrameDrawingTest, TheCoreCubieIsNeverSent) {
  renderer->drawFrame();
  for (const Quad& quad : recordedQuads()) {
    for (const Point3& corner : quad.corners) {
      // Cubie 13 is the core. The check relies on no drawn cubie having a corner at exactly the
      // same point as one of the core's.
      for (const Point3& core : cubies[13].vertices) {
        EXPECT_FALSE(samePoint(corner, core));
      }
    }
  }
}

TEST_F(FrameDrawingTest, FramesWithNothingPendingSendIdenticalVertices) {
  renderer->drawFrame();
  // A copy, because clearCalls() empties the log before the second frame.
  const std::vector<fake::Call> firstFrame = fake::calls();
  fake::clearCalls();
  renderer->drawFrame();
  const std::vector<fake::Call>& secondFrame = fake::calls();
  ASSERT_EQ(firstFrame.size(), secondFrame.size());
  for (std::size_t k = 0; k < firstFrame.size(); ++k) {
    EXPECT_EQ(firstFrame[k].fn, secondFrame[k].fn);
    EXPECT_EQ(firstFrame[k].arguments, secondFrame[k].arguments);
  }
}

TEST_F(FrameDrawingTest, TheFacingSideAndTheTurnStageShowInTheSameFrame) {
  // Almost straight above the cube, so the stale facing side has to come out as 4, the top.
  cameraEye = {0.0f, 30.0f, 1.0f};
  facingSideStale = 1;
  scrambleRequest = 1;
  const CubeSnapshot before = takeSnapshot();
  renderer->drawFrame();
  EXPECT_EQ(facingSide, 4);
  EXPECT_EQ(scrambleRequest, 0);
  EXPECT_FALSE(sameTables(takeSnapshot(), before));
  // The scramble ran before the drawing: the quads are the scrambled puzzle.
  expectQuadsShowTheCubiesAsTheyStand(recordedQuads());
  // Fifty readings, between the camera and the drawing.
  const std::ptrdiff_t lookAt = fake::indexOf(Fn::gluLookAt);
  const std::ptrdiff_t begin = fake::indexOf(Fn::glBegin);
  // A frame with nothing pending takes no reading between the camera and glBegin, as the exact
  // preparation list in the first test shows; these come from the pending work.
  EXPECT_EQ(fake::count(Fn::QueryPerformanceCounter), 50u);
  EXPECT_GT(fake::indexOf(Fn::QueryPerformanceCounter), lookAt);
  EXPECT_LT(fake::indexOf(Fn::QueryPerformanceCounter), begin);
}

TEST_F(FrameDrawingTest, ATurnsFirstFrameDrawsTheSlabUnmovedAndLocks) {
  turnRequest[TurnTop] = 1;
  renderer->drawFrame();
  EXPECT_EQ(turnInProgress, 1);
  const std::vector<Quad> quads = recordedQuads();
  // This corner lies in the turning top slab although the front table draws it first, so it shows
  // whether the slab has moved.
  EXPECT_TRUE(samePoint(quads.front().corners[0], {-3.1f, 3.1f, 1.1f}));
  // Without this, front() would still return the first frame's quad.
  fake::clearCalls();
  renderer->drawFrame();
  EXPECT_FALSE(samePoint(recordedQuads().front().corners[0], {-3.1f, 3.1f, 1.1f}));
}

}  // namespace
