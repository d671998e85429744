// Names the cases of table-driven GoogleTest tests after their `name` field,
// both in the test's name and when GoogleTest prints a case.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace {
// Prints a case of a table as its `name`. In this unnamed namespace, which
// each test file shares with its own case structs, so that lookup finds it for
// them.
template <typename Case, typename = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}
}  // namespace

// Names each test of a table of cases after the case's `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return tested.param.name;
  }
};
