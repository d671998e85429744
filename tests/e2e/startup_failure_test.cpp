// Start-ups that cannot put the puzzle on the screen: no X server to talk to,
// and an X server that offers no OpenGL pixel format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// The program started by `launch` can make no window: it ends, as a start-up
// failure (status 1), with one line on stderr that names the display as the
// reason.
void expectNoWindowFailure(const Launch& launch) {
  ChildProcess program;
  ASSERT_EQ(program.start(launch), "");
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << " after " << kExitTimeout.count()
                     << " ms";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 1) << *ended;

  const std::string& text = program.stderrText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "stderr: \"" << text << '"';
  EXPECT_GT(text.size(), 1U) << "stderr: \"" << text << '"';
  EXPECT_EQ(text.back(), '\n') << "stderr: \"" << text << '"';
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_NE(lower.find("display"), std::string::npos)
      << "stderr does not say that the display is the trouble: \"" << text << '"';
}

TEST(NoDisplay, ProgramEndsAtOnceWithStatusOneAndOneLineOnStderr) {
  struct Case {
    const char* name;
    const char* display;  // null: DISPLAY unset
  };
  // :4095 is far above the numbers that test servers take (-displayfd starts
  // at the lowest free one), so nothing listens there.
  const Case cases[] = {{"DISPLAY unset", nullptr}, {"DISPLAY=:4095", ":4095"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = programOn(c.display == nullptr ? "" : c.display);
    if (c.display == nullptr) {
      launch.setEnv.erase(
          std::remove_if(launch.setEnv.begin(), launch.setEnv.end(),
                         [](const auto& entry) { return entry.first == "DISPLAY"; }),
          launch.setEnv.end());
      launch.unsetEnv.push_back("DISPLAY");
      // Without DISPLAY the backend would try Wayland next.
      launch.unsetEnv.push_back("WAYLAND_DISPLAY");
    }
    expectNoWindowFailure(launch);
  }
}

using NoPixelFormat = ProgramOnItsOwnDisplay;

TEST_F(NoPixelFormat, ErrorBoxIsShownAndDismissingItEndsWithStatus255) {
  ProgramStart how;
  how.glx = false;
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  // Caption, colon, text, in UTF-8. On Windows the box alone says it.
  if (!testingWindowsBuild()) {
    EXPECT_TRUE(
        program.waitForStderr("Erreur.: DC et pixelformat incompatibles (1).", kStartTimeout))
        << "the program " << describe(program);
  }

  const std::optional<Window> box = x.waitForWindow("Erreur.", true, kStartTimeout);
  ASSERT_TRUE(box) << "no window titled \"Erreur.\" was shown; the program " << describe(program);

  // The box comes before the main window would be shown, and holds the
  // program until it is dismissed.
  EXPECT_FALSE(x.findWindow(kMainWindowTitle, true)) << "the main window is shown behind the box";
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);

  x.sendDeleteWindow(*box);
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << ' ' << kExitTimeout.count()
                     << " ms after the box was closed";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 255) << *ended;
}

}  // namespace
}  // namespace e2e
