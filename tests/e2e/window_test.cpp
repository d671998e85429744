// The main window as the X server sees it, and closing it the way a window
// manager does.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <map>
#include <optional>
#include <vector>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

class MainWindow : public RunningProgram {
 protected:
  unsigned needs() const override { return kX; }
};

// The icon is the SDL backend's to give the window; the Windows build's
// comes from its exe.
class WindowIcon : public RunningProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

// The cardinals of the window's _NET_WM_ICON, empty when it has none.
std::vector<unsigned long> netWmIcon(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> cardinals;
  // The length is in 32-bit units; a megabyte holds any icon a window carries.
  if (XGetWindowProperty(display, window, property, 0, 1L << 18, False, XA_CARDINAL, &type, &format,
                         &count, &remaining, &data) == Success &&
      type == XA_CARDINAL && format == 32 && remaining == 0) {
    // Xlib hands 32-bit items over as longs, sign-extended where longs are
    // wider.
    const auto* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      cardinals.push_back(static_cast<unsigned long>(items[i]) & 0xFFFFFFFFUL);
    }
  }
  if (data != nullptr) {
    XFree(data);
  }
  return cardinals;
}

// The square images of an icon property by their size: the offset of each
// one's first pixel. Nothing when the property is not a list of whole images.
std::optional<std::map<unsigned long, std::size_t>> iconImages(
    const std::vector<unsigned long>& icon) {
  std::map<unsigned long, std::size_t> images;
  std::size_t at = 0;
  while (at + 2 <= icon.size()) {
    const unsigned long width = icon[at];
    const unsigned long height = icon[at + 1];
    if (width == 0 || width != height || icon.size() - at - 2 < width * height) {
      return std::nullopt;
    }
    images[width] = at + 2;
    at += 2 + width * height;
  }
  if (at != icon.size() || images.empty()) {
    return std::nullopt;
  }
  return images;
}

struct IconPixel {
  unsigned long size;
  unsigned long x;
  unsigned long y;
  unsigned long argb;
  const char* what;
};

// Read from the committed PNGs of packaging/icons with ImageMagick
// (convert PNG txt:-), as 0xAARRGGBB.
constexpr IconPixel kIconPixels[] = {
    {16, 0, 0, 0x00000000, "the transparent corner"},
    {16, 5, 9, 0xFFFF0000, "the red front"},
    {16, 4, 2, 0xFFFFFFFF, "the white top"},
    {16, 1, 4, 0xFF000000, "the black rim"},
    {16, 5, 0, 0x60FFFFFF, "the light halo, whose colour is not premultiplied"},
    {24, 4, 10, 0xFFFF0000, "the red front"},
    {24, 19, 8, 0xFF00FF00, "the green right side"},
    {32, 11, 19, 0xFFFF0000, "the red front"},
    {48, 16, 28, 0xFFFF0000, "the red front"},
    {64, 22, 38, 0xFFFF0000, "the red front"},
    {64, 32, 16, 0xFFFFFFFF, "the white top"},
    {64, 51, 35, 0xFF00FF00, "the green right side"},
    {64, 24, 1, 0x6F000000, "the black rim's soft edge"},
};

TEST_F(MainWindow, IsTitledAndShownAtTheTopLeftCornerWith800By600) {
  // Window managers read one title or the other; both must carry it.
  EXPECT_EQ(x.netWmName(window), kMainWindowTitle);
  EXPECT_EQ(x.wmName(window), kMainWindowTitle);

  // The outer 800 × 600 stands at the top-left corner of the screen.
  const std::optional<WindowGeometry> outer = x.geometry(window);
  ASSERT_TRUE(outer);
  EXPECT_TRUE(outer->viewable);
  EXPECT_EQ(outer->x, 0);
  EXPECT_EQ(outer->y, 0);
  EXPECT_EQ(outer->width, kClientWidth);
  EXPECT_EQ(outer->height, kClientHeight);

  // The client area is what the frame leaves of it: equal borders left,
  // right and below, and the caption on top. With no window manager the SDL
  // window has no frame, and its inside is the whole outer size; Wine draws
  // the frame of the window's Windows style itself.
  const std::optional<WindowGeometry> client = x.clientArea(window);
  ASSERT_TRUE(client);
  const int border = client->x;
  EXPECT_GE(border, 0);
  EXPECT_EQ(border + client->width + border, kClientWidth) << "left border " << border;
  EXPECT_GE(client->y, border);
  EXPECT_EQ(client->y + client->height + border, kClientHeight) << "top " << client->y;
}

// Window managers and task bars that do not read the desktop entry show the
// icon that the window carries, in the size that suits them.
TEST_F(WindowIcon, CarriesTheApplicationIconFrom16To64Pixels) {
  const std::vector<unsigned long> icon = netWmIcon(x.display(), window);
  ASSERT_FALSE(icon.empty()) << "the window has no _NET_WM_ICON";
  const std::optional<std::map<unsigned long, std::size_t>> images = iconImages(icon);
  ASSERT_TRUE(images) << "_NET_WM_ICON is not a list of square images (" << icon.size()
                      << " cardinals)";
  for (const unsigned long size : {16UL, 24UL, 32UL, 48UL, 64UL}) {
    EXPECT_EQ(images->count(size), 1U) << "no " << size << " x " << size << " image";
  }
  for (const IconPixel& pixel : kIconPixels) {
    const auto image = images->find(pixel.size);
    if (image == images->end()) {
      continue;
    }
    EXPECT_EQ(icon[image->second + pixel.y * pixel.size + pixel.x], pixel.argb)
        << std::hex << std::showbase << pixel.what << " at (" << std::dec << pixel.x << ", "
        << pixel.y << ") of the " << pixel.size << " px image";
  }
}

TEST_F(Smoke, DeleteWindowRequestEndsTheProgramWithStatusZero) {
  closeMainWindow();
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after the close request"));
}

}  // namespace
}  // namespace e2e
