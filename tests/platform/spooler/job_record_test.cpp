// The job record codec: what is written reads back the same, and damaged
// records are refused.
#include "platform/spooler/job_record.h"

#include <gtest/gtest.h>

namespace zk::spooler {
namespace {

// Every field gets a value that a careless codec could lose: an id above 65535, a negative time,
// non-ASCII text, an empty user, and a machine name with backslashes.
JobRecord Sample() {
  JobRecord r;
  r.id = 70000;
  r.state = JobState::kCancelled;
  r.pagesSpooled = 3;
  r.pagesPrinted = 1;
  r.submittedMs = -5;
  r.printer = u"Card Printer";
  r.document = u"カード";
  r.datatype = u"RAW";
  // An empty text that is present, so a read-back must keep it apart from an absent one.
  r.user = u"";
  r.machine = u"\\\\HOST";
  return r;
}

TEST(JobRecordTest, ReadsBackWhatWasWritten) {
  // The two rounds cover an absent optional text (the document reset) and a present one (the
  // output file), each with a different state.
  for (const bool withOptional : {false, true}) {
    JobRecord r = Sample();
    if (withOptional) r.state = JobState::kError;
    if (withOptional) {
      r.outputFile = u"C:\\out.prn";
    } else {
      r.document.reset();
    }
    const auto bytes = EncodeJobRecord(r);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ZKJ1");
    // 70000 is 0x00011170, so the id's low bytes are 0x70, 0x11, 0x01 right after the four
    // signature bytes.
    EXPECT_EQ(bytes[4], 0x70);  // 70000 little-endian
    EXPECT_EQ(bytes[5], 0x11);
    EXPECT_EQ(bytes[6], 0x01);
    EXPECT_EQ(DecodeJobRecord(bytes), r);
  }
}

TEST(JobRecordTest, RefusesDamagedRecords) {
  const auto good = EncodeJobRecord(Sample());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Exactly the 28 header bytes with no text after them; the texts' length fields start at offset
  // 28.
  cases.push_back({"header only", {good.begin(), good.begin() + 28}});
  cases.push_back({"cut in a text", {good.begin(), good.end() - 1}});
  auto extra = good;
  extra.push_back(0);
  cases.push_back({"bytes left over", extra});
  auto signature = good;
  signature[3] = '2';
  cases.push_back({"signature", signature});
  auto state = good;
  state[8] = 8;  // one past the last state
  cases.push_back({"state", state});
  auto huge = good;
  // A length of 0x7FFFFFFF in the first text's field, far beyond the bytes that follow it.
  huge[28] = huge[29] = huge[30] = 0xFF;
  huge[31] = 0x7F;
  cases.push_back({"text longer than the record", huge});
  auto absentPrinter = good;
  // All four bytes 0xFF mark that text as absent, which a required text may not be.
  absentPrinter[28] = absentPrinter[29] = absentPrinter[30] = absentPrinter[31] = 0xFF;
  cases.push_back({"required text absent", absentPrinter});
  for (const Case& c : cases) EXPECT_FALSE(DecodeJobRecord(c.bytes).has_value()) << c.name;
}

}  // namespace
}  // namespace zk::spooler
