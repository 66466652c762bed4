// The in-place table look-up in each way this processor runs, against the
// plain loop, over lengths and starts that leave every kind of tail.
#include "driver/graphics/image/table_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zk::image {
namespace {

std::vector<LookupSet> SetsHere() {
  std::vector<LookupSet> sets{LookupSet::kPortable};
  if (BestLookupSet() == LookupSet::kAvx512Vbmi) sets.push_back(LookupSet::kAvx512Vbmi);
  return sets;
}

TEST(TableLookup, EverySetMatchesThePlainLoop) {
  ToneTable table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>((i * 151 + 7) ^ (i >> 3));
  std::vector<std::uint8_t> source(kPlaneBytes + 80);
  std::uint32_t seed = 99;
  for (std::uint8_t& b : source) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  lengths.push_back(kPlaneBytes);
  for (const LookupSet set : SetsHere()) {
    for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{63}}) {
      for (const std::size_t length : lengths) {
        std::vector<std::uint8_t> bytes = source;
        LookUpInPlace(table, PlaneSpan(bytes).subspan(start, length), set);
        std::vector<std::uint8_t> expected = source;
        for (std::size_t i = start; i < start + length; ++i) expected[i] = table[expected[i]];
        ASSERT_EQ(bytes, expected) << "set " << int(set) << " start " << start << " length " << length;
      }
    }
  }
}

}  // namespace
}  // namespace zk::image
