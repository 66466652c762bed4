// Every program of the suite, as the build lists them, answers --help with
// its usage on standard output and exit status 0, and an argument it does
// not take with its usage on standard error and exit status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/usage/usage_run.h"

namespace zk::test {
namespace {

struct Program {
  const char* name;
  const char* path;
  bool refusesUnknownArguments;
};

const Program kPrograms[] = {
#include "shipped_programs.inc"
};

using ProgramHelpTest = UsageRunTest;

TEST_F(ProgramHelpTest, TheBuildListsTheSuitesPrograms) {
  std::vector<std::string> names;
  for (const Program& program : kPrograms) names.push_back(program.name);
  for (const char* expected : {"zkemu", "zkspool", "zkcardapp", "zkdevmode", "zkplanes", "zkquestionserver",
                               "zkwindowshot", "zkwizardwalk", "TKW10PM_SV64", "install", "ZK710StatusMonitor"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

TEST_F(ProgramHelpTest, HelpPrintsTheUsageAndEndsWithZero) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const ChildSaid run = Start(program.path, {"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.error;
    const std::string head = std::string("usage: ") + program.name;
    EXPECT_TRUE(run.output.starts_with(head + " ") || run.output.starts_with(head + "\n")) << run.output;
    EXPECT_EQ(run.error, "");
  }
}

TEST_F(ProgramHelpTest, AnUnknownArgumentGivesTheUsageAndExitTwo) {
  for (const Program& program : kPrograms) {
    if (!program.refusesUnknownArguments) continue;
    SCOPED_TRACE(program.name);
    const ChildSaid run = Start(program.path, {"--no-such-option"});
    EXPECT_EQ(run.exitCode, 2) << run.output << run.error;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error.rfind(std::string(program.name) + ": ", 0), 0u) << run.error;
    EXPECT_NE(run.error.find(std::string("usage: ") + program.name), std::string::npos) << run.error;
  }
}

}  // namespace
}  // namespace zk::test
