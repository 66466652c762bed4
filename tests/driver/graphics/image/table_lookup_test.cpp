// The in-place table look-up in each way this processor runs, against the
// plain loop, over lengths and starts that leave every kind of tail.
#include "driver/graphics/image/table_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zk::image {
namespace {

// This always includes the portable loop. It adds the AVX-512 VBMI path only where this processor
// reports it, so the test runs anywhere and covers the vector path where it can.
std::vector<LookupSet> SetsHere() {
  std::vector<LookupSet> sets{LookupSet::kPortable};
  if (BestLookupSet() == LookupSet::kAvx512Vbmi) sets.push_back(LookupSet::kAvx512Vbmi);
  return sets;
}

// A fixed seed makes every run see the same bytes; only the top eight bits of each step are kept.
std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t seed = 99;
  for (std::uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

TEST(TableLookup, EverySetMatchesThePlainLoop) {
  ToneTable table;
  // The table is scrambled and not the identity, so a byte left unchanged or looked up twice
  // shows.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>((i * 151 + 7) ^ (i >> 3));
  const auto check = [&](LookupSet set, const std::vector<std::uint8_t>& source, std::size_t start,
                         std::size_t length) {
    std::vector<std::uint8_t> bytes = source;
    // Only the sub-span is looked up; bytes before start and from start + length on must stay as
    // in the source.
    LookUpInPlace(table, PlaneSpan(bytes).subspan(start, length), set);
    std::vector<std::uint8_t> expected = source;
    for (std::size_t i = start; i < start + length; ++i) expected[i] = table[expected[i]];
    return bytes == expected;
  };
  const std::vector<std::uint8_t> small = RandomBytes(300);
  const std::vector<std::uint8_t> plane = RandomBytes(kPlaneBytes + 1);
  for (const LookupSet set : SetsHere()) {
    for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{63}}) {
      for (std::size_t length = 0; length <= 200; ++length) {
        ASSERT_TRUE(check(set, small, start, length))
            << "set " << int(set) << " start " << start << " length " << length;
      }
    }
    // A whole plane from offset 1 gives an unaligned start at full length; the source is one byte
    // longer so the sub-span fits.
    EXPECT_TRUE(check(set, plane, 1, kPlaneBytes)) << "set " << int(set);
  }
}

}  // namespace
}  // namespace zk::image
