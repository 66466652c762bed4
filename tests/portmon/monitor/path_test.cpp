// The whole path as real processes on the test's sysroot: the driver and the
// monitor installed, a FILE port added through the monitor's Xcv channel and
// the printer bound to it with zkspool, the sample card printed by zkcardapp;
// the spooler despools the job to the port in the application's process.
// The driver's stream then goes through the parser in every chunking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/settings/driver_settings.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/portmon/monitor/installed_names.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;
using namespace installed;

class PathTest : public zk::test::TempSysrootTest {
 protected:
  static zk::test::ChildResult Run(const char* program, const std::vector<std::string>& arguments) {
    const auto result = zk::test::RunChild(program, arguments);
    EXPECT_TRUE(result.has_value()) << program;
    return result.value_or(zk::test::ChildResult{});
  }
  static void Ok(const char* program, const std::vector<std::string>& arguments) {
    const auto result = Run(program, arguments);
    ASSERT_EQ(result.exitCode, 0) << program << " " << arguments.front() << "\n" << result.output;
  }

  // Prints the sample card to a FILE port; the spool file and the port's output.
  void PrintToFilePort(fs::path& spoolFile, fs::path& output) {
    Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from", ZK_DRIVER_BUILD_DIR});
    Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
    Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKFILE1", "--type", "file", "--folder", "C:\\Out"});
    // A fresh process finds the port the first one stored.
    const auto listed = Run(ZKSPOOL_PATH, {"list-ports"});
    EXPECT_EQ(listed.output, "ZKFILE1\t" + kMonitor + "\tFILE Port\t1\n");
    // The printer keeps its printed job, so its spool file can be compared.
    Ok(ZKSPOOL_PATH, {"add-printer", kPrinter, "--driver", kDriver, "--attributes", "0x140"});
    Ok(ZKSPOOL_PATH, {"set-port", kPrinter, "ZKFILE1"});
    const auto devmode = (sysroot_.Path() / "devmode.bin").string();
    const auto value = (sysroot_.Path() / "private.bin").string();
    Ok(ZKDEVMODE_PATH, {kPrinter, "--raw-devmode", devmode, "--raw-private", value});
    Ok(ZKSPOOL_PATH, {"set-devmode", kPrinter, devmode});
    Ok(ZKSPOOL_PATH, {"set-data", kPrinter, text::Narrow(settings::kPrivateDevmodeValueName), "--file", value});
    const fs::path out = *sysroot::HostPath(u"C:\\Out");
    fs::create_directories(out);

    const auto printed = Run(ZKCARDAPP_PATH, {"--printer", kPrinter});
    ASSERT_EQ(printed.exitCode, 0) << printed.output;
    const std::string marker = "spool file: ";
    const auto at = printed.output.find(marker);
    ASSERT_NE(at, std::string::npos) << printed.output;
    spoolFile = printed.output.substr(at + marker.size(), printed.output.find('\n', at) - at - marker.size());
    std::vector<fs::path> files(fs::directory_iterator(out), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    output = files[0];
  }
};

TEST_F(PathTest, TheSampleCardReachesTheFilePortByteForByte) {
  fs::path spoolFile, output;
  PrintToFilePort(spoolFile, output);
  const auto spooled = ReadBytes(spoolFile);
  ASSERT_GT(spooled.size(), spool::kPlaneBytes);
  EXPECT_TRUE(ReadBytes(output) == spooled) << output;
  EXPECT_TRUE(output.filename().string().starts_with("ZOZ")) << output;
  EXPECT_EQ(output.extension(), ".PRN");
}

// The driver's real stream through the parser: every chunking gives the
// same cards.
TEST_F(PathTest, EveryChunkingOfTheDriversStreamGivesTheSameCards) {
  fs::path spoolFile, output;
  PrintToFilePort(spoolFile, output);
  const auto stream = ReadBytes(spoolFile);
  ASSERT_FALSE(stream.empty());

  auto parse = [&](const std::vector<std::size_t>& chunks) {
    JobState job;
    EXPECT_TRUE(StartParserJob(job));
    RecordingSequence sequence;
    EXPECT_TRUE(Feed(job, sequence, stream, chunks).ok);
    EndParserJob(job);
    EXPECT_EQ(TempFolderFiles(), std::vector<std::string>{});
    return sequence.cards;
  };
  const auto reference = parse({stream.size()});
  ASSERT_EQ(reference.size(), 1u);
  EXPECT_TRUE(reference[0].frontEnded);
  EXPECT_FALSE(reference[0].front.empty());

  // Single bytes and threes over the stream's first and last 256 KiB (where
  // the job start, the data records and the side ends are), spooler-sized
  // pieces between; 39, 4,096 and 63,488 bytes over the whole stream.
  constexpr std::size_t kFineSpan = 256 * 1024;
  auto fineAtBothEnds = [&](std::size_t fine) {
    std::vector<std::size_t> chunks;
    std::size_t at = 0;
    while (at < stream.size()) {
      const bool nearEnd = at < kFineSpan || stream.size() - at <= kFineSpan;
      const std::size_t size = std::min(nearEnd ? fine : std::size_t{63'488}, stream.size() - at);
      chunks.push_back(size);
      at += size;
    }
    return chunks;
  };
  for (const auto& chunks : {fineAtBothEnds(1), fineAtBothEnds(3), std::vector<std::size_t>{39},
                             std::vector<std::size_t>{4096}, std::vector<std::size_t>{63'488}}) {
    SCOPED_TRACE(chunks.front());
    const auto cards = parse(chunks);
    ASSERT_EQ(cards.size(), reference.size());
    EXPECT_EQ(cards[0].front, reference[0].front);
    EXPECT_EQ(cards[0].back, reference[0].back);
    EXPECT_EQ(cards[0].sideMode, reference[0].sideMode);
    EXPECT_EQ(cards[0].frontPanels, reference[0].frontPanels);
    EXPECT_EQ(cards[0].backPanels, reference[0].backPanels);
    EXPECT_EQ(cards[0].encoders, reference[0].encoders);
  }
}

// Another user's link where the monitors' event log belongs, in the spooler's
// folder every user writes into: the administrator adding a monitor and a
// port writes no line through it into the file it names.
TEST_F(PathTest, TheAdministratorsMonitorEventsGoThroughNoLinkOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr char kSetpriv[] = "/usr/bin/setpriv";
  if (!fs::exists(kSetpriv)) GTEST_SKIP() << "setpriv is missing";
  constexpr int kOtherUser = 64023;
  const fs::path log = sysroot::StateDirectory("spooler") / "monitor-events.log";
  const fs::path target = sysroot_.Path() / "root-owned.txt";
  std::ofstream(target) << "kept\n";
  zk::test::OpenToEveryUser(sysroot_.Path());
  const std::string id = std::to_string(kOtherUser);
  Ok(kSetpriv, {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/bin/ln", "-s", target.string(), log.string()});
  ASSERT_TRUE(fs::is_symlink(log));

  Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKFILE1", "--type", "file", "--folder", "C:\\Out"});
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'p', 't', '\n'}));
}

}  // namespace
}  // namespace zk::portmon::test
