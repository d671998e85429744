// A fault at the one moment of the program's start-up or of a frame where it
// once did harm: its window destroyed, or its connection ended, by a library
// loaded into the program (fault_shim.cpp) just before the call that the
// test names. The program ends as the fault wants, with no raw X error, and
// draws nothing at a size read from a failed request.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

// Loaded into the program to do a fault at a moment that a test names
// (fault_shim.cpp).
constexpr const char* kFaultShim = VELTRIX_FAULT_SHIM;

// What the program does after the fault.
enum class Outcome {
  EndsInOrder,     // it learns that its window is gone and ends with 0 by itself
  RunsOn,          // it shows its puzzle, and ends with 0 when its window is closed
  ConnectionLost,  // it ends with 1 and one line about the X server
};

struct FaultMoment {
  const char* name;
  const char* fault;  // what the shim does when (VELTRIX_FAULT, fault_shim.cpp)
  Outcome outcome;
  // The program's peak memory stays where it was at the fault: nothing is
  // drawn, or set up, at a size read from a failed request.
  bool memoryHolds;
};

const FaultMoment kFaultMoments[] = {
    // The driver asks the window's size before the frame, and the request
    // fails.
    {"DestroyedBeforeAFrame", "destroy XGetGeometry shown 1", Outcome::EndsInOrder, true},
    // The first, hidden window, while SDL is still making it.
    {"DestroyedWhileItIsMade", "destroy XGetWindowAttributes any 1", Outcome::RunsOn, false},
    // After SetPixelFormat made it again, before its context is made.
    {"DestroyedBeforeItsContextIsMade", "destroy XGetWindowAttributes hidden 1",
     Outcome::EndsInOrder, false},
    // One step later: while SDL reads its visual to make the context, which
    // it then looks up without a check.
    {"DestroyedWhileItsContextIsMade", "destroy XGetWindowAttributes hidden 2",
     Outcome::EndsInOrder, false},
    // After SetPixelFormat made it again, with its context, before ShowWindow.
    {"DestroyedBeforeItIsShown", "destroy XGetWindowAttributes prepared 1", Outcome::EndsInOrder,
     true},
    // The first, hidden window, just before SetPixelFormat's new one replaces it.
    {"ReplacedWindowDestroyedFirst", "destroy XDestroyWindow hidden 1", Outcome::RunsOn, false},
    // A 1 x 1 window that tries a pixel format, while SDL makes it.
    {"PixelFormatProbeDestroyedWhileItIsMade", "destroy XGetWindowAttributes probe 1",
     Outcome::RunsOn, false},
    // A 1 x 1 window that tries a pixel format, just before the backend drops it.
    {"PixelFormatProbeDestroyedFirst", "destroy XDestroyWindow probe 1", Outcome::RunsOn, false},
    // Once its context is made, before it is made current on the window,
    // which then fails.
    {"DestroyedBeforeItsContextIsCurrent", "destroy XCreateGC hidden 1", Outcome::EndsInOrder,
     false},
    // Found there by ShowWindow, just before SDL maps it and waits for the map.
    {"DestroyedAsItIsMapped", "destroy XMapRaised hidden 1", Outcome::EndsInOrder, false},
    // While Mesa starts, which talks to the server through xcb.
    {"KilledWhileOpenGlStarts", "kill xcb_query_extension(MIT-SHM) any 1", Outcome::ConnectionLost,
     false},
};

class FaultAtAMoment : public ProgramOnItsOwnDisplay,
                       public ::testing::WithParamInterface<FaultMoment> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

// The peak memory that the shim wrote on stderr when it did the fault, in kB.
std::optional<long> peakAtFault(const std::string& text) {
  const std::string mark = " at a peak of ";
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return std::stol(text.substr(at + mark.size()));
}

TEST_P(FaultAtAMoment, EndsAsTheFaultWantsWithNoRawXError) {
  const FaultMoment& moment = GetParam();
  ProgramStart how;
  const std::string preload =
      *kProgramPreload != '\0' ? std::string(kProgramPreload) + ":" + kFaultShim : kFaultShim;
  how.changes.setEnv = {{"LD_PRELOAD", preload}, {"VELTRIX_FAULT", moment.fault}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  if (moment.outcome == Outcome::RunsOn) {
    ASSERT_NO_FATAL_FAILURE(waitForFirstFrame());
    closeMainWindow();
  }

  const int wanted = moment.outcome == Outcome::ConnectionLost ? 1 : 0;
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(wanted), "after the fault"));
  const std::string& text = program.stderrText();
  ASSERT_TRUE(peakAtFault(text)) << "the fault was never done; stderr: \"" << text << '"';
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  if (moment.outcome == Outcome::ConnectionLost) {
    EXPECT_EQ(oneOwnLine(text, "lost the connection to the X server"), "");
  } else {
    // A window destroyed from outside is its user's close: no line, no box.
    EXPECT_EQ(nothingOfItsOwn(text), "");
  }
  if (moment.memoryHolds) {
    // A frame of 800 x 600 takes a few megabytes; one of a size read from
    // what a failed request left (whatever the stack held) takes hundreds.
    constexpr long kAllowedGrowthKb = 64 * 1024;
    EXPECT_LT(program.peakMemoryKb() - *peakAtFault(text), kAllowedGrowthKb)
        << "peak memory " << program.peakMemoryKb() << " kB at the end, " << *peakAtFault(text)
        << " kB at the fault";
  }
}

INSTANTIATE_TEST_SUITE_P(EachMoment, FaultAtAMoment, ::testing::ValuesIn(kFaultMoments),
                         CaseName());

}  // namespace
}  // namespace e2e
