// File operations waiting for the next restart of the sysroot, kept where
// the system keeps them: the REG_MULTI_SZ value "PendingFileRenameOperations"
// of HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, as pairs of
// "\??\<source>" and "" (delete), "\??\<target>" (move) or "!\??\<target>"
// (move over an existing target). The restart tool (tools/zkrestart) carries
// them out, with the [rename] section of wininit.ini, the older place.
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::files {

inline constexpr std::u16string_view kSessionManagerKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr std::u16string_view kPendingRenamesValue = u"PendingFileRenameOperations";
// wininit.ini in the Windows folder: "<target>=<source>" lines of its
// [rename] section, "NUL" as the target deleting the source.
inline constexpr std::u16string_view kWininitFile = u"C:\\Windows\\wininit.ini";
inline constexpr std::u16string_view kWininitRenameSection = u"rename";
inline constexpr std::u16string_view kWininitDeleteTarget = u"NUL";
// The limit of the [rename] section, in characters.
inline constexpr std::size_t kWininitSectionLimit = 32767;

struct PendingOperation {
  std::u16string source;  // a Windows path
  std::u16string target;  // empty: delete the source
  bool replaceExisting = false;
  friend bool operator==(const PendingOperation&, const PendingOperation&) = default;
};

// In the order they were scheduled. A value that is not a sequence of
// pairs yields the pairs it has.
std::vector<PendingOperation> PendingOperations();
// Appends one operation (under a lock of the sysroot, so concurrent
// schedulers lose none). FALSE with the registry's error as last error.
BOOL SchedulePendingOperation(const PendingOperation& operation);
// Removes the value: no operation is pending any more.
BOOL ClearPendingOperations();

// The [rename] section's lines of wininit.ini, as "target=source".
std::vector<std::pair<std::u16string, std::u16string>> WininitRenames();

// Has `path` deleted at the next restart through wininit.ini's [rename]
// section, as "NUL=<path>": nothing is written when the same line is there
// already or when the section would pass kWininitSectionLimit characters.
// FALSE when the file cannot be written or the section is full.
BOOL ScheduleWininitDeletion(std::u16string_view path);

// Carries out every pending operation and wininit.ini's renames, then
// empties both. Operations that fail (a missing source, a target in the
// way) are skipped. Answers how many were carried out.
std::size_t ApplyPendingOperations();

}  // namespace zk::files
