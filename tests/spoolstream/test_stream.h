// Raw spool records for tests: built straight from the header codec, without
// the writer's checks, so that tests can also build broken streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "spoolstream/spool_record.h"

namespace zk::spool::test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& stream, std::span<const std::uint8_t> bytes) {
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

// A header claiming payloadLength bytes, without any payload.
inline Bytes RawHeader(std::uint32_t type, std::uint32_t payloadLength, std::uint32_t parameter = 0) {
  const auto header = EncodeSpoolRecordHeader({.type = static_cast<SpoolRecordType>(type),
                                               .payloadLength = payloadLength,
                                               .parameter = parameter});
  return Bytes(header.begin(), header.end());
}

// A whole record: header and payloadLength bytes of a pattern.
inline Bytes RawRecord(std::uint32_t type, std::uint32_t payloadLength, std::uint32_t parameter = 0) {
  Bytes record = RawHeader(type, payloadLength, parameter);
  for (std::uint32_t i = 0; i < payloadLength; ++i) record.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  return record;
}

inline constexpr auto Raw(SpoolRecordType type) { return static_cast<std::uint32_t>(type); }

inline Bytes JobHeaderRecord() {
  Bytes record = RawHeader(Raw(SpoolRecordType::REC_JOB_HEADER), kJobParametersSize);
  Append(record, EncodeJobParameters({.copies = 1, .sideMode = kSideModeOneSide, .jobHeaderByte = 240}));
  return record;
}

// A plane whose bytes depend on seed, with a share of blank dots.
inline Bytes PatternPlane(std::uint32_t seed) {
  Bytes plane(kPlaneBytes);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : plane) {
    x = x * 1103515245u + 12345u;
    const auto v = static_cast<std::uint8_t>(x >> 24);
    b = v < 96 ? 0 : v;
  }
  return plane;
}

}  // namespace zk::spool::test
