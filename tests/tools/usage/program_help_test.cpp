// Every program of the suite, as the build lists them, answers --help with
// its usage on standard output and exit status 0, and an argument it does
// not take with its usage on standard error and exit status 2.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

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

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class ProgramHelpTest : public TempSysrootTest {
 protected:
  // Headless, so a program that started instead of answering would wait
  // for no user and be seen not to end.
  ProgramRun Start(const Program& program, const std::string& argument) {
    const auto errPath = sysroot_.Path() / "stderr.txt";
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(err, 0);
    auto child = ChildProcess::Start(program.path, {argument},
                                     {.environment = {"ZK_DESKTOP", "ZK_UI_DRIVER"}, .standardError = err});
    ::close(err);
    ProgramRun run;
    if (!child) {
      ADD_FAILURE() << "cannot start " << program.path;
      return run;
    }
    const auto result = child->Wait();
    EXPECT_TRUE(result.has_value()) << program.name << " " << argument << " did not end";
    if (result) {
      run.exitCode = result->exitCode;
      run.out = result->output;
    }
    std::ifstream in(errPath);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
  }
};

TEST_F(ProgramHelpTest, TheBuildListsTheSuitesPrograms) {
  std::vector<std::string> names;
  for (const Program& program : kPrograms) names.push_back(program.name);
  for (const char* expected : {"zkemu", "zkspool", "zkcardapp", "zkdevmode", "zkplanes", "zkquestionserver",
                               "zkwindowshot", "zkwizardwalk", "TKW10PM_SV64", "install"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

TEST_F(ProgramHelpTest, HelpPrintsTheUsageAndEndsWithZero) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const ProgramRun run = Start(program, "--help");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string head = std::string("usage: ") + program.name;
    EXPECT_TRUE(run.out.starts_with(head + " ") || run.out.starts_with(head + "\n")) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ProgramHelpTest, AnUnknownArgumentGivesTheUsageAndExitTwo) {
  for (const Program& program : kPrograms) {
    if (!program.refusesUnknownArguments) continue;
    SCOPED_TRACE(program.name);
    const ProgramRun run = Start(program, "--no-such-option");
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(std::string(program.name) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(std::string("usage: ") + program.name), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zk::test
