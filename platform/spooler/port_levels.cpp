// EnumPortsW over the ports of every installed monitor.
#include "platform/spooler/monitor_host.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cstring>

// Only the local server, named by null or an empty string, is served, and both counters must be
// given.
BOOL EnumPortsW(const WCHAR* serverName, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                DWORD* returned) {
  if (needed == nullptr || returned == nullptr || (serverName != nullptr && serverName[0] != u'\0')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *returned = 0;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto ports = zk::spooler::ListPorts();
  if (!ports) return FALSE;
  // The array first, the names behind it.
  std::size_t total = ports->size() * sizeof(PORT_INFO_1W);
  for (const auto& port : *ports) total += (port.name.size() + 1) * sizeof(WCHAR);
  *needed = static_cast<DWORD>(total);
  // With no ports the size is 0, so the call succeeds with 0 returned even when the buffer is
  // null.
  if (total != 0 && (buffer == nullptr || bufferSize < total)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::size_t text = ports->size() * sizeof(PORT_INFO_1W);
  for (std::size_t i = 0; i < ports->size(); ++i) {
    const auto& name = (*ports)[i].name;
    // Each entry points into the same buffer, just past the array.
    auto* at = reinterpret_cast<WCHAR*>(buffer + text);
    std::memcpy(at, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    const PORT_INFO_1W info{at};
    std::memcpy(buffer + i * sizeof info, &info, sizeof info);
    text += (name.size() + 1) * sizeof(WCHAR);
  }
  *returned = static_cast<DWORD>(ports->size());
  return TRUE;
}
