// The main window as the X server sees it, and closing it the way a window
// manager does.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using MainWindow = RunningProgram;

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

TEST_F(MainWindow, DeleteWindowRequestEndsTheProgramWithStatusZero) {
  closeMainWindow();
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << ' ' << kExitTimeout.count()
                     << " ms after the close request";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 0) << *ended << "; stderr: \"" << program.stderrText() << '"';
}

}  // namespace
}  // namespace e2e
