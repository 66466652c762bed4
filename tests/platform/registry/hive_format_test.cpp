/*
 * Checks that EncodeHive and DecodeHive carry a key tree through bytes unchanged, and that
 * DecodeHive refuses damaged or inconsistent input instead of returning part of a hive. SampleHive
 * builds the one small tree that every test uses. ExpectSameKey compares two trees field by field
 * and recurses into subkeys.
 */
#include "platform/registry/hive_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zk::registry::detail;

// Three keys take their ids from nextKeyId in turn; the data covers a non-ASCII key name and a
// value with an empty name and no bytes.
Hive SampleHive() {
  Hive hive;
  Key& software = hive.root.AddSubkey(u"Software", hive.nextKeyId++);
  Key& printer = software.AddSubkey(u"Printer \u00c9", hive.nextKeyId++);
  printer.values.push_back(Value{u"Port", 1, {'a', 0, 0, 0}});
  printer.values.push_back(Value{u"", 3, {}});
  software.AddSubkey(u"Another", hive.nextKeyId++);  // moves the printer's key
  hive.root.values.push_back(Value{u"Top", 4, {1, 2, 3, 4}});
  return hive;
}

void ExpectSameKey(const Key& a, const Key& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.id, b.id);
  ASSERT_EQ(a.values.size(), b.values.size());
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    EXPECT_EQ(a.values[i].name, b.values[i].name);
    EXPECT_EQ(a.values[i].type, b.values[i].type);
    EXPECT_EQ(a.values[i].data, b.values[i].data);
  }
  ASSERT_EQ(a.subkeys.size(), b.subkeys.size());
  for (std::size_t i = 0; i < a.subkeys.size(); ++i) {
    ExpectSameKey(a.subkeys[i], b.subkeys[i]);
  }
}

TEST(HiveFormatTest, RoundTripsEveryKeyAndValue) {
  const Hive hive = SampleHive();
  const auto decoded = DecodeHive(EncodeHive(hive));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->nextKeyId, hive.nextKeyId);
  ExpectSameKey(decoded->root, hive.root);
}

TEST(HiveFormatTest, RefusesDamagedFiles) {
  const std::vector<BYTE> good = EncodeHive(SampleHive());
  // Every proper prefix must be refused, the empty one included.
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(DecodeHive(std::span(good).first(size))) << "truncated to " << size;
  }
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(DecodeHive(longer));
  std::vector<BYTE> newer = good;
  // This test expects the format version at byte offset 4.
  newer[4] = kHiveVersion + 1;
  EXPECT_FALSE(DecodeHive(newer));

  Hive unordered = SampleHive();
  std::swap(unordered.root.subkeys[0].subkeys[0], unordered.root.subkeys[0].subkeys[1]);
  EXPECT_FALSE(DecodeHive(EncodeHive(unordered)));
  Hive staleId = SampleHive();
  // Three ids were handed out from nextKeyId, so the largest is at least 2; a nextKeyId of 2 no
  // longer lies above every id in use.
  staleId.nextKeyId = 2;
  EXPECT_FALSE(DecodeHive(EncodeHive(staleId)));
}

TEST(HiveFormatTest, DepthIsBounded) {
  Hive hive;
  Key* key = &hive.root;
  for (std::size_t depth = 0; depth < kMaxKeyDepth; ++depth) {
    key = &key->AddSubkey(u"k", hive.nextKeyId++);
  }
  EXPECT_TRUE(DecodeHive(EncodeHive(hive)));
  key->AddSubkey(u"k", hive.nextKeyId++);
  EXPECT_FALSE(DecodeHive(EncodeHive(hive)));
}

}  // namespace
