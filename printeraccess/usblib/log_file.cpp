/*
 * Turns a target's ring of command log entries in the shared section into text lines, oldest
 * first, and resets that ring. Both functions hold LogLock while they touch the log. Entries are
 * read at fixed offsets, and each becomes one comma-separated line with target, start and end
 * times, result bytes, repeat count, command name and the remaining command block bytes.
 */
#include "printeraccess/usblib/log_file.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/codec/little_endian.h"
#include "platform/posix/regular_file.h"
#include "printeraccess/usblib/command_names.h"
#include "printeraccess/usblib/shared_section.h"

namespace zk::usb {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// "%4d%02d%02d-%02d:%02d:%02d" in local time.
std::string LocalTimeText(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time localtime_r cannot convert prints as zeros instead of failing the line.
  if (::localtime_r(&t, &local) == nullptr) return "00000000-00:00:00";
  char text[40];
  std::snprintf(text, sizeof text, "%4d%02d%02d-%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string EntryLine(int target, std::span<const std::uint8_t> entry) {
  const std::uint32_t result = le::Load<std::uint32_t>(entry, kEntryResultOffset);
  const std::uint32_t repeat = le::Load<std::uint32_t>(entry, kEntryRepeatOffset);
  // A length byte of 6 selects 6 bytes; any other value reads 10.
  const std::size_t cdbLength = entry[kEntryCdbLengthOffset] == 6 ? 6 : 10;
  const auto cdb = entry.subspan(kEntryCdbOffset, cdbLength);
  char head[160];
  // The result prints high byte first: 0x12345678 gives 12-34-56-78.
  std::snprintf(head, sizeof head, "%1d,%s,%s,%02x-%02x-%02x-%02x,%d,", target,
                LocalTimeText(le::Load<std::int64_t>(entry, kEntryStartOffset)).c_str(),
                LocalTimeText(le::Load<std::int64_t>(entry, kEntryEndOffset)).c_str(), (result >> 24) & 0xFF,
                (result >> 16) & 0xFF, (result >> 8) & 0xFF, result & 0xFF, static_cast<int>(repeat));
  std::string line = head;
  line += CommandNameOf(cdb[0]);
  line += ',';
  // Bytes after the operation code, joined by dashes: a 6-byte block prints five.
  for (std::size_t i = 1; i < cdbLength; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 1 ? "%02x" : "-%02x", cdb[i]);
    line += byte;
  }
  line += "\r\n";
  return line;
}

}  // namespace

int WriteCommandLogFile(int target, const std::filesystem::path& file) {
  const auto section = Section();
  if (!ValidTarget(target) || section.empty()) return -1;
  // Keeps this process's own writers off the entries while they are read.
  const LogLock lock;
  const auto log = CommandLogOf(section, target);
  // Clamped so a damaged count never walks more than kLogEntries entries.
  const std::uint32_t count = std::min<std::uint32_t>(le::Load<std::uint32_t>(log, kLogCountOffset), kLogEntries);
  // An empty log returns 0 without creating the file.
  if (count == 0) return 0;
  const std::uint32_t oldest = le::Load<std::uint32_t>(log, kLogOldestIndexOffset) % kLogEntries;
  posix::UniqueFd fd = posix::CreateRegularFile(file, 0666);
  std::unique_ptr<std::FILE, FileCloser> out(fd ? ::fdopen(fd.Get(), "wb") : nullptr);
  if (!out) return -1;
  fd.Release();  // closed with the stream
  for (std::uint32_t i = 0; i < count; ++i) {
    // Walks the ring from the oldest slot, wrapping: oldest 5 and count 3 read slots 5, 6 and 7,
    // each taken modulo kLogEntries.
    const auto entry = log.subspan(kLogHeaderSize + ((oldest + i) % kLogEntries) * kLogEntrySize, kLogEntrySize);
    const std::string line = EntryLine(target, entry);
    if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size()) return -1;
  }
  // fclose's result is checked because buffered lines may only fail to reach the file here.
  if (std::fclose(out.release()) != 0) return -1;
  return static_cast<int>(count);
}

int ClearCommandLog(int target) {
  const auto section = Section();
  if (!ValidTarget(target)) return -1;
  // No section means nothing to clear, so this answers 0, while writing the file answers -1.
  if (section.empty()) return 0;
  const LogLock lock;
  const auto log = CommandLogOf(section, target);
  // Only the header is reset; old entries stay in place but count 0 hides them.
  le::Store<std::uint32_t>(log, kLogCountOffset, 0);
  le::Store<std::uint32_t>(log, kLogWriteIndexOffset, 0);
  le::Store<std::uint32_t>(log, kLogOldestIndexOffset, 0);
  return 0;
}

}  // namespace zk::usb
