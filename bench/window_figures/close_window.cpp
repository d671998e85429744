// veltrix_close_window: asks the window of a given title to close, as a
// window manager does (WM_PROTOCOLS / WM_DELETE_WINDOW), for measure.sh.
//
//   veltrix_close_window TITLE [TIMEOUT_MS]
//
// Waits up to TIMEOUT_MS (default 5000) for a mapped window titled TITLE on
// the X server named by DISPLAY. Exits with 0 once the request is sent, or
// 1 after one line on stderr. The lookup and the request are those of the
// end-to-end tests' harness.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/x_session.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "veltrix_close_window: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    return fail("usage: veltrix_close_window TITLE [TIMEOUT_MS]");
  }
  const std::string title = argv[1];
  const long timeoutMs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 5000;
  const char* displayName = std::getenv("DISPLAY");
  e2e::XConnection x;
  const std::string opened = x.open(displayName == nullptr ? "" : displayName);
  if (!opened.empty()) {
    return fail(opened);
  }
  const std::optional<Window> window = x.waitForWindow(title, true, e2e::Milliseconds(timeoutMs));
  if (!window) {
    return fail("no mapped window titled \"" + title + "\"");
  }
  x.sendDeleteWindow(*window);
  return 0;
}
