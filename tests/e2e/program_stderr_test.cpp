// How the tests read the program's stderr: its own line found among the
// libraries' lines, wherever it starts, and counted.
#include "tests/e2e/program_stderr.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {
namespace {

// One row of a table: the text to judge, what the line must say, and whether the check should
// return an empty string. `name` appears in the trace of a failure, so that the row can be told
// from the others in the same loop.
struct StderrCase {
  const char* name;
  std::string text;
  std::string says;
  bool holds;  // the check finds nothing wrong
};

// The row "twice" fails on the count alone, although its first line says what is asked. The last
// row has the words in the text, but after the newline that ends the program's line, so it shows
// that the search stops there.
TEST(ProgramStderr, OneOwnLineIsFoundAmongTheLibrariesLinesWhereverItStarts) {
  const StderrCase cases[] = {
      {"the line alone", "veltrix: lost the connection to the X server :3\n", "X server", true},
      {"after a library's line",
       "libwayland: error in client communication\nveltrix: lost the connection to the Wayland "
       "compositor wayland-1 (gone)\n",
       "compositor wayland-1 (", true},
      {"right after a library's message with no newline",
       "MESA: error: lost the connectionveltrix: lost the connection to the X server :3\n",
       "X server", true},
      {"with no newline at the end", "veltrix: lost the connection to the X server :3", "X server",
       true},
      {"twice", "veltrix: lost the connection to the X server\nveltrix: again\n", "X server",
       false},
      {"none", "MESA: error: lost the connection to the X server\n", "X server", false},
      {"what it should say on a library's line only",
       "veltrix: cannot open a window\nSDL: the X server is gone\n", "X server", false},
  };
  for (const StderrCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The check runs again for the message because the comparison keeps only whether its result
    // was empty.
    EXPECT_EQ(oneOwnLine(c.text, c.says).empty(), c.holds) << oneOwnLine(c.text, c.says);
  }
}

// The failing rows reach different conditions. Two lines or none fail the count; the unended line
// counts as one and fails on its last character; the line glued to a library's message is one
// ended line and fails on how it starts.
TEST(ProgramStderr, OnlyOwnLineWantsTheWholeTextToBeOneEndedLineOfTheProgramsOwn) {
  const StderrCase cases[] = {
      {"the line alone", "veltrix: cannot open a window: DISPLAY=:9\n", "DISPLAY=:9", true},
      {"after a library's line", "Xlib: extension missing\nveltrix: cannot open a window\n",
       "window", false},
      {"right after a library's message with no newline", "Xlib: oopsveltrix: cannot open\n",
       "open", false},
      {"with no newline at the end", "veltrix: cannot open a window", "window", false},
      {"nothing", "", "", false},
  };
  for (const StderrCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(onlyOwnLine(c.text, c.says).empty(), c.holds) << onlyOwnLine(c.text, c.says);
  }
}

// `says` stays empty, since this check takes the text alone. The two failing rows cover the two
// searches: the line start found in the middle of a line, and the caption with no line start
// anywhere in the text.
TEST(ProgramStderr, NothingOfItsOwnAllowsTheLibrariesLinesAlone) {
  const StderrCase cases[] = {
      {"nothing", "", "", true},
      {"a library's line", "MESA: warning: driver\n", "", true},
      {"a line of its own", "MESA: warningveltrix: lost the connection\n", "", false},
      {"an error box", "Erreur.: Impossible\n", "", false},
  };
  for (const StderrCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nothingOfItsOwn(c.text).empty(), c.holds) << nothingOfItsOwn(c.text);
  }
}

}  // namespace
}  // namespace e2e
