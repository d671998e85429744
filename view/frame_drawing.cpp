// One frame: clear, projection, camera, facing side, turn stage, the puzzle in
// one batch of quads, present.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

#include "app/cube_renderer.h"
#include "app/main_window.h"
#include "cube/cubies.h"
#include "cube/turn_stage.h"
#include "view/camera.h"
#include "view/facing_side.h"
#include "view/frame_drawing.h"

namespace {

// The puzzle is drawn through the six face tables, in this order. A cubie is
// drawn once per table that lists it; the core cubie, in none, never is.
constexpr SliceName faceTablesInDrawingOrder[] = {
    SliceFront, SliceTop, SliceBottom, SliceRight, SliceLeft, SliceBack,
};

void drawCubie(const Cubie& cubie) {
  for (const CubieFace& face : cubie.faces) {
    glColor3f(face.red, face.green, face.blue);
    for (const std::int32_t index : face.vertexIndices) {
      const Point3& corner = cubie.vertices[index];
      glVertex3f(corner.x, corner.y, corner.z);
    }
  }
}

void lookThroughCamera() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(cameraEye.x, cameraEye.y, cameraEye.z, cameraTarget.x, cameraTarget.y, cameraTarget.z,
            cameraUp.x, cameraUp.y, cameraUp.z);
}

}  // namespace

// All six faces of every drawn cubie, the black inner ones too: culling and
// the depth test sort out what is seen.
void drawPuzzle() {
  glBegin(GL_QUADS);
  for (const SliceName table : faceTablesInDrawingOrder) {
    for (const std::int8_t id : *sliceTables[table]) {
      drawCubie(cubies[id]);
    }
  }
  glEnd();
}

void CubeRenderer::drawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setProjection(static_cast<std::uint32_t>(windowWidth), static_cast<std::uint32_t>(windowHeight));
  lookThroughCamera();
  updateFacingSide();
  // Whatever the turn stage does to the cube shows in this same frame.
  runTurnStage();
  drawPuzzle();
  SwapBuffers(windowDC);
}
