// Helpers shared by the unit tests: running a start-up that may end the
// process, and reading a frame's quads back from the recorded GL calls.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cube/cubies.h"
#include "platform/fake/fake_platform.h"
#include "tests/support/case_name.h"

struct ChildOutcome {
  bool exited;           // ended through exit() or a return, not a signal
  int exitStatus;        // the status the parent saw (0-255)
  bool exitHandlersRan;  // the runtime's exit-time handlers ran
  // Every call the child made, with its arguments.
  std::vector<fake::Call> calls;
};

// Runs `body` in a child process on the current fake state (child_process.h
// says how) and reports how the child ended and every call it made.
ChildOutcome runInChild(void (*body)());

struct Quad {
  float red;
  float green;
  float blue;
  Point3 corners[4];
};

// The quads of the recorded glBegin(GL_QUADS) ... glEnd() pairs, in order.
// Fails the current test if a colour is not followed by exactly four vertices.
std::vector<Quad> recordedQuads();

// Whether two floats are the same single-precision value, bit for bit.
bool sameFloat(float a, float b);
std::uint32_t floatBits(float value);

// Objects deleted since watching last began, with the number of platform calls recorded
// at the moment of each deletion, to place deletions among the calls.
struct Deletion {
  const void* object;
  std::size_t callsBefore;
};
void watchDeletions(bool on);
const std::vector<Deletion>& deletions();

// The program's state back to how a process starts: the solved tables and
// cubies, the idle turn state, no request, the upright camera, side 0. Tests that turn the
// puzzle call it so that they also pass when run in one process.
void restoreStartState();

// A copy of the cube state (the ten tables and the 27 cubies) for comparing a
// state with another, and for putting one back.
struct CubeSnapshot {
  SliceTable tables[sliceTableCount];
  Cubie cubies[cubieCount];
};
CubeSnapshot takeSnapshot();
void restoreSnapshot(const CubeSnapshot& snapshot);
// The names of the ten tables, in the order of sliceTables, for messages.
extern const char* const sliceTableNames[sliceTableCount];
// The cell that entry `entry` of table `table` (in the order of sliceTables)
// stands for, worked out from the tables' reading orders apart from the
// program's own list of those cells.
int entryCell(int table, int entry);
// Whether two snapshots hold the same tables and bit-identical vertices.
bool sameTables(const CubeSnapshot& a, const CubeSnapshot& b);
bool sameVertices(const CubeSnapshot& a, const CubeSnapshot& b);

// Deletes the renderer and the clock that a test's start-up made, if the
// program did not, so that tests also run one after another in one process.
void releaseShellObjects();

namespace fake {
// Recorded functions print by name in GoogleTest's messages.
inline void PrintTo(Fn fn, std::ostream* out) {
  *out << fnName(fn);
}
}  // namespace fake
