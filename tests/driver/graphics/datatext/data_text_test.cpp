/*
 * Checks ClassifyDataText, which reads a UTF-16 text with DataTextOptions and either returns a
 * spool record type with payload bytes or nothing, in which case the text is drawn. The Rows table
 * pairs each text and option set with the expected record, and DataTextTable runs every row
 * through the classifier, comparing type, dropped flag and payload. The single tests below check
 * that only the passed view is read, that JIS katakana bytes agree with code page 932, where
 * DataTextOptions::From takes its three values, and which option values DataRecordAllowed accepts
 * for each record type.
 */
#include "driver/graphics/datatext/data_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/settings/defaults.h"
#include "platform/text/ansi.h"

namespace zk::datatext {
namespace {

using spool::SpoolRecordType;
using Bytes = std::vector<std::uint8_t>;

// Opens and closes the _7 track forms under inline type 2; a '?' in the closing place makes the
// text drawn instead.
constexpr char16_t kDel = u'\u007F';

// n letters A..Z repeated, so that a cut shows which end was kept.
std::u16string Letters(std::size_t n) {
  // Letters(28) gives A through Z followed by AB.
  std::u16string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'A' + i % 26);
  return s;
}

// Digits(12) gives 0123456789 followed by 01; used as track 2 data.
std::u16string Digits(std::size_t n) {
  std::u16string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'0' + i % 10);
  return s;
}

std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

// Keeps each unit's low byte, which for the letters and digits used equals the payload the
// classifier yields.
Bytes Low(std::u16string_view s) { return Bytes(s.begin(), s.end()); }  // ASCII test data only

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Arguments follow the field order, so Opt(16, 0, 1) means magneticOption 16, icOption 0,
// inlineType 1.
DataTextOptions Opt(std::uint8_t magnetic, std::uint8_t ic, std::uint8_t inlineType) {
  return {.magneticOption = magnetic, .icOption = ic, .inlineType = inlineType};
}

// A nullopt type means the text must not be classified; the payload is then left empty and never
// compared.
struct Row {
  const char* name;
  std::u16string text;
  DataTextOptions options;
  std::optional<SpoolRecordType> type;  // nullopt: drawn
  Bytes payload;
};

// Lets gtest show a failing row by its name instead of its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// As the rows show, a data form is '~?' and a code: 0 is JIS, 1 to 3 and 6 to 9 are tracks, 4 and
// 5 contact and contactless IC, '?' further magnetic data and '@' the user hook. Units are
// compared whole, so U+013F in place of '?' is no form. '~' and a digit depends on inlineType: 2
// wants start and end sentinels, 3 wants '=', and 1 or 4 draws the text. Under type 2, track 1
// with 76 letters is TRACK1, with 77 or 78 TRACK1_8.
const std::vector<Row>& Rows() {
  using T = SpoolRecordType;
  // Caps traced from the rows: track 1 keeps 76, track 2 keeps 37, track 3 keeps 104, the _7 forms
  // 69 and the _8 and _6 forms 79. JIS counts 69 output bytes including shift codes: 69 katakana
  // give SO and 68 bytes; 68 letters and a katakana give the letters and SO; 66 letters, a
  // katakana and B give 66 + SO, the byte and SI, and B is dropped. The IC, extra magnetic and
  // user hook rows keep 300, 200, 150 and 120 characters whole.
  static const std::vector<Row> rows = {
      // "~?" and a digit: track forms need inline type 1 and the magnetic option.
      {"Track1CutTo76", u"~?1" + Letters(80), Opt(16, 0, 1), T::REC_MAG_TRACK1, Low(Letters(76))},
      {"Track1MagneticOffDrawn", u"~?1" + Letters(80), Opt(0, 0, 1), {}, {}},
      {"Track1InlineBDrawn", u"~?1" + Letters(10), Opt(16, 0, 2), {}, {}},
      {"Track1InlineNoneDrawn", u"~?1" + Letters(10), Opt(16, 0, 0), {}, {}},
      {"Track2CutTo37", u"~?2" + Digits(40), Opt(17, 0, 1), T::REC_MAG_TRACK2, Low(Digits(37))},
      {"Track3CutTo104", u"~?3" + Letters(110), Opt(16, 0, 1), T::REC_MAG_TRACK3, Low(Letters(104))},
      {"Track3ShortKeptWhole", u"~?3" + Letters(5), Opt(16, 0, 1), T::REC_MAG_TRACK3, Low(Letters(5))},
      {"Track1_7CutTo69", u"~?6" + Letters(80), Opt(16, 0, 1), T::REC_MAG_TRACK1_7, Low(Letters(69))},
      {"Track3_7CutTo69", u"~?7" + Letters(80), Opt(16, 0, 1), T::REC_MAG_TRACK3_7, Low(Letters(69))},
      {"Track1_8CutTo79", u"~?8" + Letters(90), Opt(16, 0, 1), T::REC_MAG_TRACK1_8, Low(Letters(79))},
      {"Track3_6CutTo79", u"~?9" + Letters(90), Opt(16, 0, 1), T::REC_MAG_TRACK3_6, Low(Letters(79))},
      {"TrackMagneticOptionOtherDrawn", u"~?2" + Digits(5), Opt(18, 0, 1), {}, {}},
      // Each character reduced to its low byte.
      {"TrackLowBytes", u"~?2\u0141\u3042\uFF71", Opt(16, 0, 1), T::REC_MAG_TRACK2, {0x41, 0x42, 0x71}},

      // JIS form: magneticOption only, inline type not consulted.
      {"JisExample", u"~?0A\uFF71\uFF72B", Opt(16, 0, 2), T::REC_MAG_JIS, {0x41, 0x0E, 0xB1, 0xB2, 0x0F, 0x42}},
      {"JisMagneticOffDrawn", u"~?0AB", Opt(0, 48, 1), {}, {}},
      {"JisEndsShiftedWithoutSi", u"~?0A\uFF71", Opt(17, 0, 0), T::REC_MAG_JIS, {0x41, 0x0E, 0xB1}},
      {"JisRangeEdges", u"~?0\uFF61\uFF9F\uFF60\uFFA0", Opt(16, 0, 1), T::REC_MAG_JIS,
       {0x0E, 0xA1, 0xDF, 0x0F, 0x60, 0xA0}},
      {"JisOtherCharactersLowByte", u"~?0\u3042\u00E9", Opt(16, 0, 1), T::REC_MAG_JIS, {0x42, 0xE9}},
      {"JisShiftsEachRun", u"~?0\uFF76A\uFF77", Opt(16, 0, 1), T::REC_MAG_JIS, {0x0E, 0xB6, 0x0F, 0x41, 0x0E, 0xB7}},
      {"Jis69Katakana", u"~?0" + Repeat(u'\uFF71', 69), Opt(16, 0, 1), T::REC_MAG_JIS,
       Cat({{0x0E}, Bytes(68, 0xB1)})},
      {"JisCutTo69Characters", u"~?0" + Letters(100), Opt(16, 0, 1), T::REC_MAG_JIS, Low(Letters(69))},
      {"JisFullDirectlyAfterSo", u"~?0" + Letters(68) + u"\uFF71", Opt(16, 0, 1), T::REC_MAG_JIS,
       Cat({Low(Letters(68)), {0x0E}})},
      {"JisFullDirectlyAfterSi", u"~?0" + Letters(66) + u"\uFF71B", Opt(16, 0, 1), T::REC_MAG_JIS,
       Cat({Low(Letters(66)), {0x0E, 0xB1, 0x0F}})},

      // IC forms: any length, each by its own icOption values.
      {"ContactIc16", u"~?4" + Letters(300), Opt(0, 16, 0), T::REC_CONTACT_IC, Low(Letters(300))},
      {"ContactIc49", u"~?4xy", Opt(0, 49, 0), T::REC_CONTACT_IC, Low(u"xy")},
      {"ContactIcWithContactlessOptionDrawn", u"~?4xy", Opt(16, 32, 1), {}, {}},
      {"ContactlessIc32", u"~?5" + Letters(200), Opt(0, 32, 0), T::REC_CONTACTLESS_IC, Low(Letters(200))},
      {"ContactlessIc48", u"~?5z", Opt(0, 48, 0), T::REC_CONTACTLESS_IC, Low(u"z")},
      {"ContactlessIcWithContactOptionDrawn", u"~?5z", Opt(16, 17, 1), {}, {}},

      // Further magnetic data and the user hook.
      {"MagExtraWhole", u"~??" + Letters(150), Opt(16, 0, 3), T::REC_MAG_EXTRA, Low(Letters(150))},
      {"MagExtraMagneticOffDrawn", u"~??abc", Opt(0, 49, 1), {}, {}},
      {"UserHookWithoutOptions", u"~?@" + Letters(120), Opt(0, 0, 0), T::REC_USER_HOOK, Low(Letters(120))},
      {"UserHookLowBytes", u"~?@\u3042\u00FF\u0100", Opt(0, 0, 9), T::REC_USER_HOOK, {0x42, 0xFF, 0x00}},

      // "~" text that is no data form.
      {"OtherCodeLetterDrawn", u"~?A123", Opt(16, 49, 1), {}, {}},
      {"CodeAfterNineDrawn", u"~?:123", Opt(16, 49, 1), {}, {}},
      {"CodeBeforeZeroDrawn", u"~?/123", Opt(16, 49, 1), {}, {}},
      {"WholeUnitsCompared2nd", u"~\u013F@abc", Opt(16, 49, 1), {}, {}},
      {"WholeUnitsCompared3rd", u"~?\u0140abc", Opt(16, 49, 1), {}, {}},
      {"WholeUnitsComparedTilde", u"\u017E?@abc", Opt(16, 49, 1), {}, {}},
      {"NoTildeDrawn", u"A?@abc", Opt(16, 49, 1), {}, {}},
      {"EmptyDrawn", u"", Opt(16, 49, 1), {}, {}},
      {"TildeAloneDrawn", u"~", Opt(16, 49, 1), {}, {}},
      {"TildeAndTwoDrawn", u"~?@", Opt(16, 49, 1), {}, {}},
      {"ShortestForm", u"~?@x", Opt(0, 0, 0), T::REC_USER_HOOK, Low(u"x")},
      {"OtherSecondCharacterDrawn", u"~A1abc?", Opt(16, 49, 2), {}, {}},

      // Inline type 2: start and end sentinels around the data.
      {"InlineBTrack1Of78IsTrack1_8", u"~1%" + Letters(78) + u"?", Opt(0, 0, 2), T::REC_MAG_TRACK1_8,
       Low(Letters(78))},
      {"InlineBTrack1Of76IsTrack1", u"~1%" + Letters(76) + u"?", Opt(0, 0, 2), T::REC_MAG_TRACK1, Low(Letters(76))},
      {"InlineBTrack1Of77IsTrack1_8", u"~1%" + Letters(77) + u"?", Opt(16, 0, 2), T::REC_MAG_TRACK1_8,
       Low(Letters(77))},
      {"InlineBTrack1Of90CutTo79", u"~1%" + Letters(90) + u"?", Opt(16, 0, 2), T::REC_MAG_TRACK1_8,
       Low(Letters(79))},
      {"InlineBTrack1NoEndSentinelDrawn", u"~1%" + Letters(78), Opt(16, 0, 2), {}, {}},
      {"InlineBTrack1_7", u"~1" + std::u16string(1, kDel) + Letters(70) + std::u16string(1, kDel), Opt(0, 0, 2),
       T::REC_MAG_TRACK1_7, Low(Letters(69))},
      {"InlineBTrack1_7WrongEndDrawn", u"~1" + std::u16string(1, kDel) + Letters(5) + u"?", Opt(16, 0, 2), {}, {}},
      {"InlineBTrack2", u"~2;" + Digits(40) + u"?", Opt(0, 0, 2), T::REC_MAG_TRACK2, Low(Digits(37))},
      {"InlineBTrack2PercentDrawn", u"~2%" + Digits(5) + u"?", Opt(16, 0, 2), {}, {}},
      {"InlineBTrack3", u"~3;" + Digits(110) + u"?", Opt(0, 0, 2), T::REC_MAG_TRACK3, Low(Digits(104))},
      {"InlineBTrack3_6", u"~3%" + Letters(85) + u"?", Opt(0, 0, 2), T::REC_MAG_TRACK3_6, Low(Letters(79))},
      {"InlineBTrack3_7", u"~3" + std::u16string(1, kDel) + Letters(75) + std::u16string(1, kDel), Opt(0, 0, 2),
       T::REC_MAG_TRACK3_7, Low(Letters(69))},
      {"InlineBFiveCharacters", u"~2;5?", Opt(0, 0, 2), T::REC_MAG_TRACK2, Low(u"5")},
      {"InlineBFourCharactersDrawn", u"~2;?", Opt(16, 0, 2), {}, {}},
      {"InlineBTrack4Drawn", u"~4;123?", Opt(16, 0, 2), {}, {}},
      {"InlineBEqualsFormDrawn", u"~2=123", Opt(16, 0, 2), {}, {}},

      // Inline type 3: "=" and the data, no sentinels.
      {"InlineCTrack2CutTo37", u"~2=" + Digits(40), Opt(0, 0, 3), T::REC_MAG_TRACK2, Low(Digits(37))},
      {"InlineCTrack1CutTo76", u"~1=" + Letters(80), Opt(0, 0, 3), T::REC_MAG_TRACK1, Low(Letters(76))},
      {"InlineCTrack3CutTo104", u"~3=" + Letters(110), Opt(0, 0, 3), T::REC_MAG_TRACK3, Low(Letters(104))},
      {"InlineCKeepsQuestionMark", u"~2=12?", Opt(0, 0, 3), T::REC_MAG_TRACK2, Low(u"12?")},
      {"InlineCFourCharacters", u"~1=x", Opt(0, 0, 3), T::REC_MAG_TRACK1, Low(u"x")},
      {"InlineCSentinelFormDrawn", u"~1%abc?", Opt(16, 0, 3), {}, {}},
      {"InlineCTrack4Drawn", u"~4=123", Opt(16, 0, 3), {}, {}},
      {"DigitFormInlineDefaultDrawn", u"~2=123", Opt(16, 0, 1), {}, {}},
      {"DigitFormInlineOtherDrawn", u"~2=123", Opt(16, 0, 4), {}, {}},
  };
  return rows;
}

class DataTextTable : public testing::TestWithParam<Row> {};

TEST_P(DataTextTable, RecordTypeAndPayload) {
  const Row& row = GetParam();
  const auto result = ClassifyDataText(row.text, row.options);
  if (!row.type) {
    // The streamed message is built only when the expectation fails, that is when result holds a
    // value, so result is dereferenced only then.
    EXPECT_FALSE(result.has_value()) << "taken as record type 0x" << std::hex
                                     << static_cast<std::uint32_t>(result->type);
    return;
  }
  // ASSERT ends the test when nothing came back, so the dereferences below never touch an empty
  // result.
  ASSERT_TRUE(result.has_value()) << "drawn";
  EXPECT_EQ(result->type, *row.type) << spool::SpoolRecordTypeName(result->type);
  EXPECT_FALSE(result->dropped);
  EXPECT_EQ(result->payload, row.payload);
}

// Each row's name becomes its test name, so names must stay unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Forms, DataTextTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// The caller hands over as many units as the string object counts glyphs;
// nothing after them is read.
TEST(DataText, ReadsOnlyTheCountedUnits) {
  // Only the first five units, '~?@ab', are passed; 'cdef' lies in the same buffer but must not
  // reach the payload.
  const std::u16string buffer = u"~?@abcdef";
  const auto result = ClassifyDataText(std::u16string_view(buffer).substr(0, 5), Opt(0, 0, 0));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->payload, Low(u"ab"));

  // Whole, this text ends in '6' rather than the end sentinel and is drawn; cut to seven units it
  // ends in '?' and yields 123.
  const std::u16string sentinel = u"~2;123?456";
  EXPECT_FALSE(ClassifyDataText(sentinel, Opt(0, 0, 2)).has_value());
  const auto cut = ClassifyDataText(std::u16string_view(sentinel).substr(0, 7), Opt(0, 0, 2));
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->payload, Low(u"123"));
}

// Half-width katakana go out as the JIS X 0201 bytes that code page 932 uses
// for them.
TEST(DataText, JisKatakanaBytesAreThoseOfCodePage932) {
  // Every half-width katakana from U+FF61 to U+FF9F; the loop stops before char16_t could wrap.
  for (char16_t c = u'\uFF61'; c <= u'\uFF9F'; ++c) {
    const auto ansi = text::Utf16ToAnsi(std::u16string(1, c), 932);
    ASSERT_TRUE(ansi.has_value());
    // Each must convert to one byte in code page 932 for the comparison to mean anything.
    ASSERT_EQ(ansi->size(), 1u);
    // A single katakana gives SO and its byte with no closing SI, as JisEndsShiftedWithoutSi also
    // shows.
    const auto result = ClassifyDataText(u"~?0" + std::u16string(1, c), Opt(16, 0, 1));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->payload, (Bytes{0x0E, static_cast<std::uint8_t>((*ansi)[0])})) << std::hex << int{c};
  }
}

TEST(DataText, OptionsComeFromTheJobAndPrinterSettings) {
  settings::DriverSettingsRecord record;
  settings::BuildDefaultSettings(record, settings::PrinterName{});
  // Defaults give both options 0 and inline type 1, so the '~?' magnetic and IC forms stay drawn
  // until the job enables them.
  EXPECT_EQ(DataTextOptions::From(record.devmode), Opt(0, 0, 1));

  // magneticOption and icOption are read from the job part of the devmode, inlineType from
  // printerSettings.
  record.devmode.job.magneticOption = 17;
  record.devmode.job.icOption = 48;
  record.devmode.printerSettings.inlineType = 3;
  EXPECT_EQ(DataTextOptions::From(record.devmode), Opt(17, 48, 3));
}

// The condition the data escapes share: every option value, every type.
TEST(DataText, RecordConditions) {
  using T = SpoolRecordType;
  const T magnetic[] = {T::REC_MAG_JIS,     T::REC_MAG_TRACK1,   T::REC_MAG_TRACK2,
                        T::REC_MAG_TRACK3,  T::REC_MAG_TRACK1_7, T::REC_MAG_TRACK3_7,
                        T::REC_MAG_TRACK1_8, T::REC_MAG_TRACK3_6, T::REC_MAG_EXTRA};
  // All 256 values of each option are tried, so only the values listed below are accepted.
  for (int v = 0; v < 256; ++v) {
    const auto value = static_cast<std::uint8_t>(v);
    for (const T type : magnetic) {
      // icOption is held at 49 and inlineType at 1, so only magneticOption 16 or 17 admits any of
      // the nine magnetic types.
      EXPECT_EQ(DataRecordAllowed(type, Opt(value, 49, 1)), v == 16 || v == 17) << v;
    }
    // Contact IC accepts icOption 16, 17, 48 or 49 and contactless 32, 33, 48 or 49; 48 and 49
    // admit both.
    EXPECT_EQ(DataRecordAllowed(T::REC_CONTACT_IC, Opt(17, value, 1)), v == 16 || v == 17 || v == 48 || v == 49)
        << v;
    EXPECT_EQ(DataRecordAllowed(T::REC_CONTACTLESS_IC, Opt(17, value, 1)),
              v == 32 || v == 33 || v == 48 || v == 49)
        << v;
  }
  // The user hook needs no option, while record types that carry no data are refused even with
  // every option on.
  EXPECT_TRUE(DataRecordAllowed(T::REC_USER_HOOK, Opt(0, 0, 0)));
  EXPECT_FALSE(DataRecordAllowed(T::REC_PLANE_K, Opt(16, 49, 1)));
  EXPECT_FALSE(DataRecordAllowed(T::REC_END_OF_JOB, Opt(16, 49, 1)));
}

}  // namespace
}  // namespace zk::datatext
