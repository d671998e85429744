// Internal to the fake backend: how each fake function records itself.
#pragma once

#include "platform/fake/fake_platform.h"

namespace fake {

// Appends a call of `fn` to the log and returns it for the arguments.
Call& record(Fn fn);
// Whether a test made `fn` fail.
bool fails(Fn fn);

}  // namespace fake
