// zkspooldump run as a real process on stream files written by the test.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spoolstream/spool_writer.h"
#include "platform/digest/fnv1a.h"
#include "platform/posix/unique_fd.h"
#include "tests/spoolstream/test_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

namespace zk::spool {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// exitCode stays -1 when the child could not be started.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads the whole file as binary; used for the stderr capture after the child exits.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline splits at '\n' and yields no empty entry after a final newline, so the count equals the
// lines the tool printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ZkSpoolDump : public testing::Test {
 protected:
  // Always the same file, job.spl, so each call replaces the stream written before. The temporary
  // ofstream is closed at the end of the statement, so the file is complete before the path is
  // returned.
  fs::path WriteStream(const Bytes& stream) {
    const fs::path path = dir_ / "job.spl";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                static_cast<std::streamsize>(stream.size()));
    return path;
  }

  // Runs the tool with stdout captured by RunChild and stderr sent to a file, then reads that
  // file.
  RunResult Run(const std::vector<std::string>& args) {
    const fs::path errPath = dir_ / "stderr.txt";
    RunResult result;
    {
      // O_TRUNC empties the capture on every run; the scope below closes the descriptor before the
      // file is read.
      const posix::UniqueFd err(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      if (!err) {
        ADD_FAILURE() << "cannot create " << errPath;
        return result;
      }
      // ZKSPOOLDUMP_PATH is the tool's path, supplied to the build as a macro.
      const auto run = zk::test::RunChild(ZKSPOOLDUMP_PATH, args, {.standardError = err.Get()});
      if (!run) {
        ADD_FAILURE() << "cannot run " << ZKSPOOLDUMP_PATH;
        return result;
      }
      result.exitCode = run->exitCode;
      result.out = run->output;
    }
    result.err = ReadFile(errPath);
    return result;
  }

  zk::test::TempSysroot temp_;
  // A reference into temp_; it is declared after temp_ and is therefore bound only once temp_
  // exists.
  const fs::path& dir_ = temp_.Path();
};

// The dump's summary of a plane: the count of non-zero bytes and the 64-bit FNV-1a digest as 16
// hex digits; the 20-byte buffer holds those digits and the terminating NUL.
std::string PlaneSummary(const Bytes& plane) {
  const auto inked = std::count_if(plane.begin(), plane.end(), [](std::uint8_t b) { return b != 0; });
  char digest[20];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(digest::Fnv1a64(plane)));
  return "inked=" + std::to_string(inked) + " fnv1a64=" + digest;
}

// Each line begins with the record's byte offset. With 20-byte headers: 0 + 20 + 20 = 40, 40 + 20
// + 7 = 67, 67 + 20 + 12 = 99, 99 + 20 + 687904 = 688023, and so on up to 1377015 for the last
// header.
TEST_F(ZkSpoolDump, ShowsOneLinePerRecord) {
  Bytes stream;
  SpoolWriter writer([&stream](std::span<const std::uint8_t> part) {
    test::Append(stream, part);
    return true;
  });
  const Bytes yellow = test::PatternPlane(7);
  Bytes overlay(kPlaneBytes, 0);
  overlay[0] = 255;
  overlay[kPlaneBytes - 1] = 1;
  const PrinterSettingItem items[] = {{70, 1}, {77, 7}, {200, 3}};

  ASSERT_TRUE(writer.WriteJobHeader(
      {.copies = 2, .sideMode = 33, .jobHeaderByte = 240, .magneticOption = 16, .icOption = 49, .flags = 0x1001}));
  // Holds a quote, a backslash, a NUL and 0xFF, to check how the dump escapes card data.
  ASSERT_TRUE(writer.WriteRecord(SpoolRecordType::REC_MAG_TRACK1, Bytes{'%', 'A', '"', '\\', 0x00, 0xFF, '?'}));
  ASSERT_TRUE(writer.WritePrinterSettings(items));
  ASSERT_TRUE(writer.WriteRecord(SpoolRecordType::REC_PLANE_Y, yellow));
  ASSERT_TRUE(writer.WriteRecord(SpoolRecordType::REC_PLANE_OVERLAY, overlay, EncodeOverlayParameter({1, 2})));
  ASSERT_TRUE(writer.WriteFileError({.errorCode = ERR_LUT_OPEN, .path = u"C:\\LUT\\card\u00E9.lut"}));
  ASSERT_TRUE(writer.WriteEndOfSide());
  ASSERT_TRUE(writer.WriteEndOfJob());

  const RunResult run = Run({"--show-data", WriteStream(stream).string()});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 8u) << run.out;
  EXPECT_EQ(lines[0],
            "[0] REC_JOB_HEADER length=20 params=0x0,0x0,0x0 copies=2 sideMode=33 jobHeaderByte=240 "
            "magneticOption=16 icOption=49 flags=0x1001 reserved1=0x0 reserved2=0x0");
  // The quote and backslash come out escaped, and 0x00 and 0xFF as \x escapes.
  EXPECT_EQ(lines[1], R"([40] REC_MAG_TRACK1 length=7 params=0x0,0x0,0x0 data="%A\"\\\x00\xFF?")");
  // Three four-byte items give length 12.
  EXPECT_EQ(lines[2], "[67] REC_PRINTER_SETTINGS length=12 params=0x0,0x0,0x0 items=70:1,77:7,200:3");
  EXPECT_EQ(lines[3], "[99] REC_PLANE_Y length=687904 params=0x0,0x0,0x0 " + PlaneSummary(yellow));
  EXPECT_EQ(lines[4], "[688023] REC_PLANE_OVERLAY length=687904 params=0x0,0x0,0x201 filmPanelMode=1 "
                      "positionCode=2 " + PlaneSummary(overlay));
  EXPECT_EQ(lines[5], R"([1375947] REC_FILE_ERROR length=1028 params=0x0,0x0,0x0 code=ERR_LUT_OPEN(0xEFFFD000) )"
                      R"(path="C:\\LUT\\card\u00E9.lut")");
  EXPECT_EQ(lines[6], "[1376995] REC_END_OF_SIDE length=0 params=0x0,0x0,0x0");
  EXPECT_EQ(lines[7], "[1377015] REC_END_OF_JOB length=0 params=0x0,0x0,0x0");
}

// Without --show-data, track data is shown only as its FNV-1a digest; the option prints the
// characters themselves.
TEST_F(ZkSpoolDump, CardDataShowsOnlyItsDigestUnlessAsked) {
  Bytes stream;
  SpoolWriter writer([&](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return true;
  });
  const Bytes track{'4', '1', '1', '1', '2', '2'};
  // Job header at offset 0, so the track record starts at 40.
  ASSERT_TRUE(writer.WriteJobHeader({.copies = 1, .sideMode = 16, .magneticOption = 16}));
  ASSERT_TRUE(writer.WriteRecord(SpoolRecordType::REC_MAG_TRACK2, track));
  const auto file = WriteStream(stream).string();

  const auto hidden = Lines(Run({file}).out);
  ASSERT_EQ(hidden.size(), 2u);
  char digest[40];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(digest::Fnv1a64(track)));
  EXPECT_EQ(hidden[1], std::string("[40] REC_MAG_TRACK2 length=6 params=0x0,0x0,0x0 fnv1a64=") + digest);

  const auto shown = Lines(Run({"--show-data", file}).out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], R"([40] REC_MAG_TRACK2 length=6 params=0x0,0x0,0x0 data="411122")");
}

TEST_F(ZkSpoolDump, BrokenStreamsFailWithAMessage) {
  // linesBefore is the number of records the tool prints before it hits the broken one.
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t linesBefore;
    const char* message;
  };
  auto withJobHeader = [](const Bytes& tail) {
    Bytes stream = test::JobHeaderRecord();
    test::Append(stream, tail);
    return stream;
  };
  const Bytes truncatedPlane = [&] {
    // Built by copying a prefix: shrinking with resize() trips a false
    // -Wstringop-overflow in GCC 12 at -O1.
    const Bytes whole = withJobHeader(test::RawRecord(0x81, kPlaneBytes));
    // Dropping the last 100 bytes leaves 687804 of the plane's 687904 payload bytes, the figures
    // in the expected message.
    return Bytes(whole.begin(), whole.end() - 100);
  }();
  // Every case begins with a valid job header, which is why one line is printed before the error
  // and every error is at offset 40.
  const Case cases[] = {
      {"unknown type", withJobHeader(test::RawRecord(0x85, 4)), 1,
       "at offset 40: unknown record type 0x00000085"},
      {"truncated plane", truncatedPlane, 1,
       "at offset 40: the stream ends inside REC_PLANE_Y (687804 of 687904 payload bytes)"},
      {"oversized plane", withJobHeader(test::RawHeader(0x84, 0x7FFFFFFF)), 1,
       "at offset 40: REC_PLANE_K with payload length 2147483647 (allowed: exactly 687904)"},
      {"malformed settings", withJobHeader(test::RawRecord(0xC0, 4)), 1,
       "at offset 40: malformed REC_PRINTER_SETTINGS payload"},
  };
  for (const Case& c : cases) {
    const RunResult run = Run({WriteStream(c.stream).string()});
    // Exit code 1 for a broken stream, the same as for a file that cannot be opened.
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(Lines(run.out).size(), c.linesBefore) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

// A stream without a job header is still dumped, with exit code 0 and a note on stderr.
TEST_F(ZkSpoolDump, StreamWithoutJobHeaderIsShownWithANote) {
  const RunResult run = Run({WriteStream(test::RawRecord(0x40, 3)).string()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.out).size(), 1u);
  EXPECT_NE(run.err.find("does not begin with REC_JOB_HEADER"), std::string::npos) << run.err;
}

TEST_F(ZkSpoolDump, UsageAndMissingFile) {
  // Exit code 2 when the tool gets no arguments at all.
  EXPECT_EQ(Run({}).exitCode, 2);
  const RunResult missing = Run({(dir_ / "none.spl").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace zk::spool
