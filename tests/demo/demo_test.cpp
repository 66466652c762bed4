// The demo's main job as real processes on the test's sysroot, as
// scripts/demo.sh runs it: the driver installed and the printer added with
// zkspool, its default settings stored with zkdevmode and zkspool, the sample
// card printed by zkcardapp, and the job's spool file shown by zkspooldump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "demo/cardapp/sample_card.h"
#include "spoolstream/spool_record.h"
#include "driver/settings/driver_settings.h"
#include "platform/digest/fnv1a.h"
#include "platform/spooler/jobs.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"
#include "tests/demo/demo_names.h"

namespace zk::demo {
namespace {

using spool::SpoolRecordType;
using spool::SpoolRecordTypeName;

const std::string kDriverFile = text::Narrow(product::CurrentBuild().files.graphicsDriver) + ".DLL";

class DemoTest : public test::TempSysrootTest {
 protected:
  // No monitor serves the printer's port: the application's job stays in
  // the queue, which the application tells (exit code 3, not printed).
  static void ExpectSpooledNotPrinted(const test::ChildResult& printed) {
    EXPECT_EQ(printed.exitCode, 3) << printed.output;
    EXPECT_NE(printed.output.find("not printed \"Member card\" on " + kPrinter + ": job "),
              std::string::npos)
        << printed.output;
    EXPECT_NE(printed.output.find(" still waiting\n"), std::string::npos) << printed.output;
  }

  static test::ChildResult Run(const char* program, const std::vector<std::string>& arguments) {
    const auto result = test::RunChild(program, arguments);
    EXPECT_TRUE(result.has_value()) << program;
    return result.value_or(test::ChildResult{});
  }

  void AddPrinter() const {
    ASSERT_EQ(Run(ZKSPOOL_PATH, {"add-printer", kPrinter, "--driver", kDriver, "--port", "ZK710_1"}).exitCode, 0);
    const auto devmode = (sysroot_.Path() / "devmode.bin").string();
    const auto value = (sysroot_.Path() / "private.bin").string();
    ASSERT_EQ(Run(ZKDEVMODE_PATH, {kPrinter, "--raw-devmode", devmode, "--raw-private", value}).exitCode, 0);
    ASSERT_EQ(Run(ZKSPOOL_PATH, {"set-devmode", kPrinter, devmode}).exitCode, 0);
    ASSERT_EQ(Run(ZKSPOOL_PATH, {"set-data", kPrinter, text::Narrow(settings::kPrivateDevmodeValueName), "--file",
                                 value})
                  .exitCode,
              0);
  }

  using JobRecord = std::pair<SpoolRecordType, std::vector<std::uint8_t>>;

  // The records of the printer's one job, in stream order.
  static std::vector<JobRecord> JobRecords() {
    const auto jobs = spooler::PrinterJobs(text::Widen(kPrinter));
    EXPECT_EQ(jobs.size(), 1u);
    if (jobs.empty()) return {};
    std::ifstream in(spooler::JobSpoolFile(jobs.front()).value_or(""), std::ios::binary);
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
    std::vector<JobRecord> records;
    std::size_t at = 0;
    while (at + spool::kSpoolRecordHeaderSize <= stream.size()) {
      const auto header = spool::DecodeSpoolRecordHeader(std::span<const std::uint8_t, spool::kSpoolRecordHeaderSize>(
          stream.data() + at, spool::kSpoolRecordHeaderSize));
      at += spool::kSpoolRecordHeaderSize;
      if (header.payloadLength > stream.size() - at) break;
      const auto payload = std::span(stream).subspan(at, header.payloadLength);
      records.emplace_back(header.type, std::vector<std::uint8_t>(payload.begin(), payload.end()));
      at += header.payloadLength;
    }
    EXPECT_EQ(at, stream.size()) << "the stream ends inside a record";
    return records;
  }

  void InstallDriver() const {
    ASSERT_EQ(Run(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from",
                                 ZK_DRIVER_BUILD_DIR})
                  .exitCode,
              0);
  }
};

struct DumpLine {
  std::string record;  // the record's name
  std::string text;    // the whole line
};

std::vector<DumpLine> DumpLines(const std::string& output) {
  std::vector<DumpLine> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string offset, record;
    words >> offset >> record;
    lines.push_back({record, line});
  }
  return lines;
}

std::string Name(SpoolRecordType type) { return std::string(SpoolRecordTypeName(type)); }

TEST_F(DemoTest, TheSampleCardSpoolsAsOneJobWithAnEndAfterEachSide) {
  InstallDriver();
  AddPrinter();
  const auto printed = Run(ZKCARDAPP_PATH, {"--printer", kPrinter});
  ExpectSpooledNotPrinted(printed);
  const std::string marker = "spool file: ";
  const auto at = printed.output.find(marker);
  ASSERT_NE(at, std::string::npos) << printed.output;
  const std::string spoolFile =
      printed.output.substr(at + marker.size(), printed.output.find('\n', at) - at - marker.size());
  const auto jobs = spooler::PrinterJobs(text::Widen(kPrinter));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(spooler::JobSpoolFile(jobs.front()).value_or("").string(), spoolFile);

  const auto dump = Run(ZKSPOOLDUMP_PATH, {spoolFile});
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  const auto lines = DumpLines(dump.output);
  ASSERT_GE(lines.size(), 4u) << dump.output;

  // One job: its header first, asking for both sides and the magnetic stripe.
  EXPECT_EQ(lines.front().record, Name(SpoolRecordType::REC_JOB_HEADER)) << dump.output;
  EXPECT_NE(lines.front().text.find(" sideMode=" + std::to_string(spool::kSideModeBothSides) + " "),
            std::string::npos)
      << lines.front().text;
  EXPECT_NE(lines.front().text.find(" magneticOption=16 "), std::string::npos) << lines.front().text;
  EXPECT_EQ(lines.back().record, Name(SpoolRecordType::REC_END_OF_JOB)) << dump.output;

  // Front and back page: each ends its side, so no end is left for the end
  // of the job to add.
  std::vector<std::size_t> sideEnds;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].record == Name(SpoolRecordType::REC_END_OF_SIDE)) sideEnds.push_back(i);
  }
  ASSERT_EQ(sideEnds.size(), 2u) << dump.output;
  EXPECT_EQ(sideEnds[1], lines.size() - 2) << dump.output;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end() - 1,
                          [](const DumpLine& l) { return l.record == Name(SpoolRecordType::REC_END_OF_JOB); }),
            0)
      << dump.output;

  // The stripe's data text becomes exactly one record, the front's track 1
  // with the text's data, written at once after the job header.
  const std::u16string track1Data(cardapp::kTrack1Text.substr(3));
  std::vector<std::size_t> magnetic;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].record.rfind("REC_MAG_", 0) == 0) magnetic.push_back(i);
  }
  ASSERT_EQ(magnetic.size(), 1u) << dump.output;
  const DumpLine& track1 = lines[magnetic[0]];
  EXPECT_EQ(track1.record, Name(SpoolRecordType::REC_MAG_TRACK1)) << track1.text;
  EXPECT_LT(magnetic[0], sideEnds[0]) << dump.output;
  // The dump shows card data only as its digest.
  const std::string bytes = text::Narrow(track1Data);
  char digest[40];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(digest::Fnv1a64(std::span(
                    reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))));
  EXPECT_NE(track1.text.find(std::string(" fnv1a64=") + digest), std::string::npos) << track1.text;
  EXPECT_EQ(track1.text.find(bytes), std::string::npos) << track1.text;
}

// The other variant hands the stripe's data over with the driver's escape
// for JIS II data: one such record, on the front, and no track-1 text.
TEST_F(DemoTest, TheStripeEscapeVariantWritesTheJisDataAsItsOneMagneticRecord) {
  InstallDriver();
  AddPrinter();
  const auto printed = Run(ZKCARDAPP_PATH, {"--printer", kPrinter, "--stripe-escape"});
  ExpectSpooledNotPrinted(printed);
  const auto records = JobRecords();
  std::vector<std::size_t> magnetic;
  std::size_t firstSideEnd = records.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (SpoolRecordTypeName(records[i].first).rfind("REC_MAG_", 0) == 0) magnetic.push_back(i);
    if (records[i].first == SpoolRecordType::REC_END_OF_SIDE && firstSideEnd == records.size()) firstSideEnd = i;
  }
  ASSERT_EQ(magnetic.size(), 1u);
  EXPECT_EQ(records[magnetic[0]].first, SpoolRecordType::REC_MAG_JIS);
  EXPECT_EQ(records[magnetic[0]].second, std::vector<std::uint8_t>(cardapp::kJisStripe.begin(), cardapp::kJisStripe.end()));
  EXPECT_GT(magnetic[0], 0u);  // after the job header
  EXPECT_LT(magnetic[0], firstSideEnd);
}

// The sample card's planes, as composed from the application's drawing.
// Changing them is a visible change of the printed card: look at the
// composite images (scripts/demo.sh) before updating these values.
TEST_F(DemoTest, TheSampleCardsPlanesKeepTheirDigests) {
  InstallDriver();
  AddPrinter();
  ExpectSpooledNotPrinted(Run(ZKCARDAPP_PATH, {"--printer", kPrinter}));

  struct Plane {
    std::string record;
    std::uint64_t digest;
  };
  std::vector<Plane> planes;
  for (const auto& [type, payload] : JobRecords()) {
    const auto* info = spool::FindSpoolRecordType(type);
    if (info && info->kind == spool::RecordKind::kPlane) planes.push_back({Name(type), digest::Fnv1a64(payload)});
  }
  const std::vector<Plane> expected{
      {"REC_PLANE_Y", 0x4cbe5a17519f5f61}, {"REC_PLANE_M", 0x3b69a42fd63947d4},
      {"REC_PLANE_C", 0xefbbb6c045b22a40}, {"REC_PLANE_K", 0x83d0d8106c347013},
      {"REC_PLANE_OVERLAY", 0x696a75890cb849e8},  // front
      {"REC_PLANE_Y", 0xb1dc39312174010e}, {"REC_PLANE_M", 0x67231eea1baf749a},
      {"REC_PLANE_C", 0xf0aaa9f843f1cd68}, {"REC_PLANE_K", 0xdd8903bc4c929f23},  // back
  };
  ASSERT_EQ(planes.size(), expected.size());
  for (std::size_t i = 0; i < planes.size(); ++i) {
    EXPECT_EQ(planes[i].record, expected[i].record) << i;
    EXPECT_EQ(planes[i].digest, expected[i].digest) << planes[i].record << " " << i << std::hex << " got 0x"
                                                    << planes[i].digest;
  }
}

TEST_F(DemoTest, APrinterWithoutItsDriverStopsTheApplicationWithoutAJob) {
  // The driver as the spooler knows it, its file not installed.
  ASSERT_EQ(Run(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile}).exitCode, 0);
  AddPrinter();
  const auto printed = Run(ZKCARDAPP_PATH, {"--printer", kPrinter});
  EXPECT_EQ(printed.exitCode, 1);
  EXPECT_EQ(printed.output, "");
  EXPECT_TRUE(spooler::PrinterJobs(text::Widen(kPrinter)).empty());

  EXPECT_EQ(Run(ZKCARDAPP_PATH, {"--printer", "No Such Printer"}).exitCode, 1);
}

}  // namespace
}  // namespace zk::demo
