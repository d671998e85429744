#include "tests/unit/test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int childPipe = -1;

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// Runs among the exit-time handlers of the child: sends the call log up, one
// call a line: the function, its integer arguments, its strings and its
// result, separated by tabs.
void sendLogToParent() {
  std::string out = "handlers-ran\n";
  for (const fake::Call& call : fake::calls()) {
    out += fake::fnName(call.fn);
    for (const std::int64_t value : call.i) {
      out += '\t' + std::to_string(value);
    }
    for (const std::string& text : call.text) {
      out += '\t' + text;
    }
    out += '\t' + std::to_string(call.result) + '\n';
  }
  writeAll(childPipe, out);
  close(childPipe);
}

fake::Fn fnNamed(const std::string& name) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(fake::Fn::Count); ++k) {
    if (name == fake::fnName(static_cast<fake::Fn>(k))) {
      return static_cast<fake::Fn>(k);
    }
  }
  ADD_FAILURE() << "the child recorded an unknown function " << name;
  return fake::Fn::Count;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find(separator, begin);
    parts.push_back(line.substr(begin, end - begin));
    if (end == std::string::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

}  // namespace

ChildOutcome runInChild(void (*body)()) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    childPipe = fds[1];
    std::atexit(sendLogToParent);
    body();
    std::exit(0);
  }
  close(fds[1]);
  std::string received;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  ChildOutcome outcome{};
  outcome.exited = WIFEXITED(status);
  outcome.exitStatus = outcome.exited ? WEXITSTATUS(status) : -1;
  for (const std::string& line : split(received, '\n')) {
    if (line == "handlers-ran") {
      outcome.exitHandlersRan = true;
    } else if (!line.empty()) {
      const std::vector<std::string> f = split(line, '\t');
      fake::Call call{fnNamed(f[0]), {}, {}, {}, 0};
      const std::size_t fields = 1 + call.i.size() + call.text.size() + 1;
      if (f.size() != fields) {
        ADD_FAILURE() << "a call line of the child has " << f.size() << " fields: " << line;
        continue;
      }
      std::size_t k = 1;
      for (std::int64_t& value : call.i) {
        value = std::stoll(f[k++]);
      }
      for (std::string& text : call.text) {
        text = f[k++];
      }
      call.result = std::stoll(f[k]);
      outcome.calls.push_back(call);
    }
  }
  return outcome;
}

std::vector<Quad> recordedQuads() {
  std::vector<Quad> quads;
  bool inside = false;
  int vertexCount = 4;
  for (const fake::Call& call : fake::calls()) {
    switch (call.fn) {
      case fake::Fn::glBegin:
        EXPECT_EQ(call.arg(fake::Arg::mode), GL_QUADS);
        inside = true;
        break;
      case fake::Fn::glEnd:
        EXPECT_EQ(vertexCount, 4) << "the last quad is incomplete";
        inside = false;
        break;
      case fake::Fn::glColor3f:
        EXPECT_TRUE(inside);
        EXPECT_EQ(vertexCount, 4) << "a colour came before a quad was complete";
        quads.push_back({static_cast<float>(call.real(fake::Arg::red)),
                         static_cast<float>(call.real(fake::Arg::green)),
                         static_cast<float>(call.real(fake::Arg::blue)),
                         {}});
        vertexCount = 0;
        break;
      case fake::Fn::glVertex3f:
        EXPECT_TRUE(inside);
        EXPECT_LT(vertexCount, 4) << "a quad has more than four corners";
        if (!quads.empty() && vertexCount < 4) {
          quads.back().corners[vertexCount] = {static_cast<float>(call.real(fake::Arg::x)),
                                               static_cast<float>(call.real(fake::Arg::y)),
                                               static_cast<float>(call.real(fake::Arg::z))};
        }
        ++vertexCount;
        break;
      default:
        break;
    }
  }
  return quads;
}

std::uint32_t floatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool sameFloat(float a, float b) {
  return floatBits(a) == floatBits(b);
}

// The test binary's own global allocation functions, so that a test can see
// when the program deletes its objects. They allocate as the default ones do.
namespace {
bool watching = false;
std::vector<Deletion>& deletionLog() {
  static std::vector<Deletion> log;
  return log;
}
void noteDeletion(void* p) {
  if (watching && p != nullptr) {
    watching = false;  // the log's own growth is not a deletion of interest
    deletionLog().push_back({p, fake::calls().size()});
    watching = true;
  }
}
}  // namespace

void watchDeletions(bool on) {
  if (on) {
    deletionLog().clear();
    deletionLog().reserve(64);
  }
  watching = on;
}
const std::vector<Deletion>& deletions() {
  return deletionLog();
}

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    std::abort();
  }
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  noteDeletion(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  noteDeletion(p);
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  noteDeletion(p);
  std::free(p);
}

#include "app/cube_renderer.h"
#include "app/frame_clock.h"
#include "app/main_window.h"
#include "cube/turn_stage.h"
#include "cube/turns.h"
#include "view/camera.h"
#include "view/facing_side.h"

const char* const sliceTableNames[sliceTableCount] = {
    "topSlice",  "bottomSlice",  "frontSlice",           "backSlice",    "rightSlice",
    "leftSlice", "middleXSlice", "middleXSliceReversed", "middleZSlice", "middleZSliceReversed"};

void restoreStartState() {
  // The tables start from the cells that their entries stand for.
  for (int t = 0; t < sliceTableCount; ++t) {
    *sliceTables[t] = sliceTableCells[t];
  }
  buildCubies();
  turnStepAngle = 0.0f;
  turnFrameCount = 0;
  turnInProgress = 0;
  scrambleRequest = 0;
  for (std::uint8_t& request : turnRequest) {
    request = 0;
  }
  for (std::uint8_t& request : orbitRequest) {
    request = 0;
  }
  cameraUp = cameraStartUp;
  facingSide = 0;
  facingSideStale = 0;
}

CubeSnapshot takeSnapshot() {
  CubeSnapshot s;
  for (int t = 0; t < sliceTableCount; ++t) {
    s.tables[t] = *allSliceTables[t];
  }
  std::memcpy(s.cubies, cubies, sizeof cubies);
  return s;
}

void restoreSnapshot(const CubeSnapshot& s) {
  for (int t = 0; t < sliceTableCount; ++t) {
    *allSliceTables[t] = s.tables[t];
  }
  std::memcpy(cubies, s.cubies, sizeof cubies);
}

bool sameTables(const CubeSnapshot& a, const CubeSnapshot& b) {
  for (int t = 0; t < sliceTableCount; ++t) {
    if (a.tables[t] != b.tables[t]) {
      return false;
    }
  }
  return true;
}

bool sameVertices(const CubeSnapshot& a, const CubeSnapshot& b) {
  for (int id = 0; id < cubieCount; ++id) {
    if (std::memcmp(a.cubies[id].vertices, b.cubies[id].vertices, sizeof a.cubies[id].vertices) !=
        0) {
      return false;
    }
  }
  return true;
}

void releaseShellObjects() {
  delete renderer;
  delete frameClock;
  renderer = nullptr;
  frameClock = nullptr;
}
