// JobInfoBuffer (buffer 0x60): the user's and the document's name of the job
// being printed, as UTF-16 little-endian units, zero-padded; a name that
// fills its field has no terminator.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/codec/little_endian.h"

namespace zk::printer {

inline constexpr std::size_t kJobInfoSize = 96;
inline constexpr std::size_t kJobInfoUserUnits = 16;
inline constexpr std::size_t kJobInfoDocumentOffset = 32;
inline constexpr std::size_t kJobInfoDocumentUnits = 32;
static_assert(kJobInfoDocumentOffset + 2 * kJobInfoDocumentUnits == kJobInfoSize);

struct JobInfo {
  std::u16string userName;
  std::u16string documentName;
  friend bool operator==(const JobInfo&, const JobInfo&) = default;
};

using JobInfoBytes = std::array<std::uint8_t, kJobInfoSize>;

namespace detail {
inline void PutUnits(JobInfoBytes& bytes, std::size_t offset, std::size_t units, std::u16string_view text) {
  const std::size_t n = std::min(units, text.size());
  for (std::size_t i = 0; i < n; ++i) {
    le::Store<std::uint16_t>(bytes, offset + 2 * i, text[i]);
  }
}
inline std::u16string GetUnits(std::span<const std::uint8_t, kJobInfoSize> bytes, std::size_t offset,
                               std::size_t units) {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    const auto unit = static_cast<char16_t>(le::Load<std::uint16_t>(bytes, offset + 2 * i));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}
}  // namespace detail

// Longer names are cut to their field.
inline JobInfoBytes EncodeJobInfo(const JobInfo& info) {
  JobInfoBytes bytes{};
  detail::PutUnits(bytes, 0, kJobInfoUserUnits, info.userName);
  detail::PutUnits(bytes, kJobInfoDocumentOffset, kJobInfoDocumentUnits, info.documentName);
  return bytes;
}

inline JobInfo DecodeJobInfo(std::span<const std::uint8_t, kJobInfoSize> bytes) {
  return {detail::GetUnits(bytes, 0, kJobInfoUserUnits),
          detail::GetUnits(bytes, kJobInfoDocumentOffset, kJobInfoDocumentUnits)};
}

}  // namespace zk::printer
