/*
 * Names and creates the FILE port's output file for a document. OutputFileName checks the port's
 * folder, prefix and extension, then joins them with a time stamp and an optional "-n" suffix into
 * a Windows path. CreateOutputFile reads the time once, maps each candidate name to a host path
 * and opens it exclusively, moving to the next suffix only when the name already exists. Failures
 * are reported through the Win32 last error.
 */
#include "portmon/monitor/file_port.h"

#include "platform/clock/clock.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/win32_file_errors.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace zk::portmon {
namespace {

// Refuses any separator, drive colon or "..", so neither the prefix nor the extension can place
// the file outside the folder.
bool SafeNamePart(std::u16string_view text) {
  return text.find_first_of(u"\\/:") == std::u16string_view::npos && text.find(u"..") == std::u16string_view::npos;
}

bool AbsoluteFolder(std::u16string_view folder) {
  const bool letter = !folder.empty() && ((folder[0] >= u'A' && folder[0] <= u'Z') || (folder[0] >= u'a' && folder[0] <= u'z'));
  // Needs at least three characters: "C:" alone fails, while "c:\" passes.
  return folder.size() >= 3 && letter && folder[1] == u':' && folder[2] == u'\\';
}

std::u16string Ascii(const char* text) {
  std::u16string wide;
  for (; *text != 0; ++text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return wide;
}

}  // namespace

std::optional<std::u16string> OutputFileName(const PortProperty& property, const LocalTime& t, int suffix) {
  const auto folder = property.OutputFolder();
  const auto prefix = property.FilePrefix();
  const auto extension = property.FileExtension();
  if (!folder || !prefix || !extension || !SafeNamePart(*prefix) || !SafeNamePart(*extension) ||
      !AbsoluteFolder(*folder)) {
    return std::nullopt;
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::u16string name = *folder;
  if (!name.empty() && !name.ends_with(u'\\')) name += u'\\';
  name += *prefix;
  name += Ascii(stamp);
  // Suffix 0 adds nothing, and suffix 7 adds "-7" just before the extension's dot.
  if (suffix > 0) name += u"-" + Ascii(std::to_string(suffix).c_str());
  if (!extension->empty()) name += u"." + *extension;
  return name;
}

LocalTime CurrentLocalTime() {
  const std::int64_t ms = CurrentClock().WallMs();
  // Milliseconds are cut to whole seconds, and gmtime_r splits them with no zone offset; tm_year
  // and tm_mon are then shifted to the calendar year and a 1-based month.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

int CreateOutputFile(const PortProperty& property) {
  if (!property.FileOutputAllowed()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  const LocalTime now = CurrentLocalTime();
  // Every try uses the same time, so the names differ only by suffix: 1000 tries in all, from 0 to
  // 999.
  for (int suffix = 0; suffix <= kMaxOutputNameSuffix; ++suffix) {
    const auto name = OutputFileName(property, now, suffix);
    if (!name) {
      SetLastError(ERROR_INVALID_NAME);
      return -1;
    }
    const auto host = sysroot::HostPath(*name);
    if (!host) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return -1;
    }
    // With O_EXCL an existing name fails with EEXIST, the only errno that moves on to the next
    // suffix.
    const int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      SetLastError(Win32ErrorOf(errno));
      return -1;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return -1;
}

}  // namespace zk::portmon
