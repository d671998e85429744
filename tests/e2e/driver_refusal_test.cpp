// An OpenGL driver that refuses the program a context, as a user's
// environment may make it: the error box, then status 255, and no raw X
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

struct RefusingDriver {
  const char* name;
  const char* variable;
  const char* value;
  const char* box;  // the text of the error box that follows
  // The variable only works where Mesa loads its driver from the driver
  // folder: from Mesa 24.1 on, the drivers are in libgallium, which the GL
  // library loads whatever the folder is.
  bool onlyWithADriverFolder;
};

// Each of these leaves Mesa without its direct driver, so it falls back to
// indirect GLX, and Xvfb refuses indirect contexts: a pixel format is found
// and set, and the context is what fails.
const RefusingDriver kRefusingDrivers[] = {
    {"NoDriverFolder", "LIBGL_DRIVERS_PATH", "/nonexistent",
     "Impossible de cr\u00e9er le rendering context", true},
    {"IndirectOnly", "LIBGL_ALWAYS_INDIRECT", "1", "Impossible de cr\u00e9er le rendering context",
     false},
    {"UnknownGalliumDriver", "GALLIUM_DRIVER", "nosuch",
     "Impossible de cr\u00e9er le rendering context", false},
};

// Whether this system's Mesa has its drivers in libgallium (Mesa 24.1 and
// later), in one of the library folders.
bool mesaDriversInGallium() {
  std::error_code error;
  for (const auto& folder : std::filesystem::directory_iterator("/usr/lib", error)) {
    std::error_code inner;
    for (const auto& file : std::filesystem::directory_iterator(folder.path(), inner)) {
      if (file.path().filename().string().rfind("libgallium-", 0) == 0) {
        return true;
      }
    }
  }
  return false;
}

class DriverRefusal : public ProgramOnItsOwnDisplay,
                      public ::testing::WithParamInterface<RefusingDriver> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(DriverRefusal, ErrorBoxThenStatus255WithNoRawXError) {
  const RefusingDriver& driver = GetParam();
  if (driver.onlyWithADriverFolder && mesaDriversInGallium()) {
    GTEST_SKIP() << "this Mesa loads its driver from libgallium, whatever " << driver.variable
                 << " says";
  }
  ProgramStart how;
  how.changes.setEnv = {{driver.variable, driver.value}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  EXPECT_TRUE(program.waitForStderr(kErrorCaption + ": " + driver.box, startTimeout()))
      << "the program " << describe(program);
  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
  ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);
  x.sendDeleteWindow(*box);

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after its box was closed"));
  EXPECT_EQ(program.stderrText().find("X Error"), std::string::npos)
      << "stderr: \"" << program.stderrText() << '"';
}

INSTANTIATE_TEST_SUITE_P(EachVariable, DriverRefusal, ::testing::ValuesIn(kRefusingDrivers),
                         CaseName());

}  // namespace
}  // namespace e2e
