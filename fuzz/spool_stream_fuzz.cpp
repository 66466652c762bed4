// Arbitrary bytes through the spool stream reader: in one go, and again in
// chunks of sizes drawn from the input, each chunk its own exact-size heap
// buffer. Both readings must yield the same records and the same end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "spoolstream/spool_reader.h"
#include "platform/digest/fnv1a.h"

namespace {

using namespace zk::spool;

struct Seen {
  std::uint32_t type;
  std::uint32_t length;
  std::uint64_t offset;
  std::uint64_t digest;
  bool operator==(const Seen&) const = default;
};

Seen Describe(const SpoolRecordView& r) {
  return {static_cast<std::uint32_t>(r.header.type), r.header.payloadLength, r.offset,
          zk::digest::Fnv1a64(r.payload)};
}

// Chunk sizes from a small generator seeded by the input's digest.
class ChunkSizes {
 public:
  explicit ChunkSizes(std::uint64_t seed) : state_(seed | 1) {}
  std::size_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // Mostly small chunks, now and then a large one.
    return (state_ & 7) == 0 ? 1 + (state_ >> 8) % 70000 : 1 + (state_ >> 8) % 40;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  for (const FirstRecordRule rule : {FirstRecordRule::kRequireJobHeader, FirstRecordRule::kAny}) {
    std::vector<Seen> whole;
    const auto wholeError = ReadSpoolStream(input, [&](const SpoolRecordView& r) { whole.push_back(Describe(r)); }, rule);

    std::vector<Seen> chunked;
    SpoolReader reader(rule);
    ChunkSizes sizes(zk::digest::Fnv1a64(input));
    std::size_t at = 0;
    while (at < size) {
      const std::size_t n = std::min(sizes.Next(), size - at);
      std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[n]);
      std::memcpy(chunk.get(), data + at, n);
      std::span<const std::uint8_t> rest(chunk.get(), n);
      while (auto record = reader.Next(rest)) chunked.push_back(Describe(*record));
      at += n;
      if (reader.error()) break;
    }
    const auto chunkedError = reader.Finish();
    if (whole != chunked || wholeError != chunkedError) __builtin_trap();
  }
  return 0;
}
