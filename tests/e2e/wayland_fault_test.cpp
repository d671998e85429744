// The program on native Wayland when the world under it fails: its
// compositor gone, no working OpenGL (EGL), and an EGL that refuses it a
// context, with and without zenity, through which SDL shows the error box
// there. Each test runs on its own headless sway, in the run on Wayland.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------------------
// The compositor lost

class WaylandCompositorLost : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_F(WaylandCompositorLost, ProgramEndsAtOnceWithStatusOneAndOneLine) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  ASSERT_TRUE(compositor.waitForWindow(kMainWindowOnWayland, startTimeout()))
      << "no window of the program was shown; the program " << describe(program);
  compositor.kill();

  // A program that spins on the dead connection never ends.
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "after losing its compositor"));
  // SDL 3 says it too, and Mesa warns; the program's own word is one line.
  EXPECT_EQ(oneOwnLine(program.stderrText(), "lost the connection to the Wayland compositor " +
                                                 compositor.displayName() + " ("),
            "");
}

// ---------------------------------------------------------------------------
// No working EGL: on Wayland every SDL window is an EGL window, so the
// window itself cannot be made.

struct MissingEgl {
  const char* name;
  const char* variable;
  const char* value;
};
// Mesa is asked for a Gallium driver that it does not have, which refuses
// every driver on Mesa 22 to 26; a driver folder that does not exist
// (LIBGL_DRIVERS_PATH) no longer does from Mesa 25 on, whose drivers are
// built into one library.
const MissingEgl kMissingEgl[] = {
    {"NoEglVendor", "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent"},
    {"NoMesaDriver", "GALLIUM_DRIVER", "bogus"},
};

class WaylandWithoutEgl : public ProgramOnItsOwnDisplay,
                          public ::testing::WithParamInterface<MissingEgl> {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_P(WaylandWithoutEgl, ProgramEndsWithStatusOneAndALineNamingTheDisplayAndOpenGl) {
  ProgramStart how;
  how.changes.setEnv = {{GetParam().variable, GetParam().value}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "without EGL"));
  // Mesa may warn on stderr too; the program's own word is one line.
  EXPECT_EQ(
      oneOwnLine(program.stderrText(), "cannot open a window on the Wayland display " +
                                           compositor.displayName() + ": OpenGL (EGL) is missing"),
      "");
}

INSTANTIATE_TEST_SUITE_P(EachWay, WaylandWithoutEgl, ::testing::ValuesIn(kMissingEgl), CaseName());

// ---------------------------------------------------------------------------
// An EGL that refuses the context: the window is made, the context is not,
// and the error box follows. Mesa that offers at most OpenGL 1.0 cannot make
// the context SDL asks for.

struct BoxTool {
  const char* name;
  bool zenity;  // on the program's PATH; otherwise SDL has no way to show a box
};

class WaylandContextRefusal : public ProgramOnItsOwnDisplay,
                              public ::testing::WithParamInterface<BoxTool> {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_P(WaylandContextRefusal, ErrorTextOnStderrAndStatus255WithTheBoxOrWithout) {
  ProgramStart how;
  how.changes.setEnv = {{"MESA_GL_VERSION_OVERRIDE", "1.0"}};
  if (!GetParam().zenity) {
    how.changes.setEnv.emplace_back("PATH", "/nonexistent");
  }
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  EXPECT_TRUE(program.waitForStderr(
      kErrorCaption + ": Impossible de cr\u00e9er le rendering context\n", startTimeout()))
      << "the program " << describe(program);
  if (GetParam().zenity) {
    ASSERT_TRUE(compositor.waitForWindow(kErrorBoxOnWayland, startTimeout()))
        << "no error box was shown; the program " << describe(program);
    // The box comes before the main window would be shown, and holds the
    // program until it is dismissed.
    EXPECT_FALSE(compositor.hasWindow(kMainWindowOnWayland))
        << "the main window is shown behind the box";
    EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);
    EXPECT_EQ(compositor.command(kErrorBoxOnWayland + " kill"), "");
  }

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after the refused context"));
  // Without zenity, why there is no box, in the program's words on every SDL
  // (each SDL has its own), and nothing more of the program's.
  const std::string& text = program.stderrText();
  const std::string why = kOwnLineStart +
                          "cannot show the message box: on Wayland it needs zenity, which is not "
                          "installed\n";
  EXPECT_EQ(occurrences(text, kOwnLineStart), GetParam().zenity ? 1U : 2U)
      << "stderr: \"" << text << '"';
  EXPECT_EQ(text.find(why) != std::string::npos, !GetParam().zenity) << "stderr: \"" << text << '"';
}

INSTANTIATE_TEST_SUITE_P(EachWay, WaylandContextRefusal,
                         ::testing::Values(BoxTool{"WithZenity", true},
                                           BoxTool{"WithoutZenity", false}),
                         CaseName());

}  // namespace
}  // namespace e2e
