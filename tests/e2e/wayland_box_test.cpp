// The error box on native Wayland, where zenity shows it: it goes with the
// program whatever ends the program, and it shows its whole text in locales
// that are not UTF-8. The context is refused, so that the box whose text has
// an é comes up: Mesa that offers at most OpenGL 1.0 cannot make the context
// SDL asks for. Each test runs on its own headless sway, in the run on
// Wayland.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

class WaylandErrorBox : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
  void prepare() override { startDisplay(); }

  // Starts `copy` of the program with `changes` and waits for its box.
  void showBox(ChildProcess& copy, const Launch& changes) {
    Launch refused = changes;
    refused.setEnv.emplace_back("MESA_GL_VERSION_OVERRIDE", "1.0");
    ASSERT_EQ(copy.start(programLaunch(refused)), "");
    ASSERT_TRUE(compositor.waitForWindow(kErrorBoxOnWayland, startTimeout()))
        << "no error box was shown; the program " << describe(copy);
  }

  // The part of the screen where the box floats, with the background round
  // it.
  Picture boxArea() { return screen().capture(0, 0, 800, 600); }

  // Dismisses the box as its user does; the program then ends as after any
  // refused context.
  void closeBox(ChildProcess& copy) {
    EXPECT_EQ(compositor.command(kErrorBoxOnWayland + " kill"), "");
    ASSERT_NO_FATAL_FAILURE(expectEnds(copy, exitedWith(255), "after its box was closed"));
  }
};

// ---------------------------------------------------------------------------
// A signal while the box is up

struct EndingSignal {
  const char* name;
  int number;
};

class SignalWhileErrorBoxIsUpOnWayland : public WaylandErrorBox,
                                         public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(SignalWhileErrorBoxIsUpOnWayland, EndsTheProgramAndTakesTheBoxWithIt) {
  ASSERT_NO_FATAL_FAILURE(showBox(program, {}));

  program.sendSignal(GetParam().number);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, killedBy(GetParam().number), "after the signal"));
  // The box's window stays in sway's tree for as long as its process runs.
  EXPECT_EQ(pollUntil(kExitTimeout, "the error box to go",
                      [&] { return !compositor.hasWindow(kErrorBoxOnWayland); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileErrorBoxIsUpOnWayland,
                         ::testing::Values(EndingSignal{"SIGTERM", SIGTERM},
                                           EndingSignal{"SIGKILL", SIGKILL}),
                         CaseName());

// ---------------------------------------------------------------------------
// The box in a locale that is not UTF-8

using WaylandErrorBoxInLocale = WaylandErrorBox;

TEST_F(WaylandErrorBoxInLocale, ShowsTheWholeTextAsInAUtf8Locale) {
  // The model: the screen with the box as a UTF-8 locale shows it, once
  // drawn and still.
  ASSERT_NO_FATAL_FAILURE(showBox(program, inLocale({"C.UTF-8", "LANG", "C.UTF-8"})));
  Picture model;
  ASSERT_EQ(waitForDrawnAndStill([&] { return boxArea(); }, startTimeout(), model), "")
      << "the box in C.UTF-8";
  ASSERT_NO_FATAL_FAILURE(closeBox(program));

  const BoxLocale locales[] = {
      {"LANG=C", "LANG", "C"},
      {"no locale variable", nullptr, nullptr},
      {"LC_ALL=C", "LC_ALL", "C"},
      {"a locale the system lacks", "LANG", "fr_FR.ISO-8859-1"},
  };
  for (const BoxLocale& locale : locales) {
    SCOPED_TRACE(locale.name);
    ChildProcess copy;
    ASSERT_NO_FATAL_FAILURE(showBox(copy, inLocale(locale)));
    EXPECT_EQ(pollUntil(startTimeout(), "the box as it shows in C.UTF-8",
                        [&] { return samePicture(boxArea(), model); }),
              "");
    ASSERT_NO_FATAL_FAILURE(closeBox(copy));
  }
}

}  // namespace
}  // namespace e2e
