// scripts/demo.sh as a user runs it, with --dump, on the suite this build
// made (ZK_DEMO_BUILD, so it neither installs packages nor builds) and in a
// folder of the test's own (ZK_DEMO_WORK): the wizard installs, the card
// prints on the emulator, the kept spool file is dumped and its planes
// written, and the status monitor's picture is taken.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

namespace zk::demo {
namespace {

namespace fs = std::filesystem;

class DemoScriptTest : public test::TempSysrootTest {};

TEST_F(DemoScriptTest, TheDumpShowsTheKeptSpoolFileAndTheDemoRunsToItsEnd) {
  const fs::path work = sysroot_.Path() / "work";
  test::ChildOptions options;
  options.environment = {"ZK_DEMO_BUILD=" ZK_BUILD_DIR, "ZK_DEMO_WORK=" + work.string(), "ZK_DESKTOP", "ZK_UI_DRIVER",
                         "DISPLAY"};
  auto demo = test::ChildProcess::Start("/bin/bash", {ZK_DEMO_SCRIPT, "--dump"}, options);
  ASSERT_TRUE(demo);
  // A bound for a broken demo, not a delay.
  const auto result = demo->Wait(std::chrono::minutes(5));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0) << result->output;
  const std::string& out = result->output;

  // The record dump of the job's spool file, from its header to its end.
  const auto dump = out.find("(zkspooldump)");
  ASSERT_NE(dump, std::string::npos) << out;
  const auto header = out.find("] REC_JOB_HEADER ", dump);
  const auto end = out.find("] REC_END_OF_JOB ", dump);
  EXPECT_NE(header, std::string::npos) << out;
  EXPECT_NE(end, std::string::npos) << out;
  EXPECT_LT(header, end);

  const fs::path demoOut = work / "demo-out";
  EXPECT_TRUE(fs::exists(demoOut / "spooled" / "side1-composite.png")) << out;
  EXPECT_TRUE(fs::exists(demoOut / "spooled" / "side2-composite.png")) << out;
  EXPECT_TRUE(fs::exists(demoOut / "printed" / "card-0001-side-2.png")) << out;
  EXPECT_TRUE(fs::exists(demoOut / "status-tab.png")) << out;
  // The command summary names every command the printer took.
  const auto summary = out.find("(its command log");
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_EQ(out.find("Unknown", summary), std::string::npos) << out.substr(summary);
}

}  // namespace
}  // namespace zk::demo
