// The FILE port's output: one new file per document in the port's folder,
// named <prefix><yyyymmdd>-<hhmmss>.<extension> from the local time.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/port_property.h"

#include <optional>
#include <string>

namespace zk::portmon {

// How many "-1", "-2" … names a document tries when earlier jobs' files of
// the same second are there.
inline constexpr int kMaxOutputNameSuffix = 999;

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// The file's Windows path for a time, with suffix n > 0 as "-n" before the
// extension. None when the prefix or extension is unterminated or holds
// '\', '/', ':' or "..", or the folder is not an absolute path (X:\...).
std::optional<std::u16string> OutputFileName(const PortProperty& property, const LocalTime& time, int suffix = 0);

// The sysroot machine's local time (its clock is kept in UTC).
LocalTime CurrentLocalTime();

// Creates the document's file, never replacing an earlier one nor following
// a link at its last component; the descriptor, or -1 with the last error
// set (ERROR_ACCESS_DENIED when FILE output is off, ERROR_INVALID_NAME for a
// refused name).
int CreateOutputFile(const PortProperty& property);

}  // namespace zk::portmon
