// SHA-256 against the published test vectors, fed whole and in pieces that
// cross the 64-byte blocks.
#include "platform/digest/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zk::digest {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256Test, PublishedVectors) {
  const std::string million(1000000, 'a');
  const struct {
    std::string_view input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexOf(Sha256Of(Bytes(c.input))), c.hex);
    Sha256 pieces;
    for (std::size_t at = 0; at < c.input.size(); at += 37) pieces.Update(Bytes(c.input.substr(at, 37)));
    EXPECT_EQ(HexOf(pieces.Finish()), c.hex);
  }
}

}  // namespace
}  // namespace zk::digest
