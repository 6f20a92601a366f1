// OpenAL Soft reads its driver list and configuration once per process, so a
// case that picks a driver runs in a fresh copy of the test binary (a
// re-executing death test). The child reports through its exit code: a case
// body returns the text of its failures, empty when all went well.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

class FreshProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown() override { GTEST_FLAG_SET(death_test_style, _style); }

 private:
  std::string _style;
};

// Failures seen inside the child, one a line.
class ChildChecks {
 public:
  void operator()(bool ok, const std::string& what) {
    if (!ok) _failures << what << "\n";
  }
  std::string Failures() const { return _failures.str(); }

 private:
  std::ostringstream _failures;
};

[[noreturn]] inline void ExitWithFailures(const std::string& failures) {
  std::fputs(failures.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(failures.empty() ? 0 : 1);
}

// `body` is an expression giving the failures' text; it runs in the child only.
#define EXPECT_IN_FRESH_PROCESS(body) \
  EXPECT_EXIT(ExitWithFailures(body), ::testing::ExitedWithCode(0), "")
