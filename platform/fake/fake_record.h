// Internal to the fake backend: how each fake function records itself.
#pragma once

#include "platform/fake/fake_platform.h"

namespace fake {

// Appends a call of `fn` to the log and returns it, for the recording
// function to store its arguments under their names (`Call::with`).
Call& record(Fn fn);
// Whether a test made `fn` fail.
bool fails(Fn fn);
// Whether `fn` is a DirectInput call that returns a result, which a test
// sets with injectResult.
bool takesInjectedResult(Fn fn);
// Stops the test: `fn` was called with `what`, whose behaviour the fake does
// not model, so going on would test something else than the platform's.
[[noreturn]] void unmodelled(Fn fn, const char* what);

}  // namespace fake
