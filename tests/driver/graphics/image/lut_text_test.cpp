/*
 * Tests the text LUT form: ParseTextLut turns decimal values into four 256-entry curves, and
 * ApplyLut applies them through a MemorySource. A value ends at a comma or line feed and counts
 * into the next of 1024 entries, filled in yellow, magenta, cyan, black order; other non-digit
 * characters are skipped. ApplyText runs single-dot planes through the whole reader to check curve
 * order. The file cases check that only sizes from 768 to 16384 bytes with a suitable first byte
 * are read as text.
 */
#include "driver/graphics/image/lut_file_text.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/graphics/image/lut_apply.h"
#include "spoolstream/spool_record.h"
#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::Bytes;

// A view over the characters without a terminator; the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// 1024 values, 0 to 255 four times, each followed by the separator, the last one included.
std::string IdentityText(std::string_view separator = ",") {
  std::string text;
  for (int curve = 0; curve < 4; ++curve) {
    for (int i = 0; i < 256; ++i) text += std::to_string(i) + std::string(separator);
  }
  return text;
}

TEST(TextLut, ValuesInOrderFourTimesOverAreTheIdentity) {
  // ", " and "\r\n" still give the identity, so the space and carriage return do not start an
  // extra field; only the comma or line feed ends one.
  for (const auto* separator : {",", "\n", "\r\n", ", "}) {
    const TextLut lut = ParseTextLut(AsBytes(IdentityText(separator)));
    for (const auto& curve : lut.curves) EXPECT_EQ(curve, IdentityTable()) << "separator " << separator;
  }
}

struct ParseCase {
  const char* name;
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::size_t curve;
  std::size_t entry;
  int expected;
};

class TextLutValues : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextLutValues, ParseAsDocumented) {
  const TextLut lut = ParseTextLut(AsBytes(GetParam().text));
  EXPECT_EQ(lut.curves[GetParam().curve][GetParam().entry], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TextLutValues,
    ::testing::Values(ParseCase{"value_modulo_256", "300,", 0, 0, 44},
                      ParseCase{"last_value_without_separator_not_stored", "5,6,7", 0, 2, 0},
                      ParseCase{"value_before_it_stored", "5,6,7", 0, 1, 6},
                      ParseCase{"signs_points_letters_ignored", "-1.5x,", 0, 0, 15},
                      ParseCase{"empty_field_stores_zero", "9,,8,", 0, 1, 0},
                      ParseCase{"entry_256_starts_curve_1", IdentityText().substr(0, 914) + "77,", 1, 0, 77},
                      ParseCase{"values_past_1024_ignored", std::string(1024, ',') + "99,", 3, 255, 0},
                      ParseCase{"value_1024_lands_in_black", std::string(1023, ',') + "99,", 3, 255, 99}),
    test::ByName());

// Applies text through the whole reader to single-dot planes.
struct Dot {
  std::uint8_t c, m, y, k;
  friend bool operator==(const Dot&, const Dot&) = default;
};

// Each colour is a one-byte plane; the results are copied back into `dot`.
ResultCode ApplyText(std::string_view text, Dot& dot) {
  Bytes c{dot.c}, m{dot.m}, y{dot.y}, k{dot.k};
  MemorySource source(AsBytes(text));
  const ResultCode code = ApplyLut(source, {c, m, y, k});
  dot = {c[0], m[0], y[0], k[0]};
  return code;
}

TEST(TextLut, CurvesAreYellowMagentaCyanBlack) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += std::to_string(255 - i) + ",";  // yellow
  for (int i = 0; i < 256; ++i) text += std::to_string(i / 2) + ",";    // magenta
  for (int i = 0; i < 256; ++i) text += std::to_string(i) + ",";        // cyan
  for (int i = 0; i < 256; ++i) text += "9\n";                          // black
  // The curves map yellow 30 to 255 - 30 = 225, magenta 100 to 50, cyan 10 to itself and black to
  // 9.
  Dot dot{.c = 10, .m = 100, .y = 30, .k = 200};
  ASSERT_EQ(ApplyText(text, dot), kResultSuccess);
  EXPECT_EQ(dot, (Dot{.c = 10, .m = 50, .y = 225, .k = 9}));
}

struct SizeCase {
  const char* name;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  ResultCode expected;
};

class TextLutFiles : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextLutFiles, SizeAndFirstByteDecide) {
  Dot dot{1, 2, 3, 4};
  EXPECT_EQ(ApplyText(GetParam().text, dot), GetParam().expected);
  // On success the values are not checked: "1," then spaces sets almost every entry to zero.
  if (GetParam().expected != kResultSuccess) {
    EXPECT_EQ(dot, (Dot{1, 2, 3, 4}));
  }
}

// Pads with spaces up to `size`; the starts_with_space case shows spaces are accepted in text.
std::string Padded(std::string start, std::size_t size) {
  start.resize(size, ' ');
  return start;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextLutFiles,
    ::testing::Values(SizeCase{"bytes767", Padded("1,", 767), spool::ERR_LUT_FORMAT},
                      SizeCase{"bytes768", Padded("1,", 768), kResultSuccess},
                      SizeCase{"bytes16384", Padded("1,", 16384), kResultSuccess},
                      SizeCase{"bytes16385", Padded("1,", 16385), spool::ERR_LUT_FORMAT},
                      SizeCase{"starts_with_space", Padded(" 1,", 800), kResultSuccess},
                      SizeCase{"starts_with_comma", Padded(",1,", 800), kResultSuccess},
                      SizeCase{"starts_with_line_feed", Padded("\n1,", 800), kResultSuccess},
                      SizeCase{"starts_with_letter_is_binary", Padded("x1,", 800), spool::ERR_LUT_FORMAT},
                      SizeCase{"starts_with_minus_is_binary", Padded("-1,", 800), spool::ERR_LUT_FORMAT},
                      SizeCase{"starts_with_bom_is_binary", Padded("\xEF\xBB\xBF" "1,", 800), spool::ERR_LUT_FORMAT},
                      SizeCase{"fewer_than_16_bytes", "1,2,3,", spool::ERR_LUT_FORMAT},
                      SizeCase{"empty", "", spool::ERR_LUT_FORMAT}),
    test::ByName());

}  // namespace
}  // namespace zk::image
