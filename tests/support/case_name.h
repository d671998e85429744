// Names the cases of table-driven GoogleTest tests after their `name` field,
// both in the test's name and when GoogleTest prints a case.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace testcases {
// Prints a case of a table as its `name`.
template <typename Case, typename = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}
}  // namespace testcases

// GoogleTest finds a case's printer only in the case's own namespace: the
// unnamed one of each test file, at the top (unit tests) or inside e2e
// (end-to-end tests). Each file's unnamed namespace is the one declared here.
namespace {
using testcases::operator<<;
}  // namespace
namespace e2e {
namespace {
using testcases::operator<<;
}  // namespace
}  // namespace e2e

// Names each test of a table of cases after the case's `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return tested.param.name;
  }
};
