// The pixel-format table: which requests it answers, and in which order its
// formats are tried for a request.
#include <gtest/gtest.h>

#include <ios>
#include <vector>

#include "platform/sdl/pixel_formats.h"

namespace {

using sdlbackend::isSupportedRequest;
using sdlbackend::nextPixelFormatCandidate;
using sdlbackend::pixelFormatAt;

constexpr DWORD windowOpenGl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

PIXELFORMATDESCRIPTOR request(DWORD flags, BYTE depthBits) {
  PIXELFORMATDESCRIPTOR descriptor{};
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = 1;
  descriptor.dwFlags = flags;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 32;
  descriptor.cDepthBits = depthBits;
  return descriptor;
}

// Follows the candidate chain: 0 asks for the first, each index found asks for the next, and 0
// comes back at the end. Index 0 can mean this because the table's formats start at 1.
std::vector<int> candidates(const PIXELFORMATDESCRIPTOR& descriptor) {
  std::vector<int> order;
  for (int index = nextPixelFormatCandidate(descriptor, 0); index != 0;
       index = nextPixelFormatCandidate(descriptor, index)) {
    order.push_back(index);
  }
  return order;
}

TEST(PixelFormats, CandidatesRunDeepestFirstFromTheRequestedDepth) {
  struct Case {
    DWORD flags;
    BYTE depthBits;
    std::vector<int> depths;
  };
  // For a nonzero request the candidates are the depths no greater than it: 20 bits leaves only
  // 16, since 24 is too deep, while 48 is above all three depths and gets them all. A request for
  // 0 bits gets the shallowest, 16.
  const Case cases[] = {
      {windowOpenGl | PFD_DOUBLEBUFFER, 32, {32, 24, 16}},  // the program's request
      {windowOpenGl | PFD_DOUBLEBUFFER, 48, {32, 24, 16}},
      {windowOpenGl | PFD_DOUBLEBUFFER, 24, {24, 16}},
      {windowOpenGl | PFD_DOUBLEBUFFER, 20, {16}},
      {windowOpenGl | PFD_DOUBLEBUFFER, 0, {16}},
      {windowOpenGl, 32, {32, 24, 16}},
      {windowOpenGl, 16, {16}},
  };
  for (const Case& c : cases) {
    const bool doubleBuffer = (c.flags & PFD_DOUBLEBUFFER) != 0;
    std::vector<int> depths;
    for (int index : candidates(request(c.flags, c.depthBits))) {
      const sdlbackend::PixelFormat* format = pixelFormatAt(index);
      // Fatal, since the format is dereferenced next.
      ASSERT_NE(format, nullptr) << index;
      // Three depths for each kind of buffering make the six formats of the table; a candidate of
      // the other kind must not appear.
      EXPECT_EQ(format->doubleBuffer, doubleBuffer) << index;
      depths.push_back(format->depthBits);
    }
    // The depth is widened to int because a BYTE would print as a character.
    EXPECT_EQ(depths, c.depths) << "depth " << int{c.depthBits} << " double " << doubleBuffer;
  }
}

TEST(PixelFormats, IndexesOutsideTheTableHaveNoFormat) {
  for (int index : {-1, 0, 7, 1000}) {
    EXPECT_EQ(pixelFormatAt(index), nullptr) << index;
  }
  for (int index = 1; index <= 6; ++index) {
    EXPECT_NE(pixelFormatAt(index), nullptr) << index;
  }
}

TEST(PixelFormats, OnlyRgbaOpenGlWindowRequestsAreAnswered) {
  constexpr BYTE colourIndexType = 1;  // PFD_TYPE_COLORINDEX
  // Like the first accepted request in all but the pixel type, so only the type can cause its
  // refusal.
  PIXELFORMATDESCRIPTOR colourIndex = request(windowOpenGl | PFD_DOUBLEBUFFER, 32);
  colourIndex.iPixelType = colourIndexType;
  struct Case {
    PIXELFORMATDESCRIPTOR descriptor;
    bool supported;
  };
  // The two refused requests after the accepted ones each lack one flag: first PFD_DRAW_TO_WINDOW,
  // then PFD_SUPPORT_OPENGL.
  const Case cases[] = {
      {request(windowOpenGl | PFD_DOUBLEBUFFER, 32), true},
      {request(windowOpenGl, 24), true},
      {request(PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 32), false},
      {request(PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 32), false},
      {colourIndex, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSupportedRequest(c.descriptor), c.supported)
        << std::hex << c.descriptor.dwFlags << " type " << int{c.descriptor.iPixelType};
  }
}

}  // namespace
