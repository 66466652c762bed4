// PrintJobAnnouncement: the 124-byte session request that announces a print
// job with the user's and the document's name. Built by the library, read by
// the printer emulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "printeraccess/netlib/message.h"

namespace zk::net {

inline constexpr std::size_t kAnnouncementAuthOffset = 16;
inline constexpr std::size_t kAnnouncementTimeOffset = 20;  // six bytes, then two zero bytes
inline constexpr std::size_t kAnnouncementUserOffset = 28;
inline constexpr std::size_t kAnnouncementUserUnits = 16;
inline constexpr std::size_t kAnnouncementDocumentOffset = 60;
inline constexpr std::size_t kAnnouncementDocumentUnits = 32;
inline constexpr std::uint8_t kAnnouncementFlags = 2;

static_assert(kAnnouncementDocumentOffset + 2 * kAnnouncementDocumentUnits == kAnnouncementSize);
static_assert(kAnnouncementUserOffset + 2 * kAnnouncementUserUnits == kAnnouncementDocumentOffset);

// The local time as the announcement carries it.
struct AnnouncementTime {
  std::uint8_t yearSince1900 = 0;  // low 8 bits
  std::uint8_t month = 0;          // 0-11
  std::uint8_t day = 1;            // 1-31
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  friend bool operator==(const AnnouncementTime&, const AnnouncementTime&) = default;
};

// The computer's local time now, read through the process clock.
AnnouncementTime LocalAnnouncementTime();

using AnnouncementMessage = std::array<std::uint8_t, kAnnouncementSize>;

// The names are cut to 16 and 32 units, zero-filled when shorter and not
// terminated when they fill their field.
AnnouncementMessage BuildAnnouncement(std::uint32_t jobAuthorisation, const AnnouncementTime& time,
                                      std::u16string_view userName, std::u16string_view documentName);

struct Announcement {
  std::uint32_t jobAuthorisation = 0;
  AnnouncementTime time;
  std::u16string userName;      // up to the first zero unit or the whole field
  std::u16string documentName;
};

// nullopt unless `message` is exactly a 124-byte announcement header.
std::optional<Announcement> ParseAnnouncement(std::span<const std::uint8_t> message);

}  // namespace zk::net
