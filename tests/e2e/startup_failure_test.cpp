// Start-ups that cannot put the puzzle on the screen: no display to talk to
// (no X server, no compositor, neither set, a crashed compositor's socket),
// and an X server that offers no OpenGL pixel format.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// The program started by `launch` can make no window: it ends, as a start-up
// failure (status 1), with one line on stderr that names the display as the
// reason, and each of `named` in it. No library's own line comes before it.
void expectNoWindowFailure(const Launch& launch, const std::vector<std::string>& named) {
  ChildProcess program;
  ASSERT_EQ(program.start(launch), "");
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "without a window"));

  const std::string& text = program.stderrText();
  EXPECT_EQ(onlyOwnLine(text, ""), "");
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_NE(lower.find("display"), std::string::npos)
      << "stderr does not say that the display is the trouble: \"" << text << '"';
  for (const std::string& name : named) {
    EXPECT_NE(text.find(name), std::string::npos)
        << "stderr does not name " << name << ": \"" << text << '"';
  }
}

// A folder holding the socket that a compositor leaves when it crashes:
// bound once, listened at by no one. Removed with its socket at the end.
class LeftSocket {
 public:
  LeftSocket() {
    char folder[] = "/tmp/veltrix-left-socket-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      return;
    }
    folder_ = folder;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/wayland-0", folder);
    const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bound >= 0) {
      bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      close(bound);
    }
  }
  ~LeftSocket() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LeftSocket(const LeftSocket&) = delete;
  LeftSocket& operator=(const LeftSocket&) = delete;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

class NoDisplay : public EndToEndTest {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(NoDisplay, ProgramEndsAtOnceWithStatusOneAndOneLineOnStderr) {
  struct Case {
    const char* name;
    Launch changes;                  // on top of a program started on DISPLAY=:4095
    std::vector<std::string> named;  // what the line says is missing or dead
  };
  // :4095 is far above the numbers that test servers take (-displayfd starts
  // at the lowest free one), so nothing listens there; no compositor has a
  // socket named wayland-4095 in /tmp, where the tests' compositors have
  // none at all.
  Launch noDisplayAtAll;
  noDisplayAtAll.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  Launch bothDead;
  bothDead.setEnv = {{"WAYLAND_DISPLAY", "wayland-4095"}, {"XDG_RUNTIME_DIR", "/tmp"}};
  const LeftSocket left;
  ASSERT_FALSE(left.folder().empty());
  Launch crashedCompositor;
  crashedCompositor.setEnv = {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", left.folder()}};
  crashedCompositor.unsetEnv = {"DISPLAY"};
  Launch noRuntimeFolder;
  noRuntimeFolder.setEnv = {{"WAYLAND_DISPLAY", "wayland-4095"}};
  noRuntimeFolder.unsetEnv = {"DISPLAY", "XDG_RUNTIME_DIR"};
  const Case cases[] = {
      {"neither DISPLAY nor WAYLAND_DISPLAY set", noDisplayAtAll, {"DISPLAY", "WAYLAND_DISPLAY"}},
      {"DISPLAY=:4095", {}, {"DISPLAY=:4095"}},
      {"DISPLAY=:4095 and WAYLAND_DISPLAY=wayland-4095",
       bothDead,
       {"DISPLAY=:4095", "WAYLAND_DISPLAY=wayland-4095 cannot be reached", "/tmp/wayland-4095"}},
      {"WAYLAND_DISPLAY naming a socket that no compositor listens at",
       crashedCompositor,
       {"WAYLAND_DISPLAY=wayland-0 cannot be reached (no compositor listens at " + left.folder() +
        "/wayland-0)"}},
      {"WAYLAND_DISPLAY set, XDG_RUNTIME_DIR unset",
       noRuntimeFolder,
       {"WAYLAND_DISPLAY=wayland-4095", "XDG_RUNTIME_DIR is not set"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectNoWindowFailure(withChanges(programOn(":4095"), c.changes), c.named);
  }
}

class NoPixelFormat : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX; }
};

TEST_F(NoPixelFormat, ErrorBoxIsShownAndDismissingItEndsWithStatus255) {
  ProgramStart how;
  how.glx = false;
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  // Caption, colon, text, in UTF-8. On Windows the box alone says it.
  if (!testingWindowsBuild()) {
    EXPECT_TRUE(program.waitForStderr(kErrorCaption + ": DC et pixelformat incompatibles (1).",
                                      startTimeout()))
        << "the program " << describe(program);
  }

  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
  ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);

  // The box comes before the main window would be shown, and holds the
  // program until it is dismissed.
  EXPECT_FALSE(x.findWindow(kMainWindowTitle, true)) << "the main window is shown behind the box";
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);

  x.sendDeleteWindow(*box);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after the box was closed"));
}

}  // namespace
}  // namespace e2e
