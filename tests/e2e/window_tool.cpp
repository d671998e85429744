// veltrix_window_tool: the steps of tools/screenshot.sh and of the benchmarks'
// scripts that a shell cannot do with the stock X utilities.
//
//   veltrix_window_tool wait-drawn   waits (5 s at most) until the program's
//                                    window is mapped and shows a first frame
//   veltrix_window_tool press KEY..  gives the window the focus and presses
//                                    each key (an X keysym name: h, space,
//                                    Right ...) as a user would, each until
//                                    the picture changes, then waits for it
//                                    to settle
//   veltrix_window_tool close [TITLE]
//                                    asks that window (or the one titled
//                                    TITLE) to close, as a window manager
//                                    does (WM_DELETE_WINDOW); unlike
//                                    `xdotool windowclose`, which destroys it
//   veltrix_window_tool alt-f4       gives the window the focus and presses
//                                    Alt+F4, as a Windows user closes it (the
//                                    window has no close button)
//   veltrix_window_tool return-until-shown
//                                    presses Return, once a second, in
//                                    whatever window has the focus (an
//                                    installer's pages: each takes its
//                                    default button) until the program's
//                                    window is shown, 60 s at most
//
// Each talks to the X server named by DISPLAY and exits with 0 on success, or
// 1 after one line on stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/x_session.h"

namespace {

constexpr const char* kTitle = "Veltrix ou cube hongrois";
constexpr e2e::Milliseconds kTimeout{5000};
// How long a key stays down in a chord, as a quick typist holds it.
constexpr e2e::Milliseconds kKeyDown{50};

int fail(const std::string& why) {
  std::fprintf(stderr, "veltrix_window_tool: %s\n", why.c_str());
  return 1;
}

// A screenshot wants the picture once it holds still: the same at every
// look for 50 ms (three frames), and different from `before`. On a loaded
// machine a stalled frame can pass for that; the tests never decide from it.
bool waitUntilStill(e2e::XConnection& x, const e2e::Picture& before) {
  constexpr e2e::Milliseconds kStillTime{50};
  e2e::Picture last = e2e::capturePuzzle(x);
  auto changed = std::chrono::steady_clock::now();
  return e2e::pollUntil(kTimeout, "a still picture",
                        [&] {
                          e2e::Picture now = e2e::capturePuzzle(x);
                          if (!e2e::samePicture(now, last)) {
                            last = std::move(now);
                            changed = std::chrono::steady_clock::now();
                          }
                          return std::chrono::steady_clock::now() - changed >= kStillTime &&
                                 !e2e::samePicture(last, before);
                        })
      .empty();
}

}  // namespace

int pressKeys(e2e::XConnection& x, Window window, int count, char** names) {
  x.focus(window);
  for (int k = 0; k < count; ++k) {
    const KeySym keysym = XStringToKeysym(names[k]);
    if (keysym == NoSymbol || !x.keycodeOf(keysym)) {
      return fail(std::string("no key \"") + names[k] + "\" on this keyboard");
    }
    const e2e::Picture before = e2e::capturePuzzle(x);
    if (!e2e::pressUntilChange(x, keysym, before, kTimeout)) {
      return fail(std::string("the key \"") + names[k] + "\" changed nothing");
    }
    if (!waitUntilStill(x, before)) {
      return fail("the picture did not settle");
    }
  }
  return 0;
}

// An installer's pages come one after another, each when the one before has
// done its work: one Return a second takes each page's default button once it
// is there, and a Return that comes too soon is just pressed again.
int returnUntilShown(e2e::XConnection& x) {
  constexpr e2e::Milliseconds kPageTimeout{1000};
  constexpr int kPresses = 60;
  const KeySym enter = XStringToKeysym("Return");
  if (!x.keycodeOf(enter)) {
    return fail("no Return key on this keyboard");
  }
  for (int press = 0; press < kPresses; ++press) {
    x.holdKey(enter, kKeyDown);
    if (x.waitForWindow(kTitle, true, kPageTimeout)) {
      return 0;
    }
  }
  return fail("no window titled \"" + std::string(kTitle) + "\" after 60 presses of Return");
}

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  const bool known =
      command == "wait-drawn" || command == "alt-f4" || command == "return-until-shown" ? argc == 2
      : command == "close" ? argc == 2 || argc == 3
                           : command == "press";
  if (!known) {
    return fail(
        "usage: veltrix_window_tool wait-drawn | press KEY... | close [TITLE] | alt-f4 | "
        "return-until-shown");
  }
  const std::string title = command == "close" && argc == 3 ? argv[2] : kTitle;
  const char* displayName = std::getenv("DISPLAY");
  e2e::XConnection x;
  const std::string opened = x.open(displayName == nullptr ? "" : displayName);
  if (!opened.empty()) {
    return fail(opened);
  }
  if (command == "return-until-shown") {
    return returnUntilShown(x);
  }
  const std::optional<Window> window = x.waitForWindow(title, true, kTimeout);
  if (!window) {
    return fail("no window titled \"" + title + "\" was shown");
  }
  if (command == "close") {
    x.sendDeleteWindow(*window);
    return 0;
  }
  if (command == "alt-f4") {
    const KeySym alt = XStringToKeysym("Alt_L");
    const KeySym f4 = XStringToKeysym("F4");
    if (!x.keycodeOf(alt) || !x.keycodeOf(f4)) {
      return fail("no Alt or F4 key on this keyboard");
    }
    x.focus(*window);
    x.pressKey(alt);
    x.holdKey(f4, kKeyDown);
    x.releaseKey(alt);
    return 0;
  }
  // The picture starts at the client area's corner (under Wine, inside the
  // frame that it draws itself).
  if (const std::optional<e2e::WindowGeometry> client = x.clientArea(*window)) {
    x.setClientArea(*client);
  }
  if (command == "press") {
    return pressKeys(x, *window, argc - 2, argv + 2);
  }
  // The middle of the puzzle's front side turns red with the first frame.
  const e2e::Pixel frontCentre = e2e::pixelContaining(e2e::projectStartView({0.0, 0.0, 3.1}));
  if (x.waitForPixelOtherThan(frontCentre, {0, 0, 0}, kTimeout) == e2e::Rgb{0, 0, 0}) {
    return fail("nothing drawn within 5 s");
  }
  return 0;
}
