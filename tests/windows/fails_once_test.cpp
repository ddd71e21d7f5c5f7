// A test that fails on an assertion on its first run and passes on every later
// one: each run appends a line to the file that KELVARA_RUN_LOG names. Run
// under Wine (wine_start_test.cmake), it shows that a test that ran and failed
// fails the test run at once instead of passing on a second try.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(FailsOnce, PassesOnlyOnALaterRun) {
  const char* path = std::getenv("KELVARA_RUN_LOG");
  ASSERT_NE(path, nullptr) << "KELVARA_RUN_LOG names no run log";
  int earlierRuns = 0;
  {
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) ++earlierRuns;
  }
  std::ofstream(path, std::ios::app) << "run\n";
  EXPECT_GT(earlierRuns, 0) << "the first run fails";
}
