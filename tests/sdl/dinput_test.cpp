// The SDL backend's DirectInput objects live by the rule that the recording
// backend follows too: the same calls, the same answers. No window is made.
#include <gtest/gtest.h>

#include "tests/dinput_rule/backend_lifetimes.h"

namespace {

TEST(SdlDirectInput, TheObjectsLiveByTheSharedRule) {
  dinputtest::expectTheSharedLifetimes();
}

}  // namespace
