// Magnetic track codes as the network protocol carries them: which track
// each writes, how a character goes on the wire and back, and how many
// characters it holds. Used by the track messages, the reply decoding and the
// emulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zk::net {

inline constexpr std::uint8_t kTrackSingleRecord = 7;
inline constexpr std::uint8_t kTrack1SixBit = 22;
inline constexpr std::uint8_t kTrack1SevenBit = 23;
inline constexpr std::uint8_t kTrack1SixBitLong = 24;
inline constexpr std::uint8_t kTrack2Bcd = 36;
inline constexpr std::uint8_t kTrack3Bcd = 52;
inline constexpr std::uint8_t kTrack3SixBit = 54;
inline constexpr std::uint8_t kTrack3SevenBit = 55;
inline constexpr std::uint8_t kTrackNotWanted = 0;

enum class TrackEncoding { kSevenBit, kSixBit, kBcd };

struct TrackCode {
  std::uint8_t code = 0;
  int track = 0;  // 1, 2 or 3
  TrackEncoding encoding = TrackEncoding::kSevenBit;
  std::size_t maxCharacters = 0;
};

inline constexpr std::array<TrackCode, 8> kTrackCodes{{
    {kTrackSingleRecord, 1, TrackEncoding::kSevenBit, 69},
    {kTrack1SixBit, 1, TrackEncoding::kSixBit, 76},
    {kTrack1SevenBit, 1, TrackEncoding::kSevenBit, 69},
    {kTrack1SixBitLong, 1, TrackEncoding::kSixBit, 79},
    {kTrack2Bcd, 2, TrackEncoding::kBcd, 37},
    {kTrack3Bcd, 3, TrackEncoding::kBcd, 104},
    {kTrack3SixBit, 3, TrackEncoding::kSixBit, 79},
    {kTrack3SevenBit, 3, TrackEncoding::kSevenBit, 69},
}};

constexpr const TrackCode* FindTrackCode(std::uint8_t code) {
  for (const auto& t : kTrackCodes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// Whether `code` may be asked for on track `track` (1-3); 0 always may.
constexpr bool TrackCodeFits(int track, std::uint8_t code) {
  if (code == kTrackNotWanted) return true;
  const TrackCode* t = FindTrackCode(code);
  return t != nullptr && t->track == track;
}

// The encoding of a code (7-bit for a code outside the table).
constexpr TrackEncoding EncodingOf(std::uint8_t code) {
  const TrackCode* t = FindTrackCode(code);
  return t == nullptr ? TrackEncoding::kSevenBit : t->encoding;
}

constexpr std::uint8_t EncodeTrackCharacter(TrackEncoding encoding, std::uint8_t character) {
  switch (encoding) {
    case TrackEncoding::kSixBit: return static_cast<std::uint8_t>((character - 0x20) & 0x3F);
    case TrackEncoding::kBcd: return static_cast<std::uint8_t>(character & 0x0F);
    case TrackEncoding::kSevenBit: break;
  }
  return static_cast<std::uint8_t>(character & 0x7F);
}

constexpr std::uint8_t DecodeTrackCharacter(TrackEncoding encoding, std::uint8_t byte) {
  switch (encoding) {
    case TrackEncoding::kSixBit: return static_cast<std::uint8_t>((byte & 0x3F) + 0x20);
    case TrackEncoding::kBcd: return static_cast<std::uint8_t>((byte & 0x0F) | 0x30);
    case TrackEncoding::kSevenBit: break;
  }
  return static_cast<std::uint8_t>(byte & 0x7F);
}

}  // namespace zk::net
