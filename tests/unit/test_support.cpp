/*
 * Runs test bodies in a child process, reads drawn quads back from recorded GL calls, logs
 * deletions, and saves, compares and resets the cube's global state. For a child run, the call log
 * is turned into escaped, tab-separated text at exit, and the parent splits that text into lines
 * and fields and rebuilds the call records. The quad and deletion helpers work on the same
 * recorded calls in the current process. Deletions are seen through replaced global operators,
 * which log while watching is on; the other helpers read and write the program's globals directly.
 */
#include "tests/unit/test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <variant>

#include "tests/unit/child_process.h"

namespace {

// A string of the call log, whose backslashes, tabs and line breaks are
// escaped, and back.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The backslash is escaped too, so that a text already holding a backslash and a t stays
    // distinct from a tab. The last branch is a std::string, which makes the whole expression one.
    out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : std::string(1, c);
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A lone backslash at the very end has nothing to pair with and is kept as it is.
    if (text[k] == '\\' && k + 1 < text.size()) {
      // Moves past the pair's second character so that it is not read again: two backslashes and a
      // t give a backslash and a t, not a backslash and a tab. A character other than t or n
      // stands for itself.
      const char next = text[++k];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += text[k];
    }
  }
  return out;
}

// Made among the exit-time handlers of the child: the call log, one call a
// line, fields separated by tabs: the function, its result, then each
// argument as its kind (i, r or s), its name, '=' and its value; a real as
// its bit pattern, so that it comes back exactly; a string escaped.
std::string callLog() {
  // Written first and even with no calls recorded, so the parent can tell a child whose handlers
  // ran from one that ended without them.
  std::string out = "handlers-ran\n";
  for (const fake::Call& call : fake::calls()) {
    out += fake::fnName(call.fn);
    out += '\t' + std::to_string(call.result);
    for (std::size_t k = 0; k < call.argumentCount; ++k) {
      const fake::Argument& argument = call.arguments[k];
      out += '\t';
      if (const auto* integer = std::get_if<std::int64_t>(&argument.value)) {
        out += 'i' + std::string(fake::argName(argument.name)) + '=' + std::to_string(*integer);
      } else if (const auto* real = std::get_if<double>(&argument.value)) {
        // std::to_string on the double would keep six decimals and turn 1/3 into 0.333333. The
        // bits as an integer keep the full value and the sign of -0.0.
        std::uint64_t bits;
        std::memcpy(&bits, real, sizeof bits);
        out += 'r' + std::string(fake::argName(argument.name)) + '=' + std::to_string(bits);
      } else {
        out += 's' + std::string(fake::argName(argument.name)) + '=' +
               escaped(*std::get<const std::string*>(argument.value));
      }
    }
    out += '\n';
  }
  return out;
}

// The recorded function or argument named `name`: the enumerator whose name
// function gives it, or Count when none does.
template <typename Enum>
Enum enumeratorNamed(const std::string& name, const char* (*nameOf)(Enum)) {
  // Relies on the enumerators running from 0 up to Count without gaps.
  for (std::size_t k = 0; k < static_cast<std::size_t>(Enum::Count); ++k) {
    if (name == nameOf(static_cast<Enum>(k))) {
      return static_cast<Enum>(k);
    }
  }
  // ADD_FAILURE lets the function go on and return a value; the ASSERT macros cannot be used in a
  // function that returns one.
  ADD_FAILURE() << "the child recorded an unknown name " << name;
  return Enum::Count;
}

// One call of the child's log, read back into a record.
fake::Call callFromLine(const std::vector<std::string>& fields) {
  // The caller has checked that there are at least two fields, the function name and the result.
  fake::Call call;
  call.fn = enumeratorNamed(fields[0], fake::fnName);
  call.result = std::stoll(fields[1]);
  for (std::size_t k = 2; k < fields.size(); ++k) {
    const std::string& field = fields[k];
    // The first '=' ends the name, so a text value may contain '=' itself.
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << "an argument of the child's " << fields[0] << " has no value: " << field;
      continue;
    }
    // For "iwidth=800" the '=' is at 6, so the name is the 5 characters from index 1, "width", and
    // the value is "800".
    const fake::Arg name = enumeratorNamed(field.substr(1, equals - 1), fake::argName);
    const std::string value = field.substr(equals + 1);
    switch (field[0]) {
      case 'i':
        call.with(name, std::stoll(value));
        break;
      case 'r': {
        // Read as unsigned: a negative real has its top bit set, which is out of range for
        // std::stoll.
        const std::uint64_t bits = std::stoull(value);
        double real;
        std::memcpy(&real, &bits, sizeof real);
        call.with(name, real);
        break;
      }
      default:
        call.with(name, unescaped(value));
        break;
    }
  }
  return call;
}

// Keeps empty parts, so a text that ends with the separator gives a last part that is empty.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find(separator, begin);
    // With no separator left, end is npos and the length is far too large, which substr cuts down
    // to the rest of the line.
    parts.push_back(line.substr(begin, end - begin));
    if (end == std::string::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

}  // namespace

ChildOutcome runInChild(void (*body)()) {
  const ChildProcessResult child = runChildProcess(body, callLog);
  // Value-initialised, so exitHandlersRan stays false unless the marker line turns up.
  ChildOutcome outcome{};
  outcome.exited = child.exited;
  outcome.exitStatus = child.exitStatus;
  const std::string& received = child.report;
  for (const std::string& line : split(received, '\n')) {
    if (line == "handlers-ran") {
      outcome.exitHandlersRan = true;
    } else if (!line.empty()) {
      // Splitting comes before unescaping, so a tab inside a text argument is still two harmless
      // characters here. Empty lines, such as the one after the final line break, were skipped
      // above.
      const std::vector<std::string> fields = split(line, '\t');
      if (fields.size() < 2) {
        ADD_FAILURE() << "a call line of the child has no result: " << line;
        continue;
      }
      outcome.calls.push_back(callFromLine(fields));
    }
  }
  return outcome;
}

std::vector<Quad> recordedQuads() {
  std::vector<Quad> quads;
  bool inside = false;
  // Starts at 4, meaning that no quad is open, so the first colour passes the completeness check
  // and a vertex before any colour fails.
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
      // A colour opens a new quad, and the vertices after it fill the corners in order.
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
        // The EXPECT checks do not stop the function, so this keeps a stray or fifth vertex from
        // being written outside the quad.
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

// Unlike ==, this tells -0 from +0 and finds a NaN equal to one with the same bits.
bool sameFloat(float a, float b) {
  return floatBits(a) == floatBits(b);
}

// The test binary's own global allocation functions, so that a test can see
// when the program deletes its objects. They allocate as the default ones do.
namespace {
bool watching = false;
// A local static is built on first use, so the log does not depend on the order in which global
// objects are initialised.
std::vector<Deletion>& deletionLog() {
  static std::vector<Deletion> log;
  return log;
}
void noteDeletion(void* p) {
  if (watching && p != nullptr) {
    watching = false;  // the log's own growth is not a deletion of interest
    // The pointer is stored for comparison and not followed, as the object's memory is about to be
    // freed.
    deletionLog().push_back({p, fake::calls().size()});
    watching = true;
  }
}
}  // namespace

void watchDeletions(bool on) {
  if (on) {
    deletionLog().clear();
    // Makes room while watching is still off on a first call, so up to 64 deletions are logged
    // without an allocation.
    deletionLog().reserve(64);
  }
  watching = on;
}
const std::vector<Deletion>& deletions() {
  return deletionLog();
}

void* operator new(std::size_t size) {
  // malloc(0) may return null, so a request for no bytes asks for one.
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
// Compilers may pick this sized form when the object's type is complete, so it has to note the
// deletion just as the plain form does.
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

// The order must match sliceTables, because tests index both with the same number.
const char* const sliceTableNames[sliceTableCount] = {
    "topSlice",  "bottomSlice",  "frontSlice",           "backSlice",    "rightSlice",
    "leftSlice", "middleXSlice", "middleXSliceReversed", "middleZSlice", "middleZSliceReversed"};

int entryCell(int table, int entry) {
  // The cells are numbered 9 * layer + 3 * row + col.
  const auto cell = [](int layer, int row, int col) { return 9 * layer + 3 * row + col; };
  // An entry is read as a place in a 3 by 3 grid, line a and column b. Entry 5 gives a = 1 and b =
  // 2: in SliceTop that is cell 5, and in SliceBack, whose columns run backwards, cell(1, 0, 0) =
  // 9.
  const int a = entry / 3, b = entry % 3;
  switch (table) {
    case SliceTop:
      return cell(0, a, b);
    case SliceBottom:
      return cell(2, a, b);
    case SliceFront:
      return cell(a, 2, b);
    case SliceBack:
      return cell(a, 0, 2 - b);
    case SliceRight:
      return cell(a, 2 - b, 2);
    case SliceLeft:
      return cell(a, b, 0);
    case SliceMiddleX:
      return cell(a, b, 1);
    case SliceMiddleXReversed:
      return cell(a, 2 - b, 1);
    case SliceMiddleZ:
      return cell(a, 1, b);
    default:
      return cell(a, 1, 2 - b);  // SliceMiddleZReversed
  }
}

void restoreStartState() {
  // The tables start from the cells that their entries stand for.
  for (int t = 0; t < sliceTableCount; ++t) {
    *sliceTables[t] = sliceEntryCells[t];
  }
  buildCubies();
  // A test may stop in the middle of a turn, so the angle, the frame count and the lock are all
  // put back to idle.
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
  // Of the camera, this resets the up vector alone.
  cameraUp = cameraStartUp;
  facingSide = 0;
  facingSideStale = 0;
}

CubeSnapshot takeSnapshot() {
  CubeSnapshot s;
  for (int t = 0; t < sliceTableCount; ++t) {
    s.tables[t] = *sliceTables[t];
  }
  std::memcpy(s.cubies, cubies, sizeof cubies);
  return s;
}

// Puts back the tables and the cubies but not requests, the turn lock or the frame count, which a
// caller has to handle itself.
void restoreSnapshot(const CubeSnapshot& s) {
  for (int t = 0; t < sliceTableCount; ++t) {
    *sliceTables[t] = s.tables[t];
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
    // Compares raw bytes, so even a difference between 0 and -0 counts.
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
  // Cleared after the delete, so a second call does nothing.
  renderer = nullptr;
  frameClock = nullptr;
}
