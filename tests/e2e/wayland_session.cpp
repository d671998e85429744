#include "tests/e2e/wayland_session.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace e2e {
namespace {

// The tools' own deadline: a swaymsg or a command of the Wayland tool takes
// milliseconds, many times that on a loaded machine; one that has not ended
// or answered by then hangs.
constexpr Milliseconds kToolTimeout{20000};

// One output the size of the X tests' screen; every window floats at the
// top-left corner without decorations, as on a bare X server.
constexpr const char* kSwayConfig =
    "output HEADLESS-1 mode 1024x768 position 0 0\n"
    "default_border none\n"
    "default_floating_border none\n"
    "for_window [app_id=\".*\"] floating enable, move position 0 0\n";

// With XWayland, started with sway (through xwayland_auth.sh, which gives
// it its authority file): its windows float at the same corner, and the
// DISPLAY that sway gives its children is written to a file of the runtime
// folder, made whole under another name first.
std::string xwaylandConfig(bool xwayland, const std::string& displayFile) {
  if (!xwayland) {
    return "xwayland disable\n";
  }
  return "xwayland force\n"
         "for_window [shell=\"xwayland\"] floating enable, move position 0 0\n"
         "exec printenv DISPLAY >" +
         displayFile + ".new && mv " + displayFile + ".new " + displayFile + "\n";
}

// Whether the file at `path` exists and holds something.
bool holdsSomething(const std::string& path) {
  std::error_code error;
  return std::filesystem::file_size(path, error) > 0 && !error;
}

// The first line of a file; empty while there is none.
std::string firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  return std::getline(file, line) ? line : std::string();
}

// The one file of the private runtime folder whose name starts with
// `prefix` and does not end with `unwanted`, or empty.
std::string fileStartingWith(const std::string& folder, const std::string& prefix,
                             const std::string& unwanted) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const bool endsUnwanted =
        name.size() >= unwanted.size() &&
        name.compare(name.size() - unwanted.size(), unwanted.size(), unwanted) == 0;
    if (name.rfind(prefix, 0) == 0 && !endsUnwanted) {
      return name;
    }
  }
  return {};
}

// Runs one of sway's tools to its end; empty when it exited with 0,
// otherwise what went wrong.
std::string runTool(const Launch& launch) {
  ChildProcess tool;
  const std::string started = tool.start(launch);
  if (!started.empty()) {
    return started;
  }
  const std::optional<ExitStatus> ended = tool.waitForExit(kToolTimeout);
  if (!ended) {
    return launch.argv.front() + " did not end";
  }
  if (ended->signalled || ended->value != 0) {
    std::ostringstream text;
    text << launch.argv.front() << ' ' << *ended << ": " << tool.stderrText();
    return text.str();
  }
  return {};
}

// A binary PPM (P6) with 8-bit channels, as the Wayland tool writes it.
std::optional<Picture> readPpm(const std::string& path, int left, int top) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  if (!(file >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  file.get();  // the one whitespace after the header
  std::vector<unsigned char> bytes(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height) * 3);
  if (!file.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
    return std::nullopt;
  }
  Picture picture;
  picture.left = left;
  picture.top = top;
  picture.width = width;
  picture.height = height;
  picture.pixels.reserve(bytes.size() / 3);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  }
  return picture;
}

}  // namespace

// ----------------------------------------------------------------------------
// Compositor

Compositor::~Compositor() {
  process_.stop();
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
  }
}

std::string Compositor::start(Milliseconds timeout, bool xwayland) {
  char folder[] = "/tmp/veltrix-wayland-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    return std::string("mkdtemp: ") + std::strerror(errno);
  }
  runtimeDir_ = folder;
  const std::string config = runtimeDir_ + "/sway.conf";
  const std::string displayFile = runtimeDir_ + "/x-display";
  std::ofstream(config) << xwaylandConfig(xwayland, displayFile) << kSwayConfig;

  Launch launch;
  // Inside the namespace the compositor is user 1000; outside, files it
  // makes belong to this user, so the tests reach its sockets.
  launch.argv = {"unshare", "-U", "--map-user=1000", "--map-group=1000", "sway", "-c", config};
  launch.setEnv = {{"XDG_RUNTIME_DIR", runtimeDir_},
                   {"WLR_BACKENDS", "headless"},
                   {"WLR_RENDERER", "pixman"},
                   {"WLR_LIBINPUT_NO_DEVICES", "1"}};
  launch.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "XAUTHORITY"};
  if (xwayland) {
    xAuthority_ = runtimeDir_ + "/xauthority";
    launch.setEnv.emplace_back("WLR_XWAYLAND", VELTRIX_XWAYLAND_AUTH);
    launch.setEnv.emplace_back("XAUTHORITY", xAuthority_);
  }
  // sway writes only its errors, a few lines a run.
  launch.captureStderr = true;
  const std::string started = process_.start(launch);
  if (!started.empty()) {
    return started;
  }
  bool ended = false;
  const std::string waited = pollUntil(timeout, "sway's sockets", [&] {
    displayName_ = fileStartingWith(runtimeDir_, "wayland-", ".lock");
    const std::string ipc = fileStartingWith(runtimeDir_, "sway-ipc.", ".lock");
    ipcSocket_ = ipc.empty() ? ipc : runtimeDir_ + "/" + ipc;
    if (xwayland) {
      xDisplayName_ = firstLineOf(displayFile);
    }
    ended = process_.waitForExit(Milliseconds(0)).has_value();
    return ended || (!displayName_.empty() && !ipcSocket_.empty() &&
                     (!xwayland || (!xDisplayName_.empty() && holdsSomething(xAuthority_))));
  });
  if (ended) {
    return "sway ended at start-up: " + process_.stderrText();
  }
  if (!waited.empty()) {
    return waited + ": " + process_.stderrText();
  }
  // The sockets are there before sway's event loop runs, which takes a
  // SIGTERM for a request to end it, and loses one that comes earlier; the
  // loop answers on the IPC socket once it runs (and the socket listens).
  return pollUntil(timeout, "sway's IPC", [&] { return command("nop").empty(); });
}

std::string Compositor::command(const std::string& command) {
  Launch launch;
  launch.argv = {"swaymsg", "-q", "-s", ipcSocket_, command};
  launch.captureStderr = true;
  return runTool(launch);
}

bool Compositor::hasWindow(const std::string& criteria) {
  return command(criteria + " nop").empty();
}

bool Compositor::waitForWindow(const std::string& criteria, Milliseconds timeout) {
  return pollUntil(timeout, "a window " + criteria, [&] { return hasWindow(criteria); }).empty();
}

void Compositor::kill() {
  process_.sendSignal(SIGKILL);
  process_.waitForExit(kToolTimeout);
}

void Compositor::sendSignal(int signal) {
  process_.sendSignal(signal);
}

// ----------------------------------------------------------------------------
// WaylandScreen

std::string WaylandScreen::open(Compositor& compositor, const std::string& layout) {
  compositor_ = &compositor;
  Launch launch;
  launch.argv = {VELTRIX_WAYLAND_TOOL, layout};
  launch.setEnv = {{"WAYLAND_DISPLAY", compositor.displayName()},
                   {"XDG_RUNTIME_DIR", compositor.runtimeDir()}};
  launch.captureStderr = true;
  launch.captureStdout = true;
  launch.pipeStdin = true;
  const std::string started = tool_.start(launch);
  if (!started.empty()) {
    return started;
  }
  // The first answer says the keyboard has its keymap on the seat.
  const std::string answer = askAboutKey("position", XK_space);
  return answer.rfind("ok", 0) == 0 ? std::string() : answer;
}

std::string WaylandScreen::ask(const std::string& command) {
  if (!tool_.writeStdin(command + '\n')) {
    return "the Wayland tool has ended: " + tool_.stderrText();
  }
  std::size_t end = std::string::npos;
  pollUntil(kToolTimeout, "the Wayland tool's answer", [&] {
    end = tool_.stdoutText().find('\n', answered_);
    return end != std::string::npos || tool_.waitForExit(Milliseconds(0));
  });
  const std::string& text = tool_.stdoutText();
  if (end == std::string::npos) {
    return "the Wayland tool did not answer: " + tool_.stderrText();
  }
  const std::string answer = text.substr(answered_, end - answered_);
  answered_ = end + 1;
  return answer;
}

std::string WaylandScreen::askAboutKey(const std::string& command, KeySym keysym) {
  return ask(command + ' ' + std::to_string(keysym));
}

Picture WaylandScreen::capture(int left, int top, int width, int height) {
  // Only the client area shows the program's picture.
  const int right = std::min(left + width, kClientWidth);
  const int bottom = std::min(top + height, kClientHeight);
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (compositor_ == nullptr || right <= left || bottom <= top) {
    return {};
  }
  const std::string file = compositor_->runtimeDir() + "/screen.ppm";
  std::ostringstream command;
  command << "capture " << left << ' ' << top << ' ' << right - left << ' ' << bottom - top << ' '
          << file;
  if (ask(command.str()) != "ok") {
    return {};
  }
  std::optional<Picture> picture = readPpm(file, left, top);
  return picture ? *picture : Picture{};
}

void WaylandScreen::pressKey(KeySym keysym) {
  if (askAboutKey("down", keysym) == "ok" &&
      std::find(pressed_.begin(), pressed_.end(), keysym) == pressed_.end()) {
    pressed_.push_back(keysym);
  }
}

void WaylandScreen::releaseKey(KeySym keysym) {
  askAboutKey("up", keysym);
  pressed_.erase(std::remove(pressed_.begin(), pressed_.end(), keysym), pressed_.end());
}

void WaylandScreen::releaseAllKeys() {
  while (!pressed_.empty()) {
    releaseKey(pressed_.back());
  }
}

std::optional<std::string> WaylandScreen::keyPositionOf(KeySym keysym) {
  const std::string answer = askAboutKey("position", keysym);
  if (answer.rfind("ok ", 0) != 0) {
    return std::nullopt;
  }
  return answer.substr(3);
}

}  // namespace e2e
