// One frame on the recording GL: the preparation, the 324 quads in table
// order, and the presentation.
#include <GL/gl.h>
#include <gtest/gtest.h>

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

using fake::Fn;

bool samePoint(const Point3& a, const Point3& b) {
  return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z);
}

// Six quads per drawing of a cubie, in face-slot order, corners in index
// order, from the vertices as they stand; the drawings follow the tables
// front, top, bottom, right, left, back.
void expectQuadsShowTheCubiesAsTheyStand(const std::vector<Quad>& quads) {
  ASSERT_EQ(quads.size(), 324u);
  const SliceTable* order[] = {&frontSlice, &topSlice,  &bottomSlice,
                               &rightSlice, &leftSlice, &backSlice};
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

class FrameDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    restoreStartState();
    ASSERT_TRUE(createMainWindow());
    fake::clearCalls();
  }
  void TearDown() override { releaseShellObjects(); }
};

TEST_F(FrameDrawingTest, PreparesClearsProjectsAndLooksThenDrawsAndPresents) {
  renderer->drawFrame();
  const std::vector<fake::Call>& c = fake::calls();
  const std::vector<Fn> preparation = {Fn::glClear,        Fn::glViewport,     Fn::glMatrixMode,
                                       Fn::glLoadIdentity, Fn::gluPerspective, Fn::glMatrixMode,
                                       Fn::glLoadIdentity, Fn::glMatrixMode,   Fn::glLoadIdentity,
                                       Fn::gluLookAt,      Fn::glBegin};
  const std::vector<Fn> all = fake::sequence();
  ASSERT_GT(all.size(), preparation.size());
  EXPECT_EQ(std::vector<Fn>(all.begin(), all.begin() + 11), preparation);
  EXPECT_EQ(all[all.size() - 2], Fn::glEnd);
  EXPECT_EQ(all.back(), Fn::SwapBuffers);
  EXPECT_EQ(c.back().i[0], fake::asInteger(fake::deviceContextHandle()));
  EXPECT_EQ(fake::count(Fn::glBegin), 1u);

  EXPECT_EQ(c[0].i[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const std::array<std::int64_t, 10> viewport = {0, 0, 800, 600};
  EXPECT_EQ(c[1].i, viewport);
  EXPECT_EQ(c[2].i[0], GL_PROJECTION);
  const std::array<double, 9> perspective = {45.0, 800.0 / 600.0, 0.1, 1000.0};
  EXPECT_EQ(c[4].d, perspective);
  EXPECT_EQ(c[5].i[0], GL_MODELVIEW);
  EXPECT_EQ(c[7].i[0], GL_MODELVIEW);
  const std::array<double, 9> lookAt = {10, 10, 20, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(c[9].d, lookAt);
}

TEST_F(FrameDrawingTest, TheCameraIsHandedOverWidenedFromItsFloats) {
  cameraEye = {1.1f, -2.3f, 24.4f};
  cameraUp = {0.0f, 0.9950042f, -0.0998334f};
  renderer->drawFrame();
  const fake::Call& lookAt = fake::calls()[static_cast<std::size_t>(fake::indexOf(Fn::gluLookAt))];
  const std::array<double, 9> expected = {1.1f, -2.3f, 24.4f, 0, 0, 0, 0, 0.9950042f, -0.0998334f};
  EXPECT_EQ(lookAt.d, expected);
}

TEST_F(FrameDrawingTest, SendsEveryFaceOfEveryListedCubieInTableOrder) {
  renderer->drawFrame();
  const std::vector<Quad> quads = recordedQuads();
  ASSERT_EQ(quads.size(), 324u);
  EXPECT_EQ(fake::count(Fn::glColor3f), 324u);
  EXPECT_EQ(fake::count(Fn::glVertex3f), 1296u);

  // First: cubie 6's white top face from (-3.1, 3.1, 1.1). Last: cubie 18's
  // yellow bottom face ending at (-3.1, -3.1, -1.1).
  const Quad& first = quads.front();
  EXPECT_TRUE(first.red == 1.0f && first.green == 1.0f && first.blue == 1.0f);
  EXPECT_TRUE(samePoint(first.corners[0], {-3.1f, 3.1f, 1.1f}));
  const Quad& last = quads.back();
  EXPECT_TRUE(last.red == 1.0f && last.green == 1.0f && last.blue == 0.0f);
  EXPECT_TRUE(samePoint(last.corners[3], {-3.1f, -3.1f, -1.1f}));

  expectQuadsShowTheCubiesAsTheyStand(quads);
}

TEST_F(FrameDrawingTest, TheCoreCubieIsNeverSent) {
  renderer->drawFrame();
  for (const Quad& quad : recordedQuads()) {
    for (const Point3& corner : quad.corners) {
      for (const Point3& core : cubies[13].vertices) {
        EXPECT_FALSE(samePoint(corner, core));
      }
    }
  }
}

TEST_F(FrameDrawingTest, FramesWithNothingPendingSendIdenticalVertices) {
  renderer->drawFrame();
  const std::vector<fake::Call> firstFrame = fake::calls();
  fake::clearCalls();
  renderer->drawFrame();
  const std::vector<fake::Call>& secondFrame = fake::calls();
  ASSERT_EQ(firstFrame.size(), secondFrame.size());
  for (std::size_t k = 0; k < firstFrame.size(); ++k) {
    EXPECT_EQ(firstFrame[k].fn, secondFrame[k].fn);
    EXPECT_EQ(firstFrame[k].d, secondFrame[k].d);
  }
}

TEST_F(FrameDrawingTest, TheFacingSideAndTheTurnStageShowInTheSameFrame) {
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
  EXPECT_EQ(fake::count(Fn::QueryPerformanceCounter), 50u);
  EXPECT_GT(fake::indexOf(Fn::QueryPerformanceCounter), lookAt);
  EXPECT_LT(fake::indexOf(Fn::QueryPerformanceCounter), begin);
}

TEST_F(FrameDrawingTest, ATurnsFirstFrameDrawsTheSlabUnmovedAndLocks) {
  turnRequest[TurnTop] = 1;
  renderer->drawFrame();
  EXPECT_EQ(turnInProgress, 1);
  const std::vector<Quad> quads = recordedQuads();
  EXPECT_TRUE(samePoint(quads.front().corners[0], {-3.1f, 3.1f, 1.1f}));
  fake::clearCalls();
  renderer->drawFrame();
  EXPECT_FALSE(samePoint(recordedQuads().front().corners[0], {-3.1f, 3.1f, 1.1f}));
}

}  // namespace
