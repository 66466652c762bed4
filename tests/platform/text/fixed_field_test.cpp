/*
 * Tests helpers for fixed-size UTF-16 fields such as array members of records. BoundedLength and
 * FieldText read up to the first NUL or the end of the field, whichever comes first. CopyToField
 * writes text followed by a terminator, zeroes the unused units, and returns false when it had to
 * truncate.
 */
#include "platform/text/fixed_field.h"

#include <gtest/gtest.h>

#include <array>

namespace zk::text {
namespace {

TEST(FixedFieldTest, BoundedLengthStopsAtNulOrBound) {
  const char16_t text[] = u"abc";
  EXPECT_EQ(BoundedLength(text, 10), 3u);
  EXPECT_EQ(BoundedLength(text, 2), 2u);
  EXPECT_EQ(BoundedLength(text, 0), 0u);
  EXPECT_EQ(BoundedLength(nullptr, 10), 0u);
}

TEST(FixedFieldTest, UnterminatedFieldIsReadWithinItsBounds) {
  struct Record {
    char16_t name[4];
    char16_t next[2];
  } record = {{u'A', u'B', u'C', u'D'}, {u'X', u'Y'}};
  EXPECT_EQ(FieldText(record.name), u"ABCD");

  const char16_t shorter[4] = {u'A', u'\0', u'C', u'D'};
  EXPECT_EQ(FieldText(shorter), u"A");
}

TEST(FixedFieldTest, CopyTerminatesAndZeroesTheRest) {
  std::array<char16_t, 6> field;
  // Filling with 0xFFFF first shows that every unit after the text was written by the copy.
  field.fill(0xFFFF);
  EXPECT_TRUE(CopyToField(field, u"abc"));
  EXPECT_EQ(field, (std::array<char16_t, 6>{u'a', u'b', u'c', 0, 0, 0}));

  field.fill(0xFFFF);
  EXPECT_TRUE(CopyToField(field, u"abcde"));  // exactly fits with its NUL
  EXPECT_EQ(FieldText(field), u"abcde");
  EXPECT_EQ(field[5], u'\0');
}

TEST(FixedFieldTest, CopyTruncatesWithoutSplittingASurrogatePair) {
  std::array<char16_t, 4> field;
  field.fill(0xFFFF);
  // Six units into four: three fit with the NUL, and the false result reports the loss.
  EXPECT_FALSE(CopyToField(field, u"abcdef"));
  EXPECT_EQ(field, (std::array<char16_t, 4>{u'a', u'b', u'c', 0}));

  field.fill(0xFFFF);
  EXPECT_FALSE(CopyToField(field, u"ab😀"));  // the pair would take units 2 and 3
  EXPECT_EQ(field, (std::array<char16_t, 4>{u'a', u'b', 0, 0}));

  // An empty field has no room even for the terminator, so the copy fails.
  EXPECT_FALSE(CopyToField(std::span<char16_t>(), u""));
}

}  // namespace
}  // namespace zk::text
