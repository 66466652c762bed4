/*
 * Builds and parses the fixed-size print-job announcement: a message header, the job authorisation
 * stored big-endian, six time bytes, and two name fields of UTF-16 units stored little-endian.
 * BuildAnnouncement and ParseAnnouncement use the same offsets from announcement.h. PutNameField
 * and NameField are the matching writer and reader for a name field. LocalAnnouncementTime fills
 * the time bytes from the process clock's wall time.
 */
#include "printeraccess/netlib/announcement.h"

#include <ctime>

#include "platform/clock/clock.h"
#include "platform/codec/little_endian.h"

namespace zk::net {

namespace {

// Writes exactly field.size()/2 units, zero after the name ends. Units of the name beyond the
// field are dropped: a 20-unit user name keeps its first 16. An odd last byte of the field is not
// written.
void PutNameField(std::span<std::uint8_t> field, std::u16string_view name) {
  const std::size_t units = field.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    // Zero-filled after the name; no terminator when it fills the field.
    const char16_t unit = i < name.size() ? name[i] : u'\0';
    le::Store<std::uint16_t>(field, 2 * i, static_cast<std::uint16_t>(unit));
  }
}

// Stops at the first zero unit or at the field's end. The condition i + 1 < size never reads a
// lone odd last byte. A 16-unit name that fills its 32-byte field comes back whole.
std::u16string NameField(std::span<const std::uint8_t> field) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    const auto unit = static_cast<char16_t>(le::Load<std::uint16_t>(field, i));
    if (unit == u'\0') break;
    name.push_back(unit);
  }
  return name;
}

}  // namespace

AnnouncementTime LocalAnnouncementTime() {
  // WallMs is in milliseconds. The integer division drops the fraction before localtime_r turns
  // the seconds into local calendar fields.
  const std::time_t seconds = static_cast<std::time_t>(CurrentClock().WallMs() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  AnnouncementTime time;
  // Only the low 8 bits survive, so a tm_year of 300 would be sent as 44.
  time.yearSince1900 = static_cast<std::uint8_t>(local.tm_year & 0xFF);
  // tm_mon is already 0-based and is sent unchanged, matching the 0-11 range of AnnouncementTime.
  time.month = static_cast<std::uint8_t>(local.tm_mon);
  time.day = static_cast<std::uint8_t>(local.tm_mday);
  time.hour = static_cast<std::uint8_t>(local.tm_hour);
  time.minute = static_cast<std::uint8_t>(local.tm_min);
  time.second = static_cast<std::uint8_t>(local.tm_sec);
  return time;
}

AnnouncementMessage BuildAnnouncement(std::uint32_t jobAuthorisation, const AnnouncementTime& time,
                                      std::u16string_view userName, std::u16string_view documentName) {
  // Value-initialised to zeros. The two bytes after the time and every unit after each name
  // therefore stay zero.
  AnnouncementMessage message{};
  WriteHeader(message, {kSessionRequest, kPrintJobAnnouncement, WordCountFor(kAnnouncementSize),
                        kAnnouncementFlags, kAnnouncementRequestId});
  be::Store<std::uint32_t>(message, kAnnouncementAuthOffset, jobAuthorisation);
  // The six fields go out in struct order to consecutive bytes. ParseAnnouncement reads them back
  // in the same order.
  const std::uint8_t when[] = {time.yearSince1900, time.month, time.day, time.hour, time.minute, time.second};
  for (std::size_t i = 0; i < std::size(when); ++i) message[kAnnouncementTimeOffset + i] = when[i];
  PutNameField(std::span(message).subspan(kAnnouncementUserOffset, 2 * kAnnouncementUserUnits), userName);
  PutNameField(std::span(message).subspan(kAnnouncementDocumentOffset, 2 * kAnnouncementDocumentUnits),
               documentName);
  return message;
}

std::optional<Announcement> ParseAnnouncement(std::span<const std::uint8_t> message) {
  // Any size other than kAnnouncementSize is refused before any offset is read, so the subspans
  // below stay in bounds.
  if (message.size() != kAnnouncementSize) return std::nullopt;
  const MessageHeader header = ReadHeader(message);
  // Only class, code and word count are checked. The flags and request id of the header are not.
  if (header.messageClass != kSessionRequest || header.code != kPrintJobAnnouncement ||
      header.wordCount != WordCountFor(kAnnouncementSize)) {
    return std::nullopt;
  }
  Announcement announcement;
  announcement.jobAuthorisation = be::Load<std::uint32_t>(message, kAnnouncementAuthOffset);
  const auto t = message.subspan(kAnnouncementTimeOffset);
  announcement.time = {t[0], t[1], t[2], t[3], t[4], t[5]};
  announcement.userName = NameField(message.subspan(kAnnouncementUserOffset, 2 * kAnnouncementUserUnits));
  announcement.documentName =
      NameField(message.subspan(kAnnouncementDocumentOffset, 2 * kAnnouncementDocumentUnits));
  return announcement;
}

}  // namespace zk::net
