// CubeRenderer: owns the OpenGL rendering context of the main window and
// carries the frame's drawing. There is one, made by the shell at start-up.
// Its constructor does no work: createContext writes both fields.
// Each method's declaration names the file that defines it.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class CubeRenderer {
 public:
  // Chooses and sets the pixel format, creates the context and makes it
  // current. On failure shows one error box and returns false.
  // Defined in app/cube_renderer.cpp.
  bool createContext();
  // Releases the context, if there is one. Defined in app/cube_renderer.cpp.
  void destroyContext();
  // Viewport and perspective; leaves the modelview matrix current and identity.
  // Defined in app/cube_renderer.cpp.
  void setProjection(std::uint32_t width, std::uint32_t height);
  // Fixed OpenGL state, camera start values, the cube geometry.
  // Defined in app/cube_renderer.cpp.
  void initScene();
  // Consumes the orbit requests and moves the camera round the puzzle.
  // Defined in view/camera.cpp.
  void orbitCamera();
  // One frame: clear, projection, camera, facing side, turn stage, the
  // puzzle, present. Defined in view/frame_drawing.cpp.
  void drawFrame();

  // The rendering context of windowDC; null after destroyContext.
  HGLRC renderingContext;
  // What ChoosePixelFormat returned for windowDC; 0 when nothing matched.
  int pixelFormatIndex;
};
