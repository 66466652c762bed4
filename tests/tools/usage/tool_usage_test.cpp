// Every tool of the suite answers --help with its usage and exit status 0,
// and refuses an argument it does not take with its usage and exit status 2,
// at once and without doing anything; a failure names its cause in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/usage/usage_run.h"

namespace zk::test {
namespace {

// The tools that show windows run headless: with an argument they refuse,
// they must end on their own rather than wait for a user.
using ToolUsageTest = UsageRunTest;

struct Tool {
  const char* name;
  const char* path;
  std::vector<std::vector<std::string>> refused;  // argument lists it does not take
};

const Tool kTools[] = {
    {"zkrestart", ZKRESTART_PATH, {{"--bogus"}, {"now"}, {"-u"}}},
    {"zkprinters", ZKPRINTERS_PATH, {{"--bogus"}, {"ZK-710"}}},
    {"zkoptuihost", ZKOPTUIHOST_PATH, {{"--bogus"}, {"x"}}},
    {"zksetup", ZKSETUP_PATH, {{"--bogus"}, {}, {"-u"}, {"C:\\a.DLL", "C:\\b.DLL"}}},
    {"zkrtserve", ZKRTSERVE_PATH, {{"--bogus"}, {}, {"Name", "--count", "x"}, {"A", "B"}}},
    {"zkrtsend", ZKRTSEND_PATH,
     {{"--bogus", "Name", "hello"}, {"Name"}, {"Name", "hello", "--timeout", "soon"},
      {"Name", "hello", "--timeout", "4294967296"}, {"Name", "hello", "--capacity", "99999999999999999999"}}},
    {"zkspooldump", ZKSPOOLDUMP_PATH, {{"--bogus", "file"}, {}, {"a", "b"}}},
    {"zkspool", ZKSPOOL_PATH, {{"--bogus"}, {}, {"list", "extra"}, {"keep-printed", "P", "maybe"}}},
};

TEST_F(ToolUsageTest, HelpShowsTheUsageAndEndsWithZero) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const ChildSaid run = Start(tool.path, {"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.error;
    EXPECT_EQ(run.output.rfind(std::string("usage: ") + tool.name, 0), 0u) << run.output;
    EXPECT_EQ(run.error, "");
  }
}

TEST_F(ToolUsageTest, AnArgumentNotTakenGivesTheUsageAndExitTwo) {
  for (const Tool& tool : kTools) {
    for (const auto& arguments : tool.refused) {
      std::string line = tool.name;
      for (const auto& a : arguments) line += " " + a;
      SCOPED_TRACE(line);
      const ChildSaid run = Start(tool.path, arguments);
      EXPECT_EQ(run.exitCode, 2) << run.output << run.error;
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.error.rfind(std::string(tool.name) + ": ", 0), 0u) << run.error;
      EXPECT_NE(run.error.find(std::string("usage: ") + tool.name), std::string::npos) << run.error;
    }
  }
}

// The port commands' help says what each one's exit status is.
TEST_F(ToolUsageTest, ZkspoolsHelpGivesEachPortCommandsExitStatus) {
  const ChildSaid run = Start(ZKSPOOL_PATH, {"--help"});
  for (const char* line : {"add-port-ui: exit 3 when the user cancelled", "configure-port-ui: exit 0 also when the user cancelled",
                           "delete-port-ui: asks nothing"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
}

TEST_F(ToolUsageTest, FailuresAreToldInWordsBesideTheirNumbers) {
  const struct {
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    int exitCode;
    std::string said;  // on standard output or error
  } cases[] = {
      {"unknown port", ZKSPOOL_PATH, {"delete-port-ui", "NOPE"}, 1,
       "zkspool: delete-port-ui failed: error 1796: The specified port is unknown."},
      {"unknown printer", ZKSPOOL_PATH, {"keep-printed", "NOPE", "on"}, 1,
       "zkspool: keep-printed failed: error 1801: The printer name is invalid."},
      {"unknown driver", ZKSPOOL_PATH, {"add-printer", "P", "--driver", "No Such Driver"}, 1,
       "zkspool: add-printer failed: error 1797: The printer driver is unknown."},
      {"missing wizard", ZKSETUP_PATH, {"C:\\pkg\\NoSuchWizard.DLL"}, 2,
       "zksetup: cannot load C:\\pkg\\NoSuchWizard.DLL: error 126: The specified module could not be found."},
      {"server name too long", ZKRTSEND_PATH, {std::string(80, 'n'), "hello"}, 1,
       "error: the server name is empty or too long (0x2001)"},
      {"server name too long", ZKRTSERVE_PATH, {std::string(80, 'n')}, 1,
       "zkrtserve: cannot register " + std::string(80, 'n') + ": the server name is empty or too long (0x2001)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildSaid run = Start(c.path, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.error;
    EXPECT_NE((run.output + run.error).find(c.said), std::string::npos) << run.output << run.error;
  }
}

}  // namespace
}  // namespace zk::test
