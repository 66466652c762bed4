// The version record of a library or program of the suite: what a Windows
// file's version resource holds, built into the binary's ".zkversion"
// section so that GetFileVersionInfoW (platform/version/version_info.h)
// reads it from the file without loading it. cmake/ZkVersionRecord.cmake
// generates the one definition per binary:
//
//   ZK_VERSION_RECORD("1.23.81.0", "1.23.81.0", zk::version::kProgram,
//                     "FileDescription\0" "The installer" "\0" ...);
//
// Layout in the section: RecordHeader, then `textBytes` bytes of UTF-8
// names and values, each NUL-ended, in pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zk::version {

inline constexpr std::string_view kSectionName = ".zkversion";
inline constexpr std::array<char, 8> kRecordMagic = {'Z', 'K', 'V', 'E', 'R', 'S', '1', '\0'};

// The file's kind, as the fixed record's file type tells it.
inline constexpr std::uint32_t kProgram = 1;  // VFT_APP
inline constexpr std::uint32_t kLibrary = 2;  // VFT_DLL

struct RecordHeader {
  std::array<char, 8> magic;
  std::uint16_t fileVersion[4];
  std::uint16_t productVersion[4];
  std::uint32_t fileType;
  std::uint32_t textBytes;
};
static_assert(sizeof(RecordHeader) == 32);

template <std::size_t N>
struct Record {
  RecordHeader header;
  char text[N];
};

// "a.b.c.d" (missing parts are 0), each part 0..65535; nullopt otherwise.
constexpr std::optional<std::array<std::uint16_t, 4>> ParseVersion(std::string_view text) {
  std::array<std::uint16_t, 4> parts{};
  std::size_t part = 0;
  std::uint32_t value = 0;
  bool digits = false;
  for (const char c : text) {
    if (c == '.') {
      if (!digits || part == 3) return std::nullopt;
      parts[part++] = static_cast<std::uint16_t>(value);
      value = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > 0xFFFF) return std::nullopt;
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  parts[part] = static_cast<std::uint16_t>(value);
  return parts;
}

}  // namespace zk::version

#define ZK_VERSION_RECORD(fileVersionText, productVersionText, kind, pairs)                                   \
  static_assert(zk::version::ParseVersion(fileVersionText).has_value(), "file version a.b.c.d");               \
  static_assert(zk::version::ParseVersion(productVersionText).has_value(), "product version a.b.c.d");         \
  extern "C" __attribute__((section(".zkversion"), used, visibility("hidden")))                                \
  const zk::version::Record<sizeof(pairs)> zkVersionRecord = {                                                 \
      {zk::version::kRecordMagic,                                                                              \
       {(*zk::version::ParseVersion(fileVersionText))[0], (*zk::version::ParseVersion(fileVersionText))[1],    \
        (*zk::version::ParseVersion(fileVersionText))[2], (*zk::version::ParseVersion(fileVersionText))[3]},   \
       {(*zk::version::ParseVersion(productVersionText))[0], (*zk::version::ParseVersion(productVersionText))[1], \
        (*zk::version::ParseVersion(productVersionText))[2], (*zk::version::ParseVersion(productVersionText))[3]}, \
       kind, sizeof(pairs)},                                                                                   \
      pairs}
