/*
 * Tests ApplyLutFile and ApplyLut, which read a LUT chosen by the settings and rewrite four CMYK
 * planes in place. The tests write files into a temporary sysroot, build LutSettings with Select,
 * and check the result code. On every error they also check that the planes still equal an
 * untouched Cmyk. Binary tables are accepted only at an exact size with the exact header; large
 * sizes are reached by growing a small file with resize_file. The parameterised cases feed
 * FaultySource objects straight to ApplyLut to separate read errors from short data.
 */
#include "driver/graphics/image/lut_apply.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "driver/graphics/image/lut_file_binary.h"
#include "spoolstream/spool_record.h"
#include "platform/text/fixed_field.h"
#include "tests/driver/graphics/image/image_test_support.h"
#include "tests/support/temp_sysroot.h"

namespace zk::image {
namespace {

using test::Bytes;

// Four planes of a few dots, kept for comparison.
struct Cmyk {
  // The planes hold different values so that applying a curve to the wrong plane would show; a
  // default Cmyk{} is the reference for "unchanged".
  Bytes c{0, 3, 255, 200}, m{0, 2, 255, 100}, y{0, 1, 255, 50}, k{9, 8, 7, 6};
  // The four vectors are handed to the code under test, and the tests compare this struct
  // afterwards, so changes must land in these members.
  CmykPlanes Planes() { return {c, m, y, k}; }
  friend bool operator==(const Cmyk&, const Cmyk&) = default;
};

class LutFile : public zk::test::TempSysrootTest {
 protected:
  // The path always goes into slot 3, so `index` values other than 3, such as -1 or 16, select an
  // entry without this path.
  settings::LutSettings Select(std::u16string_view path, LONG index = 3) {
    settings::LutSettings lut{};
    lut.lutEnabled = 1;
    lut.lutIndex = index;
    text::CopyToField(lut.lutPaths[3], path);
    return lut;
  }

  // A binary table file of the given size, sparse: only the header written.
  std::filesystem::path SparseBinary(std::uint64_t size, std::string_view head = {"LUT24\0", 6}) {
    // The default head is six bytes including its trailing NUL, because the string_view is built
    // with an explicit length.
    const auto path = test::WriteFile(u"C:\\Luts\\sparse.lut", head);
    // Growing the file fills it with zero bytes, so size-dependent checks can be reached without
    // writing the bytes.
    std::filesystem::resize_file(path, size);
    return path;
  }

  // Every call expects the planes left as they were, so this helper only suits cases that must
  // fail.
  ResultCode ApplySparse(std::uint64_t size, std::string_view head = {"LUT24\0", 6}) {
    SparseBinary(size, head);
    Cmyk dots;
    const ResultCode code = ApplyLutFile(Select(u"C:\\Luts\\sparse.lut"), dots.Planes());
    EXPECT_EQ(dots, Cmyk{});
    return code;
  }
};

// The one large file: 48 MiB and 16 bytes written at test time.
TEST_F(LutFile, BinaryIdentityTableWithOneChangedEntryAndOptionalTrailer) {
  Bytes file(kBinaryLutFileBytes);
  std::copy(kBinaryLutMagic.begin(), kBinaryLutMagic.end(), file.begin());
  // Entry i is three bytes: yellow from bits 16 to 23 of i, magenta from bits 8 to 15, cyan from
  // bits 0 to 7, so the unchanged table maps every colour to itself.
  std::uint8_t* entry = file.data() + kBinaryLutHeaderBytes;
  for (std::uint32_t index = 0; index < kBinaryLutEntries; ++index, entry += 3) {
    entry[0] = static_cast<std::uint8_t>(index >> 16);  // yellow
    entry[1] = static_cast<std::uint8_t>(index >> 8);   // magenta
    entry[2] = static_cast<std::uint8_t>(index);        // cyan
  }
  // Input yellow 1, magenta 2, cyan 3 gives yellow 10, magenta 20, cyan 30.
  const std::size_t changed = kBinaryLutHeaderBytes + 3 * ((1u << 16) | (2u << 8) | 3u);
  // Index (1 << 16) | (2 << 8) | 3 = 66051, so the changed entry sits 198153 bytes past the
  // header.
  file[changed] = 10;
  file[changed + 1] = 20;
  file[changed + 2] = 30;
  const auto path = test::WriteFile(u"C:\\Luts\\Table.lut", file);
  // Releases the 48 MiB buffer before the table is applied.
  file = {};

  const auto expectApplied = [&] {
    Cmyk dots;
    // The path differs from the written one only in letter case and must still open. Plane index 1
    // holds cyan 3, magenta 2 and yellow 1, which picks the changed entry; black is not expected
    // to change.
    ASSERT_EQ(ApplyLutFile(Select(u"c:\\luts\\TABLE.LUT"), dots.Planes()), kResultSuccess);
    Cmyk expected;
    expected.y[1] = 10, expected.m[1] = 20, expected.c[1] = 30;
    EXPECT_EQ(dots, expected);
  };
  expectApplied();
  // The trailer bytes are zeros added by resizing; the table must still apply the same way.
  std::filesystem::resize_file(path, kBinaryLutFileBytesWithTrailer);
  expectApplied();
}

TEST_F(LutFile, BinaryFormOfAnyOtherSizeOrHeaderIsAFormatError) {
  // One byte either side of the plain size, one past the size with trailer, and two small sizes.
  for (const std::uint64_t size : {kBinaryLutFileBytes - 1, kBinaryLutFileBytes + 1, kBinaryLutFileBytesWithTrailer + 1,
                                   std::uint64_t{16}, std::uint64_t{4096}}) {
    EXPECT_EQ(ApplySparse(size), spool::ERR_LUT_FORMAT) << size;
  }
  // Right size, but the header differs in one character.
  EXPECT_EQ(ApplySparse(kBinaryLutFileBytes, {"LUT23\0", 6}), spool::ERR_LUT_FORMAT);
  // Right size, but a space takes the place of the trailing NUL.
  EXPECT_EQ(ApplySparse(kBinaryLutFileBytes, "LUT24 "), spool::ERR_LUT_FORMAT);
  // 4 GiB and more is refused whatever the first bytes are.
  EXPECT_EQ(ApplySparse(kLutFileSizeLimit, "0,1,2,3,4,5,6,7,8,9,"), spool::ERR_LUT_FORMAT);
}

TEST_F(LutFile, WhatDoesNotOpenAsARegularFileIsAnOpenError) {
  // 800 commas form a text table that applies successfully, used as the baseline for the failing
  // selections.
  test::WriteFile(u"C:\\Luts\\real.csv", std::string(800, ','));
  const auto folder = sysroot::HostPath(u"C:\\Luts\\folder.lut");
  std::filesystem::create_directories(*folder);
  const auto fifo = sysroot::HostPath(u"C:\\Luts\\pipe.lut");
  // Opening a FIFO for reading normally blocks until a writer appears, hence the "must not block"
  // case.
  ASSERT_EQ(::mkfifo(fifo->c_str(), 0600), 0);

  const std::pair<settings::LutSettings, const char*> cases[] = {
      {Select(u"C:\\Luts\\missing.lut"), "missing"},
      {Select(u"C:\\Luts\\folder.lut"), "folder"},
      {Select(u"C:\\Luts\\pipe.lut"), "pipe (must not block)"},
      {Select(u""), "empty path"},
      {Select(u"\\\\server\\share\\real.csv"), "not mappable"},
      {Select(u"C:\\Luts\\real.csv", -1), "no entry selected"},
      {Select(u"C:\\Luts\\real.csv", 16), "index past the entries"},
  };
  for (const auto& [lut, what] : cases) {
    Cmyk dots;
    EXPECT_EQ(ApplyLutFile(lut, dots.Planes()), spool::ERR_LUT_OPEN) << what;
    EXPECT_EQ(dots, Cmyk{}) << what;
  }
  Cmyk dots;
  // The same file opens when selected correctly, so each failure above comes from the selection or
  // path alone.
  EXPECT_EQ(ApplyLutFile(Select(u"C:\\Luts\\real.csv"), dots.Planes()), kResultSuccess);
}

TEST_F(LutFile, MissingOrUnequalPlanesAreAFormatError) {
  test::WriteFile(u"C:\\Luts\\real.csv", std::string(800, ','));
  const auto lut = Select(u"C:\\Luts\\real.csv");
  Cmyk dots;
  Bytes shorter{1};
  // The black plane is empty.
  EXPECT_EQ(ApplyLutFile(lut, {dots.c, dots.m, dots.y, {}}), spool::ERR_LUT_FORMAT);
  // The yellow plane has one byte while the others have four.
  EXPECT_EQ(ApplyLutFile(lut, {dots.c, dots.m, shorter, dots.k}), spool::ERR_LUT_FORMAT);
  EXPECT_EQ(dots, Cmyk{});
}

struct SourceCase {
  const char* name;
  friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
  // A factory rather than a source, so each test run builds its own FaultySource from the const
  // parameter.
  std::function<test::FaultySource()> source;
  ResultCode expected;
};

class LutSources : public ::testing::TestWithParam<SourceCase> {};

// Drives ApplyLut directly with a ByteSource, bypassing file opening.
TEST_P(LutSources, ReadFailuresAndShortData) {
  auto source = GetParam().source();
  Cmyk dots;
  EXPECT_EQ(ApplyLut(source, dots.Planes()), GetParam().expected);
  EXPECT_EQ(dots, Cmyk{});
}

Bytes BinaryHead() {
  // The header and 100 zero bytes: far short of a full binary table.
  Bytes head(kBinaryLutHeaderBytes + 100, 0);
  std::copy(kBinaryLutMagic.begin(), kBinaryLutMagic.end(), head.begin());
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LutSources,
    ::testing::Values(
        SourceCase{"first_bytes_fail", [] { return test::FaultySource::FailingFrom(Bytes(800, ','), 0); },
                   spool::ERR_LUT_READ},
        SourceCase{"text_body_fails", [] { return test::FaultySource::FailingFrom(Bytes(800, ','), 100); },
                   spool::ERR_LUT_READ},
        SourceCase{"binary_table_fails",
                   [] {
                     auto head = BinaryHead();
                     // Claims the full table size so the size check passes; reads that reach past
                     // byte 50 then fail.
                     return test::FaultySource(head, 50, kBinaryLutFileBytes);
                   },
                   spool::ERR_LUT_READ},
        SourceCase{"binary_table_short",
                   [] { return test::FaultySource::Claiming(BinaryHead(), kBinaryLutFileBytes); },
                   spool::ERR_LUT_FORMAT}),
    test::ByName());

}  // namespace
}  // namespace zk::image
