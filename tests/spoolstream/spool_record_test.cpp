/*
 * Checks the spool record definitions: the table of record types with their values, names, kinds
 * and payload length rules, and the little-endian byte layouts of the record header, overlay
 * parameter, job parameters, printer setting items and file error report, each encoded to exact
 * bytes and decoded back. It also fixes the values of the file error codes and the rule that
 * decides from a stream's first bytes whether it begins with a job header.
 */
#include "spoolstream/spool_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zk::spool {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

TEST(SpoolRecordTypes, EveryTypeHasItsValueNameAndKind) {
  struct Row {
    std::uint32_t value;
    const char* name;
    RecordKind kind;
  };
  const Row rows[] = {
      {0x01, "REC_JOB_HEADER", RecordKind::kJobHeader},
      {0x20, "REC_CONTACT_IC", RecordKind::kData},
      {0x21, "REC_CONTACTLESS_IC", RecordKind::kData},
      {0x40, "REC_MAG_JIS", RecordKind::kData},
      {0x41, "REC_MAG_TRACK1", RecordKind::kData},
      {0x42, "REC_MAG_TRACK2", RecordKind::kData},
      {0x43, "REC_MAG_TRACK3", RecordKind::kData},
      {0x44, "REC_MAG_TRACK1_7", RecordKind::kData},
      {0x45, "REC_MAG_TRACK3_7", RecordKind::kData},
      {0x46, "REC_MAG_TRACK1_8", RecordKind::kData},
      {0x47, "REC_MAG_TRACK3_6", RecordKind::kData},
      {0x60, "REC_USER_HOOK", RecordKind::kData},
      {0x70, "REC_MAG_EXTRA", RecordKind::kData},
      {0x81, "REC_PLANE_Y", RecordKind::kPlane},
      {0x82, "REC_PLANE_M", RecordKind::kPlane},
      {0x83, "REC_PLANE_C", RecordKind::kPlane},
      {0x84, "REC_PLANE_K", RecordKind::kPlane},
      {0x86, "REC_PLANE_MASK", RecordKind::kPlane},
      {0x87, "REC_PLANE_OVERLAY", RecordKind::kPlane},
      {0x88, "REC_PLANE_SECURITY", RecordKind::kPlane},
      {0xC0, "REC_PRINTER_SETTINGS", RecordKind::kPrinterSettings},
      {0xD0, "REC_FILE_ERROR", RecordKind::kFileError},
      {0xF3, "REC_END_OF_SIDE", RecordKind::kEnd},
      {0xF5, "REC_END_OF_JOB", RecordKind::kEnd},
  };
  // One row for each table entry, so a type added to kSpoolRecordTypes without a row here fails
  // the count.
  ASSERT_EQ(std::size(rows), kSpoolRecordTypes.size());
  for (const Row& row : rows) {
    const auto* info = FindSpoolRecordType(static_cast<SpoolRecordType>(row.value));
    ASSERT_NE(info, nullptr) << row.name;
    EXPECT_EQ(info->name, row.name);
    EXPECT_EQ(info->kind, row.kind) << row.name;
  }
  // The unknown values include gaps in the table and 0x101, whose low byte is the job header's
  // 0x01, so the lookup must compare the whole 32-bit value.
  for (const std::uint32_t unknown : {0x00u, 0x02u, 0x85u, 0x89u, 0xF4u, 0x101u, 0xFFFFFFFFu}) {
    EXPECT_EQ(FindSpoolRecordType(static_cast<SpoolRecordType>(unknown)), nullptr) << unknown;
    EXPECT_TRUE(SpoolRecordTypeName(static_cast<SpoolRecordType>(unknown)).empty());
  }
}

TEST(SpoolRecordTypes, PayloadLengthRules) {
  using T = SpoolRecordType;
  struct Case {
    T type;
    std::uint64_t length;
    bool allowed;
  };
  // Settings take one to 23 whole 4-byte items, so 4 and 92 pass while 0, 6 and 96 fail; the job
  // header and the file error each take one exact length.
  const Case cases[] = {
      {T::REC_JOB_HEADER, 20, true},       {T::REC_JOB_HEADER, 19, false},
      {T::REC_JOB_HEADER, 21, false},      {T::REC_MAG_JIS, 0, true},
      {T::REC_MAG_JIS, 200, true},         {T::REC_USER_HOOK, kMaxDataPayload, true},
      {T::REC_USER_HOOK, kMaxDataPayload + 1, false},
      {T::REC_PLANE_Y, kPlaneBytes, true}, {T::REC_PLANE_Y, kPlaneBytes - 1, false},
      {T::REC_PLANE_OVERLAY, kPlaneBytes + 1, false},
      {T::REC_PRINTER_SETTINGS, 4, true},  {T::REC_PRINTER_SETTINGS, 92, true},
      {T::REC_PRINTER_SETTINGS, 0, false}, {T::REC_PRINTER_SETTINGS, 6, false},
      {T::REC_PRINTER_SETTINGS, 96, false},
      {T::REC_FILE_ERROR, 1028, true},     {T::REC_FILE_ERROR, 1027, false},
      {T::REC_END_OF_SIDE, 0, true},       {T::REC_END_OF_JOB, 1, false},
      {T::REC_PLANE_K, 0x1'0000'0000ull + kPlaneBytes, false},
  };
  // The last case's length carries kPlaneBytes in its low 32 bits, so Allows must judge the full
  // 64-bit length.
  for (const Case& c : cases) {
    EXPECT_EQ(FindSpoolRecordType(c.type)->payload.Allows(c.length), c.allowed)
        << SpoolRecordTypeName(c.type) << " length " << c.length;
  }
  EXPECT_EQ(kPlaneBytes, 687'904u);
  // No type takes a longer payload than a plane.
  EXPECT_EQ(kMaxSpoolPayload, kPlaneBytes);
}

// The header is five 32-bit little-endian words in 20 bytes: type, payload length, two reserved
// words, then the parameter.
TEST(SpoolRecordHeaderCodec, FieldsAtTheirOffsetsLittleEndian) {
  const SpoolRecordHeader header{.type = SpoolRecordType::REC_PLANE_OVERLAY,
                                 .payloadLength = 0x0A0B0C0D,
                                 .reserved1 = 0x11223344,
                                 .reserved2 = 0x55667788,
                                 .parameter = 0x99AABBCC};
  const Bytes expected = {0x87, 0, 0, 0,                    // type
                          0x0D, 0x0C, 0x0B, 0x0A,           // payload length
                          0x44, 0x33, 0x22, 0x11,           // reserved
                          0x88, 0x77, 0x66, 0x55,           // reserved
                          0xCC, 0xBB, 0xAA, 0x99};          // parameter
  const auto bytes = EncodeSpoolRecordHeader(header);
  EXPECT_EQ(ToBytes(bytes), expected);
  EXPECT_EQ(DecodeSpoolRecordHeader(bytes), header);
}

TEST(SpoolRecordHeaderCodec, OverlayParameterPacksModeAndPosition) {
  // Film panel mode is the low byte and position code the next one, so {1, 2} gives 0x0201;
  // decoding 0xFFFF0102 ignores the top 16 bits and yields mode 2, position 1.
  EXPECT_EQ(EncodeOverlayParameter({.filmPanelMode = 1, .positionCode = 2}), 0x0201u);
  EXPECT_EQ(DecodeOverlayParameter(0xFFFF0102u), (OverlayParameter{2, 1}));
}

// Twenty bytes: copies as a 32-bit word, four single bytes, then 32-bit flags and two reserved
// words; the two side mode bits encode as 33 and the two job flags as 0x1001.
TEST(JobParametersCodec, FieldsAtTheirOffsets) {
  const JobParameters job{.copies = 0x01020304,
                          .sideMode = kSideModeBothSides | kSideModeReverseBeforeEject,
                          .jobHeaderByte = 240,
                          .magneticOption = 17,
                          .icOption = 49,
                          .flags = kJobFlagTurnOverAfterLoad | kJobFlagBackSideFirst,
                          .reserved1 = 0xA1A2A3A4,
                          .reserved2 = 0xB1B2B3B4};
  const Bytes expected = {0x04, 0x03, 0x02, 0x01,  // copies
                          33,   240,  17,   49,    // side mode, job header byte, magnetic, IC
                          0x01, 0x10, 0x00, 0x00,  // flags
                          0xA4, 0xA3, 0xA2, 0xA1,  0xB4, 0xB3, 0xB2, 0xB1};
  const auto bytes = EncodeJobParameters(job);
  EXPECT_EQ(ToBytes(bytes), expected);
  EXPECT_EQ(DecodeJobParameters(bytes), job);
}

TEST(PrinterSettingItemCodec, ItemIsNumberTwoOneValue) {
  // An item is four bytes: its number, the fixed 2 and 1, then its value.
  EXPECT_EQ(ToBytes(EncodePrinterSettingItem({.itemNumber = 77, .value = 7})), (Bytes{77, 2, 1, 7}));

  const Bytes payload = {70, 2, 1, 5, 200, 2, 1, 255};
  const auto items = DecodePrinterSettings(payload);
  ASSERT_TRUE(items);
  EXPECT_EQ(*items, (std::vector<PrinterSettingItem>{{70, 5}, {200, 255}}));

  // Decoding fails unless the payload holds one to 23 whole items, each carrying the fixed 2 and
  // 1; 96 zero bytes fail on both counts.
  const Bytes malformed[] = {
      {},                          // no item
      {70, 2, 1},                  // not whole items
      {70, 2, 1, 5, 71, 1, 1, 5},  // item length byte wrong
      {70, 2, 2, 5},               // value length byte wrong
      Bytes(96, 0),                // more than 23 items
  };
  for (const Bytes& bytes : malformed) {
    EXPECT_FALSE(DecodePrinterSettings(bytes)) << bytes.size();
  }
}

TEST(FileErrorReportCodec, FieldsAtTheirOffsets) {
  const FileErrorReport report{.errorCode = ERR_LUT_OPEN, .path = u"C:\\\u00E9"};
  const auto bytes = EncodeFileErrorReport(report);
  ASSERT_TRUE(bytes);
  const Bytes head(bytes->begin(), bytes->begin() + 14);
  // The code ERR_LUT_OPEN goes out as the little-endian word 0xEFFFD000, followed by the path in
  // UTF-16LE and a null unit; every later byte of the report is zero.
  EXPECT_EQ(head, (Bytes{0x00, 0xD0, 0xFF, 0xEF,  // -0x10003000
                         'C', 0, ':', 0, '\\', 0, 0xE9, 0x00, 0, 0}));
  EXPECT_TRUE(std::all_of(bytes->begin() + 14, bytes->end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(DecodeFileErrorReport(*bytes), report);
}

TEST(FileErrorReportCodec, PathFillingItsFieldIsReadWithinIt) {
  // A path of exactly kFileErrorPathUnits units leaves no room for a null, so decoding must stop
  // at the field's end and not read the byte at kPaddingOffset; one unit more fails to encode.
  const FileErrorReport full{.errorCode = ERR_UV_READ, .path = std::u16string(kFileErrorPathUnits, u'x')};
  auto bytes = EncodeFileErrorReport(full);
  ASSERT_TRUE(bytes);
  (*bytes)[FileErrorReport::kPaddingOffset] = 'y';  // not part of the path
  EXPECT_EQ(DecodeFileErrorReport(*bytes), full);

  const FileErrorReport tooLong{.errorCode = ERR_UV_READ, .path = std::u16string(kFileErrorPathUnits + 1, u'x')};
  EXPECT_FALSE(EncodeFileErrorReport(tooLong));
}

TEST(FileErrorCodes, ValuesNamesAndFamily) {
  // The codes count down by one from 0xEFFFD000 in the table's order.
  const std::pair<ResultCode, const char*> rows[] = {
      {static_cast<ResultCode>(0xEFFFD000u), "ERR_LUT_OPEN"},
      {static_cast<ResultCode>(0xEFFFCFFFu), "ERR_LUT_FORMAT"},
      {static_cast<ResultCode>(0xEFFFCFFEu), "ERR_LUT_READ"},
      {static_cast<ResultCode>(0xEFFFCFFDu), "ERR_LUT_MEMORY"},
      {static_cast<ResultCode>(0xEFFFCFFCu), "ERR_UV_OPEN"},
      {static_cast<ResultCode>(0xEFFFCFFBu), "ERR_UV_FORMAT"},
      {static_cast<ResultCode>(0xEFFFCFFAu), "ERR_UV_READ"},
      {static_cast<ResultCode>(0xEFFFCFF9u), "ERR_UV_MEMORY"},
  };
  ASSERT_EQ(std::size(rows), kFileErrorCodes.size());
  for (std::size_t i = 0; i < kFileErrorCodes.size(); ++i) {
    EXPECT_EQ(kFileErrorCodes[i].code, rows[i].first) << rows[i].second;
    EXPECT_EQ(FileErrorCodeName(rows[i].first), rows[i].second);
    EXPECT_TRUE(IsMonitorError(rows[i].first));
  }
  EXPECT_EQ(ERR_LUT_OPEN, -0x10003000);
  // A value built by MonitorError that is not in the table has no name.
  EXPECT_TRUE(FileErrorCodeName(MonitorError(0x3008)).empty());
}

// Until the four-byte type word is in, the first byte decides: no bytes give no answer, 0x01
// passes for now and any other byte fails; from four bytes on the whole word must be 0x01, so 01
// 00 00 01, the word 0x01000001, fails.
TEST(FirstRecordRule, DecidesOnTheTypeWordOrTheFirstByte) {
  struct Case {
    Bytes first;
    std::optional<bool> accepted;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{0x01}, true},
      {{0x01, 0x00, 0x00}, true},
      {{0x02}, false},
      {{0x01, 0x00, 0x00, 0x00}, true},
      {{0x01, 0x00, 0x00, 0x01, 0x14}, false},  // type 0x01000001
      {{0xF5, 0x00, 0x00, 0x00}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWithJobHeader(c.first), c.accepted) << c.first.size();
  }
}

}  // namespace
}  // namespace zk::spool
