// The end-to-end harness on Wayland: a private headless sway, started by
// each test as the X tests start their Xvfb, and a Screen over it through a
// client of our own (veltrix_wayland_tool) that holds a virtual keyboard on
// the compositor's seat and copies the screen.
//
// sway refuses to run as root, and the tests run as root in CI: it runs in a
// user namespace of its own, as an ordinary user there, on the software
// renderer of wlroots' headless backend. Every window floats at (0, 0)
// without decorations, so the program's client area is the screen's
// top-left 800 × 600 pixels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/launch.h"
#include "tests/e2e/screen.h"

namespace e2e {

// What sway's screen shows where no window is: its clear colour, a quarter
// grey. A window that sway has taken into its tree may still be unseen for a
// while: sway shows it once the window has answered its first configure.
inline constexpr Rgb kCompositorBackground{63, 63, 63};

class Compositor {
 public:
  Compositor() = default;
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Starts sway in a private XDG_RUNTIME_DIR (mode 0700) and waits at most
  // `timeout` for its sockets, then for its event loop to answer on its IPC
  // socket. With `xwayland`, sway runs XWayland for X clients as a desktop
  // does, and the start waits for its DISPLAY and its authority file too.
  // Empty on success, otherwise what went wrong.
  std::string start(Milliseconds timeout, bool xwayland = false);
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its clients.
  const std::string& displayName() const { return displayName_; }
  const std::string& runtimeDir() const { return runtimeDir_; }
  // The DISPLAY and XAUTHORITY of its XWayland; empty without.
  const std::string& xDisplayName() const { return xDisplayName_; }
  const std::string& xAuthority() const { return xAuthority_; }

  // Runs a sway command through its IPC (swaymsg); empty on success,
  // otherwise what went wrong.
  std::string command(const std::string& command);
  // Whether a window that sway's criteria `criteria` match ([app_id="…"],
  // [title="…"]) is in sway's tree: sway takes a window in only once it has
  // a first picture.
  bool hasWindow(const std::string& criteria);
  bool waitForWindow(const std::string& criteria, Milliseconds timeout);

  // Ends the compositor at once with SIGKILL, as a crash would, and reaps
  // it: every client loses its connection.
  void kill();
  // Sends `signal` to the compositor and returns at once; the compositor is
  // reaped when this object goes.
  void sendSignal(int signal);

 private:
  ChildProcess process_;
  std::string runtimeDir_;
  std::string displayName_;
  std::string xDisplayName_;
  std::string xAuthority_;
  std::string ipcSocket_;
};

class WaylandScreen : public Screen {
 public:
  // Starts the tool on `compositor`, its keyboard with the XKB layout
  // `layout`. Empty on success, otherwise what went wrong.
  std::string open(Compositor& compositor, const std::string& layout);

  // The picture is anchored at the screen's top-left corner.
  Picture capture(int left, int top, int width, int height) override;
  void pressKey(KeySym keysym) override;
  void releaseKey(KeySym keysym) override;
  void releaseAllKeys() override;
  std::optional<std::string> keyPositionOf(KeySym keysym) override;

 private:
  // Sends one command line to the tool and returns its answer ("ok …"), or
  // what went wrong.
  std::string ask(const std::string& command);
  std::string askAboutKey(const std::string& command, KeySym keysym);

  Compositor* compositor_ = nullptr;
  ChildProcess tool_;
  std::size_t answered_ = 0;  // the length of the tool's stdout already read
  std::vector<KeySym> pressed_;
};

}  // namespace e2e
