// The pixel formats the backend offers ChoosePixelFormat and SetPixelFormat.
//
// Provides: a fixed table of formats (8-bit red, green and blue, a depth
// buffer of 32, 24 or 16 bits, double or single buffered), the check of what
// a request must ask for, and the order in which the formats that could
// answer a request are tried against the driver.
// Leaves out: the probing itself (gl_context.cpp), alpha, stencil,
// accumulation and auxiliary buffers, colour-index formats, bitmaps.
#pragma once

#include "platform/win32.h"

namespace sdlbackend {

struct PixelFormat {
  int depthBits;      // depth buffer bits the driver must give at least
  bool doubleBuffer;  // a back buffer that SwapBuffers presents
};

// The format behind a 1-based index as ChoosePixelFormat returns it; null
// outside the table.
const PixelFormat* pixelFormatAt(int index);

// True when the request is for RGBA pixels drawn by OpenGL into a window,
// the only kind of format the table holds.
bool isSupportedRequest(const PIXELFORMATDESCRIPTOR& request);

// The next format to try for `request` after the 1-based index `previous`
// (0 to start): the formats with the requested buffering, deepest first,
// starting with the deepest that does not exceed the requested depth (or
// the shallowest, for a request below it). 0 when none is left.
int nextPixelFormatCandidate(const PIXELFORMATDESCRIPTOR& request, int previous);

}  // namespace sdlbackend
