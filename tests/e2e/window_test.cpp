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

  // With no window manager there are no decorations: the window's inside is
  // its whole outer size.
  const std::optional<WindowGeometry> shown = x.geometry(window);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->viewable);
  EXPECT_EQ(shown->x, 0);
  EXPECT_EQ(shown->y, 0);
  EXPECT_EQ(shown->width, kClientWidth);
  EXPECT_EQ(shown->height, kClientHeight);
}

TEST_F(MainWindow, DeleteWindowRequestEndsTheProgramWithStatusZero) {
  x.sendDeleteWindow(window);
  const std::optional<ExitStatus> ended = program.waitForExit(Milliseconds(1000));
  ASSERT_TRUE(ended) << "the program " << describe(program) << " 1 s after WM_DELETE_WINDOW";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 0) << *ended << "; stderr: \"" << program.stderrText() << '"';
}

}  // namespace
}  // namespace e2e
