// The recorder of the recording backend: the one state that every test
// starts afresh, the log of typed calls and what a test reads back from it,
// the failures a test sets, the handles that the fakes hand out, and the stop
// on a call that the fake does not model. The fakes of each side record
// themselves through fake_record.h.
#include "platform/fake/fake_platform.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <variant>

#include "platform/fake/fake_record.h"

// The records behind the handles; only their addresses matter.
struct PlatformObject {
  int unused;
};
struct PlatformWindow {
  int unused;
};
struct PlatformDeviceContext {
  int unused;
};
struct PlatformRenderingContext {
  int unused;
};

namespace fake {
namespace {

PlatformObject theInstance;
PlatformWindow theWindow;
PlatformDeviceContext theDeviceContext;
PlatformRenderingContext theRenderingContext;
PlatformObject theEvent;

// Room for the calls of the longest test, a few thousand (a frame records
// about eight hundred), so that the log does not move while a test watches
// the heap.
constexpr std::size_t callsPerTest = 1 << 13;

const char* const fnNames[] = {
#define FAKE_FN_NAME(name) #name,
    FAKE_FUNCTIONS(FAKE_FN_NAME)
#undef FAKE_FN_NAME
};
static_assert(sizeof(fnNames) / sizeof(fnNames[0]) == static_cast<std::size_t>(Fn::Count),
              "one name per recorded function");

const char* const argNames[] = {
#define FAKE_ARG_NAME(name) #name,
    FAKE_ARGS(FAKE_ARG_NAME)
#undef FAKE_ARG_NAME
};
static_assert(sizeof(argNames) / sizeof(argNames[0]) == static_cast<std::size_t>(Arg::Count),
              "one name per recorded argument");

// The argument of `call` named `name`, of kind `Kind`; stops the test when
// the call has no argument of that name and kind.
template <typename Kind>
const Kind& argumentOf(const Call& call, Arg name, const char* kind) {
  for (std::size_t k = 0; k < call.argumentCount; ++k) {
    if (call.arguments[k].name == name) {
      if (const Kind* value = std::get_if<Kind>(&call.arguments[k].value)) {
        return *value;
      }
    }
  }
  std::fprintf(stderr, "fake platform: a recorded %s has no %s argument `%s`\n", fnName(call.fn),
               kind, argName(name));
  std::abort();
}

// The DirectInput functions: those that return a result fail through an
// injected one; AddRef and Release, which return a count, never fail.
bool isDirectInput(Fn fn) {
  return takesInjectedResult(fn) || fn == Fn::AddRef || fn == Fn::Release;
}

}  // namespace

State& state() {
  static State theState;
  return theState;
}

void reset() {
  state() = State{};
  state().calls.reserve(callsPerTest);
}

void clearCalls() {
  state().calls.clear();
}

void setFailing(Fn fn, bool failing) {
  if (isDirectInput(fn)) {
    std::fprintf(stderr, "fake platform: %s %s\n", fnName(fn),
                 takesInjectedResult(fn) ? "fails through injectResult, with the result asked"
                                         : "never fails: it returns a count");
    std::abort();
  }
  state().failing[static_cast<std::size_t>(fn)] = failing;
}

const char* fnName(Fn fn) {
  const auto index = static_cast<std::size_t>(fn);
  return index < static_cast<std::size_t>(Fn::Count) ? fnNames[index] : "?";
}

const char* argName(Arg arg) {
  const auto index = static_cast<std::size_t>(arg);
  return index < static_cast<std::size_t>(Arg::Count) ? argNames[index] : "?";
}

// A string seen before is found without making a copy: a test that watches
// the heap sees no allocation come and go. The strings are never destroyed:
// the start-up tests' children read their records among the exit-time
// handlers, after static objects are gone.
Call& Call::storeString(Arg name, const char* text) {
  static auto* const seen = new std::set<std::string, std::less<>>;
  auto found = seen->find(text);
  if (found == seen->end()) {
    found = seen->emplace(text).first;
  }
  return store(name, &*found);
}

Call& Call::store(Arg name, Argument::Value value) {
  if (argumentCount == maxArguments) {
    std::fprintf(stderr, "fake platform: a recorded %s has more than %zu arguments\n", fnName(fn),
                 maxArguments);
    std::abort();
  }
  arguments[argumentCount++] = {name, value};
  return *this;
}

std::int64_t Call::arg(Arg name) const {
  return argumentOf<std::int64_t>(*this, name, "integer or handle");
}

double Call::real(Arg name) const {
  return argumentOf<double>(*this, name, "floating-point");
}

const std::string& Call::string(Arg name) const {
  return *argumentOf<const std::string*>(*this, name, "string");
}

const std::vector<Call>& calls() {
  return state().calls;
}

std::vector<Call> callsOf(Fn fn) {
  std::vector<Call> found;
  for (const Call& call : state().calls) {
    if (call.fn == fn) {
      found.push_back(call);
    }
  }
  return found;
}

std::size_t count(Fn fn) {
  std::size_t n = 0;
  for (const Call& call : state().calls) {
    n += call.fn == fn ? 1 : 0;
  }
  return n;
}

std::vector<Fn> sequence() {
  std::vector<Fn> fns;
  for (const Call& call : state().calls) {
    fns.push_back(call.fn);
  }
  return fns;
}

std::ptrdiff_t indexOf(Fn fn) {
  const std::vector<Call>& all = state().calls;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].fn == fn) {
      return static_cast<std::ptrdiff_t>(k);
    }
  }
  return -1;
}

HINSTANCE instanceHandle() {
  return &theInstance;
}
HWND windowHandle() {
  return &theWindow;
}
HDC deviceContextHandle() {
  return &theDeviceContext;
}
HGLRC renderingContextHandle() {
  return &theRenderingContext;
}
HANDLE eventHandle() {
  return &theEvent;
}

Call& record(Fn fn) {
  Call& call = state().calls.emplace_back();
  call.fn = fn;
  return call;
}

bool fails(Fn fn) {
  return state().failing[static_cast<std::size_t>(fn)];
}

void unmodelled(Fn fn, const char* what) {
  std::fprintf(stderr, "fake platform: %s called with %s, which the fake does not model\n",
               fnName(fn), what);
  std::abort();
}

}  // namespace fake
