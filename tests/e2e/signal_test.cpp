// The signals that end a program, while it runs and while its error box is
// up: the program ends by the signal at once, and takes its box with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "tests/e2e/process_state.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

struct Signal {
  const char* name;
  int number;
};
const Signal kEndingSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

class SignalWhileRunning : public RunningProgram, public ::testing::WithParamInterface<Signal> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(SignalWhileRunning, EndsTheProgramAtOnceBySignal) {
  program.sendSignal(GetParam().number);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, killedBy(GetParam().number), "after the signal"));
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileRunning, ::testing::ValuesIn(kEndingSignals),
                         CaseName());

// The box shown by zenity, and by SDL itself where zenity is missing: SDL 2
// draws it from a fork of the program.
struct SignalAtTheBox {
  const char* name;
  int number;
  bool zenity;  // on the program's PATH
};
const SignalAtTheBox kSignalsAtTheBox[] = {
    {"SIGTERM", SIGTERM, true},
    {"SIGINT", SIGINT, true},
    {"SIGHUP", SIGHUP, true},
    {"SIGKILL", SIGKILL, true},
    {"SIGTERMWithoutZenity", SIGTERM, false},
    {"SIGKILLWithoutZenity", SIGKILL, false},
};

class SignalWhileErrorBoxIsUp : public ProgramOnItsOwnDisplay,
                                public ::testing::WithParamInterface<SignalAtTheBox> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(SignalWhileErrorBoxIsUp, EndsTheProgramAndTakesTheBoxWithIt) {
  // No GLX: the first error box comes up and waits.
  ProgramStart how;
  how.glx = false;
  if (!GetParam().zenity) {
    how.changes.setEnv = {{"PATH", "/nonexistent"}};
  }
  ASSERT_NO_FATAL_FAILURE(startProgram(how));
  ASSERT_TRUE(x.waitForWindow(kErrorCaption, true, startTimeout()))
      << "no error box was shown; the program " << describe(program);
  const std::vector<pid_t> helpers = childrenOf(program.pid());

  program.sendSignal(GetParam().number);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, killedBy(GetParam().number), "after the signal"));

  for (const pid_t helper : helpers) {
    EXPECT_TRUE(waitForEnd(helper, kExitTimeout))
        << "process " << helper << " of the program outlived it";
  }
  EXPECT_EQ(pollUntil(kExitTimeout, "the error box to go",
                      [&] { return !x.findWindow(kErrorCaption, false); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileErrorBoxIsUp, ::testing::ValuesIn(kSignalsAtTheBox),
                         CaseName());

}  // namespace
}  // namespace e2e
