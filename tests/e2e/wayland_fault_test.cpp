// The program on native Wayland when the world under it fails: its
// compositor gone, no working OpenGL (EGL), and an EGL that refuses it a
// context, with and without zenity, through which SDL shows the error box
// there. Each test starts its own headless sway, whatever session the other
// tests run on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

const std::string kErrorCaption = "Erreur.";
// sway's criteria for the error box, whose title is the caption.
const std::string kErrorBoxOnWayland = "[title=\"^Erreur\\.$\"]";

// A private compositor and the program on it, its environment changed by
// `changes` (withChanges).
class OwnCompositor {
 protected:
  void startProgram(const Launch& changes = {}) {
    ASSERT_EQ(compositor.start(startTimeout()), "");
    ASSERT_EQ(program.start(withChanges(programOnCompositor(compositor), changes)), "");
  }

  Compositor compositor;
  ChildProcess program;
};

// ---------------------------------------------------------------------------
// The compositor lost

class WaylandCompositorLost : public EndToEndTest, protected OwnCompositor {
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
  const std::string& text = program.stderrText();
  EXPECT_EQ(lineCount(text, "veltrix: "), 1U) << "stderr: \"" << text << '"';
  EXPECT_NE(text.find("veltrix: lost the connection to the Wayland compositor " +
                      compositor.displayName() + " ("),
            std::string::npos)
      << "stderr: \"" << text << '"';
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

class WaylandWithoutEgl : public EndToEndTest,
                          public ::testing::WithParamInterface<MissingEgl>,
                          protected OwnCompositor {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_P(WaylandWithoutEgl, ProgramEndsWithStatusOneAndALineNamingTheDisplayAndOpenGl) {
  Launch changes;
  changes.setEnv = {{GetParam().variable, GetParam().value}};
  ASSERT_NO_FATAL_FAILURE(startProgram(changes));

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "without EGL"));
  // Mesa may warn on stderr too; the program's own word is one line.
  const std::string& text = program.stderrText();
  EXPECT_EQ(lineCount(text, "veltrix: "), 1U) << "stderr: \"" << text << '"';
  EXPECT_NE(text.find("veltrix: cannot open a window on the Wayland display " +
                      compositor.displayName() + ": OpenGL (EGL) is missing"),
            std::string::npos)
      << "stderr: \"" << text << '"';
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

class WaylandContextRefusal : public EndToEndTest,
                              public ::testing::WithParamInterface<BoxTool>,
                              protected OwnCompositor {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_P(WaylandContextRefusal, ErrorTextOnStderrAndStatus255WithTheBoxOrWithout) {
  Launch changes;
  changes.setEnv = {{"MESA_GL_VERSION_OVERRIDE", "1.0"}};
  if (!GetParam().zenity) {
    changes.setEnv.emplace_back("PATH", "/nonexistent");
  }
  ASSERT_NO_FATAL_FAILURE(startProgram(changes));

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
  const std::string why =
      "veltrix: cannot show the message box: on Wayland it needs zenity, which is not installed\n";
  EXPECT_EQ(lineCount(text, "veltrix: "), GetParam().zenity ? 1U : 2U)
      << "stderr: \"" << text << '"';
  EXPECT_EQ(text.find(why) != std::string::npos, !GetParam().zenity) << "stderr: \"" << text << '"';
}

INSTANTIATE_TEST_SUITE_P(EachWay, WaylandContextRefusal,
                         ::testing::Values(BoxTool{"WithZenity", true},
                                           BoxTool{"WithoutZenity", false}),
                         CaseName());

}  // namespace
}  // namespace e2e
