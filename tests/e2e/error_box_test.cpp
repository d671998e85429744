// The error box on X11: with a compositor there as well, it comes on the X
// server where the program's window is; and where zenity is there but cannot
// make the box (a zenity that lacks an option the program gives it, say),
// SDL's own box is shown instead, and holds the program until it is
// dismissed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// Whether the box closes the program as after any missing pixel format.
void expectStatus255AfterTheBox(XConnection& x, ChildProcess& program, Window box) {
  x.sendDeleteWindow(box);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after its box was closed"));
}

class ErrorBoxWithACompositorToo : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(ErrorBoxWithACompositorToo, ComesOnTheXServerOfTheProgramsWindow) {
  Compositor other;
  ASSERT_EQ(other.start(startTimeout()), "");
  // No GLX: the box of the missing pixel format comes up.
  ProgramStart how;
  how.glx = false;
  how.changes.setEnv = {{"WAYLAND_DISPLAY", other.displayName()},
                        {"XDG_RUNTIME_DIR", other.runtimeDir()}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
  ASSERT_TRUE(box) << "no error box was shown on X; the program " << describe(program);
  EXPECT_FALSE(other.hasWindow(kErrorBoxOnWayland)) << "a box is on the compositor too";
  ASSERT_NO_FATAL_FAILURE(expectStatus255AfterTheBox(x, program, *box));
}

class ZenityThatFails : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
  void TearDown() override {
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  // A folder whose zenity ends as zenity does when it cannot make a box:
  // with status 255 and nothing shown.
  std::string failingZenityFolder() {
    char name[] = "/tmp/veltrix-zenity-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      return "";
    }
    folder_ = name;
    const std::string zenity = folder_ + "/zenity";
    std::ofstream(zenity) << "#!/bin/sh\necho 'This option is not available.' >&2\nexit 255\n";
    chmod(zenity.c_str(), 0755);
    return folder_;
  }

 private:
  std::string folder_;
};

TEST_F(ZenityThatFails, SdlShowsTheBoxInsteadAndDismissingItEndsWithStatus255) {
  const std::string folder = failingZenityFolder();
  ASSERT_NE(folder, "");
  // No GLX: the box of the missing pixel format comes up.
  ProgramStart how;
  how.glx = false;
  how.changes.setEnv = {{"PATH", folder + ":/usr/bin:/bin"}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
  ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);
  EXPECT_NE(program.stderrText().find("This option is not available."), std::string::npos)
      << "the box is not SDL's; stderr: \"" << program.stderrText() << '"';
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);
  ASSERT_NO_FATAL_FAILURE(expectStatus255AfterTheBox(x, program, *box));
}

}  // namespace
}  // namespace e2e
