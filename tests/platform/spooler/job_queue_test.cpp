// A printer's queue as its users see it: EnumJobsW lists its jobs, and a
// deleted printer takes its jobs with it.
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_levels.h"
#include "platform/text/utf.h"
#include "tests/platform/spooler/spooler_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::spooler::testing {
namespace {

class JobQueueTest : public SpoolerTest {
 protected:
  void SetUp() override {
    for (const std::u16string name : {u"Card Printer", u"Other Printer"}) {
      // No port: nothing takes the jobs, they stay queued.
      PrinterSetup setup = Printer(name);
      setup.port.reset();
      ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
    }
  }
  // A spooled document named `document` on the printer; its job id.
  static DWORD Spool(const std::u16string& printer, std::u16string document) {
    HANDLE handle = Open(printer, PRINTER_ACCESS_USE);
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info));
    EXPECT_NE(job, 0u);
    EXPECT_TRUE(EndDocPrinter(handle));
    ClosePrinter(handle);
    return job;
  }
  // The documents EnumJobsW lists from place `first`, at most `count`.
  static std::vector<std::u16string> Documents(HANDLE printer, DWORD first, DWORD count) {
    DWORD needed = 0;
    DWORD returned = 7;
    if (EnumJobsW(printer, first, count, 1, nullptr, 0, &needed, &returned)) {
      // Nothing to list: no buffer is needed.
      EXPECT_EQ(needed, 0u);
      EXPECT_EQ(returned, 0u);
      return {};
    }
    EXPECT_EQ(returned, 0u);
    EXPECT_NE(needed, 0u);
    std::vector<BYTE> buffer(needed + 1, 0xCC);
    if (needed > 0) {
      EXPECT_FALSE(EnumJobsW(printer, first, count, 1, buffer.data(), needed - 1, &needed, &returned));
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
    EXPECT_TRUE(EnumJobsW(printer, first, count, 1, buffer.data(), needed, &needed, &returned));
    std::vector<std::u16string> documents;
    for (DWORD i = 0; i < returned; ++i) {
      JOB_INFO_1W job{};
      std::memcpy(&job, buffer.data() + i * sizeof job, sizeof job);
      // Every text lies within the caller's buffer.
      for (const WCHAR* text : {job.pPrinterName, job.pUserName, job.pDocument}) {
        const auto* at = reinterpret_cast<const BYTE*>(text);
        EXPECT_TRUE(at >= buffer.data() && at < buffer.data() + needed);
      }
      EXPECT_EQ(std::u16string(job.pPrinterName), u"Card Printer");
      EXPECT_EQ(job.Position, first + i + 1);
      documents.emplace_back(job.pDocument);
    }
    return documents;
  }
};

TEST_F(JobQueueTest, EnumJobsListsThePrintersJobsOldestFirst) {
  Spool(u"Card Printer", u"first");
  Spool(u"Other Printer", u"elsewhere");
  Spool(u"Card Printer", u"second card");
  Spool(u"Card Printer", u"third");
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(Documents(printer, 0, 10), (Names{u"first", u"second card", u"third"}));
  EXPECT_EQ(Documents(printer, 1, 1), (Names{u"second card"}));
  EXPECT_EQ(Documents(printer, 3, 10), Names{});
  DWORD needed = 0;
  DWORD returned = 0;
  EXPECT_FALSE(EnumJobsW(printer, 0, 10, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  ClosePrinter(printer);
}

// An empty list is an answer, not a short buffer: a caller that asks again
// while the buffer is short would otherwise ask for ever.
TEST_F(JobQueueTest, EmptyListsSucceedWithNothingNeeded) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  BYTE buffer[8] = {};
  for (BYTE* given : {static_cast<BYTE*>(nullptr), buffer}) {
    DWORD needed = 7;
    DWORD returned = 7;
    EXPECT_TRUE(EnumJobsW(printer, 0, 10, 1, given, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
  }
  ClosePrinter(printer);
  for (const auto& name : ListPrinters()) ASSERT_EQ(DeletePrinter(name), ERROR_SUCCESS);
  for (const DWORD flags : {PRINTER_ENUM_LOCAL, PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS}) {
    DWORD needed = 7;
    DWORD returned = 7;
    EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
  }
}

// The jobs of a deleted printer go with it: a printer added later under
// its name starts with an empty queue.
TEST_F(JobQueueTest, ADeletedPrintersJobsGoWithIt) {
  const DWORD gone = Spool(u"Card Printer", u"card");
  const DWORD kept = Spool(u"Other Printer", u"other card");
  ASSERT_EQ(DeletePrinter(u"card printer"), ERROR_SUCCESS);
  EXPECT_FALSE(JobSpoolFile(gone));
  EXPECT_TRUE(JobSpoolFile(kept));
  ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
  EXPECT_TRUE(PrinterJobs(u"Card Printer").empty());
  EXPECT_EQ(PrinterJobs(u"Other Printer"), std::vector<DWORD>{kept});
}

}  // namespace
}  // namespace zk::spooler::testing
