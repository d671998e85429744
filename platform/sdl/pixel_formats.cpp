// The pixel-format table and the order of candidates for a request.
#include "platform/sdl/pixel_formats.h"

#include <iterator>

namespace sdlbackend {

namespace {

// Indexes are 1-based, as ChoosePixelFormat returns them. Within each
// buffering the rows run deepest first.
constexpr PixelFormat pixelFormats[] = {
    {32, true},   // 1
    {24, true},   // 2
    {16, true},   // 3
    {32, false},  // 4
    {24, false},  // 5
    {16, false},  // 6
};
constexpr int pixelFormatCount = static_cast<int>(std::size(pixelFormats));

constexpr DWORD requiredFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

bool wantsDoubleBuffer(const PIXELFORMATDESCRIPTOR& request) {
  return (request.dwFlags & PFD_DOUBLEBUFFER) != 0;
}

}  // namespace

const PixelFormat* pixelFormatAt(int index) {
  if (index < 1 || index > pixelFormatCount) {
    return nullptr;
  }
  return &pixelFormats[index - 1];
}

bool isSupportedRequest(const PIXELFORMATDESCRIPTOR& request) {
  return request.iPixelType == PFD_TYPE_RGBA && (request.dwFlags & requiredFlags) == requiredFlags;
}

int nextPixelFormatCandidate(const PIXELFORMATDESCRIPTOR& request, int previous) {
  const bool doubleBuffer = wantsDoubleBuffer(request);
  int shallowest = 0;
  for (int index = previous + 1; index <= pixelFormatCount; ++index) {
    const PixelFormat& format = pixelFormats[index - 1];
    if (format.doubleBuffer != doubleBuffer) {
      continue;
    }
    if (format.depthBits <= request.cDepthBits || previous != 0) {
      return index;
    }
    shallowest = index;
  }
  // Nothing was shallow enough for the request: offer the shallowest format
  // once, as the start.
  return previous == 0 ? shallowest : 0;
}

}  // namespace sdlbackend
