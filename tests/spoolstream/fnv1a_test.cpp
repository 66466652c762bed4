/*
 * Checks Fnv1a64 on three inputs against fixed 64-bit digests, and that passing a digest as the
 * second argument continues the hash, so "foo" then "bar" equals "foobar".
 */
#include "platform/digest/fnv1a.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zk::digest {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Fnv1a64, PublishedValuesAndChaining) {
  EXPECT_EQ(Fnv1a64(AsBytes("")), 0xCBF29CE484222325ull);
  EXPECT_EQ(Fnv1a64(AsBytes("a")), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(Fnv1a64(AsBytes("foobar")), 0x85944171F73967E8ull);
  EXPECT_EQ(Fnv1a64(AsBytes("bar"), Fnv1a64(AsBytes("foo"))), Fnv1a64(AsBytes("foobar")));
}

}  // namespace
}  // namespace zk::digest
