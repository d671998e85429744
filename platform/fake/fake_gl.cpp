// The OpenGL 1.1 and GLU side of the recording backend: each function the
// program calls is recorded with its arguments and does nothing else.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/fake/fake_record.h"

using fake::Arg;
using fake::Fn;
using fake::record;

extern "C" {

// All four values are integers, so Call::with stores them as 64-bit integers and a test reads them
// with Call::arg; Call::real would stop the test.
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  record(Fn::glViewport)
      .with(Arg::x, x)
      .with(Arg::y, y)
      .with(Arg::width, width)
      .with(Arg::height, height);
}

void glMatrixMode(GLenum mode) {
  record(Fn::glMatrixMode).with(Arg::mode, mode);
}

void glLoadIdentity() {
  record(Fn::glLoadIdentity);
}

void glDepthFunc(GLenum function) {
  record(Fn::glDepthFunc).with(Arg::function, function);
}

// GLclampd is a floating-point type, so the value is read back with Call::real. It is recorded as
// passed, without clamping: 2.0 stays 2.0.
void glClearDepth(GLclampd depth) {
  record(Fn::glClearDepth).with(Arg::depth, depth);
}

void glEnable(GLenum capability) {
  record(Fn::glEnable).with(Arg::capability, capability);
}

void glHint(GLenum target, GLenum mode) {
  record(Fn::glHint).with(Arg::target, target).with(Arg::mode, mode);
}

void glCullFace(GLenum mode) {
  record(Fn::glCullFace).with(Arg::mode, mode);
}

void glFrontFace(GLenum mode) {
  record(Fn::glFrontFace).with(Arg::mode, mode);
}

// The combined bits are kept as one integer: GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT reads back
// as 0x4100.
void glClear(GLbitfield mask) {
  record(Fn::glClear).with(Arg::mask, mask);
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
  record(Fn::glColor3f).with(Arg::red, red).with(Arg::green, green).with(Arg::blue, blue);
}

void glBegin(GLenum mode) {
  record(Fn::glBegin).with(Arg::mode, mode);
}

// Each vertex adds one entry to the log, whether or not a glBegin is open. A test of the pairing
// has to look at the order of the calls.
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  record(Fn::glVertex3f).with(Arg::x, x).with(Arg::y, y).with(Arg::z, z);
}

void glEnd() {
  record(Fn::glEnd);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  record(Fn::gluPerspective)
      .with(Arg::fovy, fovy)
      .with(Arg::aspect, aspect)
      .with(Arg::zNear, zNear)
      .with(Arg::zFar, zFar);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
  record(Fn::gluLookAt)
      .with(Arg::eyeX, eyeX)
      .with(Arg::eyeY, eyeY)
      .with(Arg::eyeZ, eyeZ)
      .with(Arg::centerX, centerX)
      .with(Arg::centerY, centerY)
      .with(Arg::centerZ, centerZ)
      .with(Arg::upX, upX)
      .with(Arg::upY, upY)
      .with(Arg::upZ, upZ);
}

}  // extern "C"
