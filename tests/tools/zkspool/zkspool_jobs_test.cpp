// zkspool's queue commands as a real process on a private sysroot: the jobs
// of a printer that nothing prints are listed and deleted one by one.
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace zk::spooler {
namespace {

class ZkspoolJobsTest : public test::TempSysrootTest {
 protected:
  // Two printers share one driver, so a job on one can be told apart from a job on the other.
  void SetUp() override {
    for (const std::u16string name : {u"Card Printer", u"Other Printer"}) {
      PrinterSetup setup;
      setup.name = name;
      setup.driver = u"ZK Card Driver";
      ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);  // no port: its jobs stay queued
    }
  }
  // Opens a document and ends it without writing any data, then gives the queued job's id as
  // StartDocPrinterW returns it (0 on failure). document is taken by value because DOC_INFO_1W
  // holds a non-const pointer.
  static DWORD Spool(const std::u16string& printer, std::u16string document) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(printer.c_str(), &handle, nullptr));
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info));
    EXPECT_TRUE(EndDocPrinter(handle));
    ClosePrinter(handle);
    return job;
  }
  // A run that cannot start or end gives an empty result.
  static test::ChildResult Zkspool(const std::vector<std::string>& arguments) {
    return test::RunChild(ZKSPOOL_PATH, arguments).value_or(test::ChildResult{});
  }
  // Splits on newlines; a final newline adds no empty line.
  static std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(ZkspoolJobsTest, ListsAPrintersJobsAndDeletesOne) {
  const DWORD first = Spool(u"Card Printer", u"Member card");
  // A job on the other printer is spooled between the two, so the listing is seen to hold only
  // Card Printer's jobs, in the order they were spooled.
  Spool(u"Other Printer", u"elsewhere");
  const DWORD second = Spool(u"Card Printer", u"Guest card");
  auto listed = Zkspool({"jobs", "Card Printer"});
  ASSERT_EQ(listed.exitCode, 0);
  auto lines = Lines(listed.output);
  ASSERT_EQ(lines.size(), 2u) << listed.output;
  // id, state, owner, document, submitted (UTC)
  const std::regex line(R"((\d+)\tqueued\t[^\t]+\t([^\t]*)\t\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  std::smatch parts;
  // Group 1 is the job id and group 2 the document name.
  ASSERT_TRUE(std::regex_match(lines[0], parts, line)) << lines[0];
  EXPECT_EQ(parts[1], std::to_string(first));
  EXPECT_EQ(parts[2], "Member card");
  ASSERT_TRUE(std::regex_match(lines[1], parts, line)) << lines[1];
  EXPECT_EQ(parts[1], std::to_string(second));

  EXPECT_EQ(Zkspool({"delete-job", "Card Printer", std::to_string(first)}).exitCode, 0);
  EXPECT_EQ(PrinterJobs(u"Card Printer"), std::vector<DWORD>{second});
  lines = Lines(Zkspool({"jobs", "Card Printer"}).output);
  ASSERT_EQ(lines.size(), 1u);
  // The first tab-separated field is the job id.
  EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), std::to_string(second));
}

// An empty queue lists nothing and ends (it once asked again for ever).
TEST_F(ZkspoolJobsTest, AnEmptyQueueListsNothing) {
  auto child = test::ChildProcess::Start(ZKSPOOL_PATH, {"jobs", "Card Printer"});
  ASSERT_TRUE(child);
  // Waits at most 20 seconds, so a listing that never ends fails the test instead of hanging it.
  const auto listed = child->Wait(std::chrono::seconds(20));
  ASSERT_TRUE(listed) << "zkspool jobs did not end";
  EXPECT_EQ(listed->exitCode, 0);
  EXPECT_EQ(listed->output, "");
}

TEST_F(ZkspoolJobsTest, RefusesWhatItCannotDo) {
  const DWORD other = Spool(u"Other Printer", u"elsewhere");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // Exit 2 is for arguments it cannot parse, such as a missing printer name or a job id that is
  // not a number. Exit 1 is for a printer or job that does not exist or belongs to another
  // printer.
  const Case cases[] = {
      {{"jobs", "Nobody"}, 1},
      {{"jobs"}, 2},
      {{"delete-job", "Card Printer", "abc"}, 2},
      {{"delete-job", "Card Printer", "99"}, 1},
      // A job is deleted through its own printer only.
      {{"delete-job", "Card Printer", std::to_string(other)}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Zkspool(c.arguments).exitCode, c.exitCode) << c.arguments[0] << " " << c.arguments.size();
  }
  // The refused deletion left the other printer's job in place.
  EXPECT_EQ(PrinterJobs(u"Other Printer"), std::vector<DWORD>{other});
}

}  // namespace
}  // namespace zk::spooler
