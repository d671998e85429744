/*
 * Sets up OpenGL on the main window's device context and tears it down again. createContext must
 * come first, with windowDC already valid, because the gl calls in setProjection and initScene act
 * on the context that is current. Each failing step of createContext shows its own text through
 * showContextError and returns at once, so the later steps never run without the earlier ones.
 */
#include "app/cube_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/main_window.h"
#include "cube/cubies.h"
#include "view/camera.h"
#include "view/facing_side.h"

namespace {

// Single-byte Windows-1252 texts; 0xE9 is the é of "créer".
const char* const noMatchingFormatText = "DC et pixelformat incompatibles (1).";
const char* const formatRefusedText = "DC et pixelformat incompatibles (2).";
// The literal is split after \xE9 because a hex escape takes in every hex digit that follows, and
// the e of "er" would count as one.
const char* const noContextText =
    "Impossible de cr\xE9"
    "er le rendering context";
const char* const errorCaption = "Erreur.";

PIXELFORMATDESCRIPTOR requestedPixelFormat() {
  PIXELFORMATDESCRIPTOR descriptor{};
  descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 32;
  descriptor.cDepthBits = 32;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  return descriptor;
}

void showContextError(const char* text) {
  MessageBoxA(WindowFromDC(windowDC), text, errorCaption, MB_ICONERROR | MB_OK);
}

}  // namespace

bool CubeRenderer::createContext() {
  const PIXELFORMATDESCRIPTOR descriptor = requestedPixelFormat();
  pixelFormatIndex = ChoosePixelFormat(windowDC, &descriptor);
  if (pixelFormatIndex == 0) {
    showContextError(noMatchingFormatText);
    return false;
  }
  if (!SetPixelFormat(windowDC, pixelFormatIndex, &descriptor)) {
    showContextError(formatRefusedText);
    return false;
  }
  renderingContext = wglCreateContext(windowDC);
  if (renderingContext == nullptr) {
    showContextError(noContextText);
    return false;
  }
  wglMakeCurrent(windowDC, renderingContext);
  return true;
}

void CubeRenderer::destroyContext() {
  if (renderingContext == nullptr) {
    return;
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(renderingContext);
  // With the handle null, a second call stops at the guard above.
  renderingContext = nullptr;
}

void CubeRenderer::setProjection(std::uint32_t width, std::uint32_t height) {
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The casts come before the division, so 800 by 600 gives about 1.333; integer division would
  // give 1 and stretch the picture. height must not be 0.
  gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 0.1, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void CubeRenderer::initScene() {
  // A fragment at exactly the stored depth passes, so the one drawn later wins.
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  cameraEye = cameraStartEye;
  cameraTarget = {0.0f, 0.0f, 0.0f};
  buildCubies();
  buildSideReferenceQuads();
}
