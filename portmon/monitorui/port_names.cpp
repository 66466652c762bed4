/*
 * Accepts a new port name only when it has none of the forbidden characters and no port on the
 * server matches it, ignoring case. The ports are listed with EnumPortsW at level 1 in two calls,
 * the first only asking for the size. An empty name passes here, so the caller has to check for
 * it.
 */
#include "portmon/monitorui/port_names.h"

#include "platform/spooler/monitor_host.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cstring>
#include <vector>

namespace zk::portui {

bool IsValidPortName(std::u16string_view name, const std::optional<std::u16string>& server) {
  if (name.find_first_of(u"\\/:*?\"<>|") != std::u16string_view::npos) return false;
  const WCHAR* serverName = server && !server->empty() ? server->c_str() : nullptr;
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  if (!EnumPortsW(serverName, 1, nullptr, 0, &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    buffer.resize(needed);
    if (!EnumPortsW(serverName, 1, buffer.data(), needed, &needed, &count)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  for (DWORD i = 0; i < count; ++i) {
    PORT_INFO_1W info;
    // The level-1 records lie packed at the buffer's start, and each is copied out before its name
    // is read.
    std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
    if (info.pName != nullptr && text::EqualsNoCase(info.pName, name)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
  }
  return true;
}

}  // namespace zk::portui
