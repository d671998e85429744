// veltrix_swap_probe: a preloaded library (LD_PRELOAD) that times the buffer
// swaps of any SDL2 program, for measure.sh.
//
// It stands in for SDL_GL_SwapWindow, calls SDL's own, and notes when each
// swap returned (CLOCK_MONOTONIC) and the process's CPU time then. When the
// process exits normally (return from main or exit()) it appends one line to
// the file named by VELTRIX_SWAP_PROBE_OUT (nothing when that is unset):
//
//   first_swap_ns=T swaps=N last_swap_ns=T cpu_ns=C exit_ns=T
//   cpu_at_first_swap_ns=C cpu_at_last_swap_ns=C
//   interval_min_ns=D interval_p50_ns=D interval_p99_ns=D interval_max_ns=D
//   intervals_over_1_5x_p50=K pid=P
//
// (one line; times in nanoseconds of CLOCK_MONOTONIC, CPU times user + system
// of all threads from getrusage; the interval figures are over the gaps
// between successive swap returns and 0 with fewer than two swaps). A
// process that never swapped writes swaps=0 and zero times.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

struct SDL_Window;

namespace {

using SwapWindow = void (*)(SDL_Window*);

// About 70 minutes of frames at 60 Hz; later swaps are still counted and
// timed, only left out of the interval figures.
constexpr std::size_t kKeptSwaps = std::size_t{1} << 18;

std::int64_t monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t nanoseconds(const timeval& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(time.tv_usec) * 1000;
}

std::int64_t processCpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
}

struct Record {
  SwapWindow next = nullptr;
  std::int64_t swaps = 0;
  std::int64_t firstSwapNs = 0;
  std::int64_t lastSwapNs = 0;
  std::int64_t cpuAtFirstSwapNs = 0;
  std::int64_t cpuAtLastSwapNs = 0;
  std::int64_t* times = nullptr;  // the first kKeptSwaps swap returns
};

Record record;

struct Intervals {
  std::int64_t min = 0;
  std::int64_t p50 = 0;
  std::int64_t p99 = 0;
  std::int64_t max = 0;
  std::int64_t over1_5xP50 = 0;
};

Intervals intervalFigures() {
  Intervals figures;
  const std::size_t kept = std::min(static_cast<std::size_t>(record.swaps), kKeptSwaps);
  if (record.times == nullptr || kept < 2) {
    return figures;
  }
  std::vector<std::int64_t> gaps(kept - 1);
  for (std::size_t i = 1; i < kept; ++i) {
    gaps[i - 1] = record.times[i] - record.times[i - 1];
  }
  std::sort(gaps.begin(), gaps.end());
  const std::size_t last = gaps.size() - 1;
  figures.min = gaps.front();
  figures.p50 = gaps[last / 2];
  figures.p99 = gaps[last * 99 / 100];
  figures.max = gaps.back();
  figures.over1_5xP50 = static_cast<std::int64_t>(
      gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), figures.p50 * 3 / 2));
  return figures;
}

__attribute__((destructor)) void writeRecord() {
  const char* path = std::getenv("VELTRIX_SWAP_PROBE_OUT");
  if (path == nullptr || *path == '\0') {
    return;
  }
  const std::int64_t exitNs = monotonicNow();
  const std::int64_t cpuNs = processCpuNow();
  const Intervals gaps = intervalFigures();
  char line[512];
  const int length = std::snprintf(
      line, sizeof line,
      "first_swap_ns=%lld swaps=%lld last_swap_ns=%lld cpu_ns=%lld exit_ns=%lld "
      "cpu_at_first_swap_ns=%lld cpu_at_last_swap_ns=%lld interval_min_ns=%lld "
      "interval_p50_ns=%lld interval_p99_ns=%lld interval_max_ns=%lld "
      "intervals_over_1_5x_p50=%lld pid=%lld\n",
      static_cast<long long>(record.firstSwapNs), static_cast<long long>(record.swaps),
      static_cast<long long>(record.lastSwapNs), static_cast<long long>(cpuNs),
      static_cast<long long>(exitNs), static_cast<long long>(record.cpuAtFirstSwapNs),
      static_cast<long long>(record.cpuAtLastSwapNs), static_cast<long long>(gaps.min),
      static_cast<long long>(gaps.p50), static_cast<long long>(gaps.p99),
      static_cast<long long>(gaps.max), static_cast<long long>(gaps.over1_5xP50),
      static_cast<long long>(getpid()));
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof line) {
    return;
  }
  // One write on an O_APPEND file: lines of several processes do not mix.
  const int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) {
    return;
  }
  const ssize_t written = write(file, line, static_cast<std::size_t>(length));
  static_cast<void>(written);
  close(file);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  if (record.next == nullptr) {
    record.next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (record.next == nullptr) {
      std::fprintf(stderr, "veltrix_swap_probe: no SDL_GL_SwapWindow after the probe\n");
      std::abort();
    }
    record.times = static_cast<std::int64_t*>(std::calloc(kKeptSwaps, sizeof(std::int64_t)));
  }
  record.next(window);
  const std::int64_t now = monotonicNow();
  const std::int64_t cpu = processCpuNow();
  if (record.swaps == 0) {
    record.firstSwapNs = now;
    record.cpuAtFirstSwapNs = cpu;
  }
  if (record.times != nullptr && static_cast<std::size_t>(record.swaps) < kKeptSwaps) {
    record.times[record.swaps] = now;
  }
  record.lastSwapNs = now;
  record.cpuAtLastSwapNs = cpu;
  ++record.swaps;
}
