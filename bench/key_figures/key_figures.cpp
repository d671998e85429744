// veltrix_key_figures: how the real program answers real key presses, read
// off the screen of a private Xvfb, with the keys sent through XTEST. It
// prints figures and asserts nothing:
//
//   - the frame period: the gaps between the pictures that a held arrow
//     makes, one orbit step per frame;
//   - the latency from a press of H to the first picture that shows the turn
//     (median, lowest, highest over the presses), in ms and in frame periods.
//     The program reads the keys at the start of a frame, and the first frame
//     of a turn draws the slab unmoved, so the second frame after that read
//     is the first to show it;
//   - how long one turn moves on the screen, from its first moved picture to
//     its last, and how many different pictures it shows (ten steps);
//   - the CPU share of the program and of the X server (user + system time
//     from /proc/PID/stat over wall time) while idle and while an arrow, H or
//     the space bar is held.
//
//   - the time from starting the program to its first frame on the screen.
//
//   veltrix_key_figures [--presses N] [--program PATH | --command "WORDS"]
//
// --command starts the program by a command of words separated by spaces, such
// as the Windows build under Wine:
//   --command "tests/windows/wine_run.sh PREFIX build/windows/veltrix.exe"
//
// The screen is polled every millisecond by reading the puzzle's square of
// the window, timed with the monotonic clock; a change is a picture whose
// bytes differ from the one before.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Milliseconds;

constexpr const char* kTitle = "Veltrix ou cube hongrois";
constexpr Milliseconds kPoll{1};
// Longer than a frame by far: no change for this long means the turn is over.
constexpr Milliseconds kQuiet{100};
constexpr Milliseconds kCpuInterval{3000};

int fail(const std::string& why) {
  std::fprintf(stderr, "veltrix_key_figures: %s\n", why.c_str());
  return 1;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The puzzle's square of the screen as raw bytes: comparing them is all a
// change needs, and is quicker than decoding pixels.
std::vector<char> rawPuzzle(Display* display) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), e2e::kPuzzleLeft, e2e::kPuzzleTop,
                            e2e::kPuzzleSize, e2e::kPuzzleSize, AllPlanes, ZPixmap);
  std::vector<char> bytes;
  if (image != nullptr) {
    bytes.assign(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) *
                                                static_cast<std::size_t>(image->height));
    XDestroyImage(image);
  }
  return bytes;
}

// What the screen did until it held still for kQuiet: the picture then, when
// it last changed, and how many times it changed.
struct QuietPicture {
  std::vector<char> picture;
  Clock::time_point lastChange;
  int changes;
};

// Polls from `start`, the picture as seen at `since`, until it has not
// changed for kQuiet.
QuietPicture followUntilQuiet(Display* display, std::vector<char> start, Clock::time_point since) {
  QuietPicture seen{std::move(start), since, 0};
  while (Clock::now() - seen.lastChange < kQuiet) {
    std::this_thread::sleep_for(kPoll);
    std::vector<char> now = rawPuzzle(display);
    if (now != seen.picture) {
      seen.picture = std::move(now);
      seen.lastChange = Clock::now();
      ++seen.changes;
    }
  }
  return seen;
}

// Polls until the picture has not changed for kQuiet; the picture then.
std::vector<char> waitQuiet(Display* display) {
  return followUntilQuiet(display, rawPuzzle(display), Clock::now()).picture;
}

// User + system time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name, in parentheses, may hold spaces; the fields after it
  // start with the state (field 3), so utime and stime (14 and 15) are the
  // 12th and 13th after it.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) {
      user = std::stoull(field);
    } else if (index == 15) {
      system = std::stoull(field);
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Spread {
  double median;
  double lowest;
  double highest;
};
Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 20;
  std::vector<std::string> command = {VELTRIX_PROGRAM};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--presses") {
      presses = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--program") {
      command = {argv[i + 1]};
    } else if (option == "--command") {
      command.clear();
      std::istringstream words(argv[i + 1]);
      for (std::string word; words >> word;) {
        command.push_back(word);
      }
    } else {
      return fail(
          "usage: veltrix_key_figures [--presses N] [--program PATH | --command \"WORDS\"]");
    }
  }

  e2e::XServer server;
  if (const std::string failed = server.start(true); !failed.empty()) {
    return fail(failed);
  }
  e2e::XConnection x;
  if (const std::string failed = x.open(server.displayName()); !failed.empty()) {
    return fail(failed);
  }
  if (const std::string failed = x.checkXTest(); !failed.empty()) {
    return fail(failed);
  }
  e2e::ChildProcess veltrix;
  e2e::Launch launch;
  launch.argv = command;
  launch.setEnv = {{"DISPLAY", server.displayName()}};
  launch.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  const Clock::time_point started = Clock::now();
  if (const std::string failed = veltrix.start(launch); !failed.empty()) {
    return fail(failed);
  }
  const std::optional<Window> window = x.waitForWindow(kTitle, true, Milliseconds(5000));
  if (!window) {
    return fail("no window was shown");
  }
  const e2e::Pixel frontCentre = e2e::pixelContaining(e2e::projectStartView({0.0, 0.0, 3.1}));
  if (const std::optional<e2e::WindowGeometry> client = x.clientArea(*window)) {
    x.setClientArea(*client);
  }
  if (x.waitForPixelOtherThan(frontCentre, {0, 0, 0}, Milliseconds(5000)) == e2e::Rgb{0, 0, 0}) {
    return fail("nothing drawn within 5 s");
  }
  const double firstFrame = millisecondsBetween(started, Clock::now());
  x.focus(*window);
  Display* display = x.display();

  // Key press to first moved picture, and the turn's run on the screen.
  std::vector<double> latencies;
  std::vector<double> spans;
  std::vector<double> pictures;
  for (int press = 0; press < presses; ++press) {
    const std::vector<char> base = waitQuiet(display);
    // Presses fall at random points of the frame, as a user's do.
    std::this_thread::sleep_for(Milliseconds(std::rand() % 17));
    x.pressKey(XK_h);
    const Clock::time_point pressed = Clock::now();
    std::vector<char> last = base;
    while (last == base && Clock::now() - pressed < Milliseconds(2000)) {
      std::this_thread::sleep_for(kPoll);
      last = rawPuzzle(display);
    }
    const Clock::time_point firstChange = Clock::now();
    x.releaseKey(XK_h);
    if (last == base) {
      return fail("a press of H changed nothing within 2 s");
    }
    const QuietPicture turn = followUntilQuiet(display, std::move(last), firstChange);
    latencies.push_back(millisecondsBetween(pressed, firstChange));
    spans.push_back(millisecondsBetween(firstChange, turn.lastChange));
    pictures.push_back(1 + turn.changes);
  }

  // The frame period, from an arrow held for two seconds.
  std::vector<double> gaps;
  {
    std::vector<char> last = waitQuiet(display);
    x.pressKey(XK_Right);
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> previous;
    while (Clock::now() - start < Milliseconds(2000)) {
      std::this_thread::sleep_for(kPoll);
      std::vector<char> now = rawPuzzle(display);
      if (now != last) {
        const Clock::time_point at = Clock::now();
        if (previous) {
          gaps.push_back(millisecondsBetween(*previous, at));
        }
        previous = at;
        last = std::move(now);
      }
    }
    x.releaseKey(XK_Right);
  }
  double period = 0.0;
  for (const double gap : gaps) {
    period += gap;
  }
  period /= static_cast<double>(std::max<std::size_t>(gaps.size(), 1));

  // CPU shares, with the screen left alone meanwhile.
  struct Load {
    const char* name;
    KeySym key;  // NoSymbol: no key down
  };
  const Load loads[] = {{"idle", NoSymbol},
                        {"left arrow held (an orbit step every frame)", XK_Left},
                        {"H held (a turn step every frame)", XK_h},
                        {"space bar held (a scramble every frame)", XK_space}};
  std::printf("veltrix key figures, %d presses of H, on %s\n\n", presses,
              server.displayName().c_str());
  std::printf("start to first frame on the screen: %.0f ms\n", firstFrame);
  const Spread gap = spreadOf(gaps);
  std::printf(
      "frame period, arrow held 2 s: mean %.2f ms (%.1f frames/s), median %.2f, "
      "%.2f … %.2f ms over %zu gaps\n",
      period, 1000.0 / period, gap.median, gap.lowest, gap.highest, gaps.size());
  const Spread latency = spreadOf(latencies);
  std::printf(
      "press of H to first moved picture: median %.1f ms (%.2f frames), %.1f … %.1f ms "
      "(%.2f … %.2f frames)\n",
      latency.median, latency.median / period, latency.lowest, latency.highest,
      latency.lowest / period, latency.highest / period);
  const Spread span = spreadOf(spans);
  const Spread count = spreadOf(pictures);
  std::printf(
      "one turn on screen, first to last moved picture: median %.1f ms (%.2f frames), "
      "%.1f … %.1f ms; pictures per turn: median %.0f, %.0f … %.0f\n",
      span.median, span.median / period, span.lowest, span.highest, count.median, count.lowest,
      count.highest);
  for (const Load& load : loads) {
    waitQuiet(display);
    if (load.key != NoSymbol) {
      x.pressKey(load.key);
    }
    const double programBefore = cpuSeconds(veltrix.pid());
    const double serverBefore = cpuSeconds(server.pid());
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(kCpuInterval);
    const double wall = millisecondsBetween(start, Clock::now()) / 1000.0;
    const double programShare = (cpuSeconds(veltrix.pid()) - programBefore) / wall;
    const double serverShare = (cpuSeconds(server.pid()) - serverBefore) / wall;
    if (load.key != NoSymbol) {
      x.releaseKey(load.key);
    }
    std::printf("CPU share, %s: program %.1f %%, X server %.1f %% of one core\n", load.name,
                programShare * 100.0, serverShare * 100.0);
  }

  waitQuiet(display);
  x.sendDeleteWindow(*window);
  const std::optional<e2e::ExitStatus> ended = veltrix.waitForExit(Milliseconds(2000));
  if (!ended) {
    return fail("the program did not end within 2 s of WM_DELETE_WINDOW");
  }
  std::printf("closed: the program %s\n",
              [&] {
                std::ostringstream text;
                text << *ended;
                return text.str();
              }()
                  .c_str());
  return 0;
}
