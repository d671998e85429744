// The OpenGL 1.1 and GLU side of the recording backend: each function the
// program calls is recorded with its arguments and does nothing else.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/fake/fake_record.h"

using fake::Call;
using fake::Fn;
using fake::record;

extern "C" {

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  record(Fn::glViewport).i = {x, y, width, height};
}

void glMatrixMode(GLenum mode) {
  record(Fn::glMatrixMode).i[0] = mode;
}

void glLoadIdentity() {
  record(Fn::glLoadIdentity);
}

void glDepthFunc(GLenum function) {
  record(Fn::glDepthFunc).i[0] = function;
}

void glClearDepth(GLclampd depth) {
  record(Fn::glClearDepth).d[0] = depth;
}

void glEnable(GLenum capability) {
  record(Fn::glEnable).i[0] = capability;
}

void glHint(GLenum target, GLenum mode) {
  record(Fn::glHint).i = {target, mode};
}

void glCullFace(GLenum mode) {
  record(Fn::glCullFace).i[0] = mode;
}

void glFrontFace(GLenum mode) {
  record(Fn::glFrontFace).i[0] = mode;
}

void glClear(GLbitfield mask) {
  record(Fn::glClear).i[0] = mask;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
  record(Fn::glColor3f).d = {red, green, blue};
}

void glBegin(GLenum mode) {
  record(Fn::glBegin).i[0] = mode;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  record(Fn::glVertex3f).d = {x, y, z};
}

void glEnd() {
  record(Fn::glEnd);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  record(Fn::gluPerspective).d = {fovy, aspect, zNear, zFar};
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
  record(Fn::gluLookAt).d = {eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ};
}

}  // extern "C"
