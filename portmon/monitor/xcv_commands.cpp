// The Xcv command table: "AddPort", "DeletePort", "ConfigPort",
// "GetConfigInfo", "MonitorUI" and "CleanupPort", matched exactly.
#include "platform/codec/little_endian.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/port_registry.h"

#include <algorithm>
#include <cstring>

namespace zk::portmon {
namespace {

// "DeletePort" takes the name in a buffer of at least this many bytes.
constexpr DWORD kDeletePortInputSize = 236;
// "MonitorUI" answers in a buffer of at least this many bytes.
constexpr DWORD kMonitorUiOutputSize = 34;

// The command's raw input as the spooler passed it; data may be null, and size counts bytes, not
// UTF-16 units.
struct XcvInput {
  const BYTE* data;
  DWORD size;
};

// Runs the command as the spooler, back to the caller afterwards.
class AsSpooler {
 public:
  // RevertToPrinterSelf drops the caller's impersonation and returns the token that restores it. A
  // null token means there is nothing to restore, so the destructor then leaves the thread as it
  // is.
  AsSpooler() : token_(RevertToPrinterSelf()) {}
  ~AsSpooler() {
    if (token_ != nullptr) ImpersonatePrinterClient(token_);
  }
  // Not copyable, so the caller's token is restored once, when the single guard leaves scope.
  AsSpooler(const AsSpooler&) = delete;
  AsSpooler& operator=(const AsSpooler&) = delete;

 private:
  HANDLE token_;
};

// Only the administer bit of the access granted when the handle was opened decides; other rights
// are ignored.
bool MayAdminister(const XcvHandle& handle) { return (handle.grantedAccess & SERVER_ACCESS_ADMINISTER) != 0; }

// Rejects the empty name and any name containing a backslash; all other characters pass.
bool ValidPortName(std::u16string_view name) {
  return !name.empty() && name.find(u'\\') == std::u16string_view::npos;
}

// A port name terminated within the input's bytes; none otherwise.
std::optional<std::u16string> NameWithin(XcvInput input) {
  // Reads whole little-endian UTF-16 units only. The test at + 1 < size drops an odd trailing
  // byte, so a 236-byte input gives at most 118 units, and a name with no zero unit among them
  // yields none.
  std::u16string name;
  for (DWORD at = 0; at + 1 < input.size; at += 2) {
    const auto unit = le::Load<std::uint16_t>(std::span(input.data, input.size), at);
    if (unit == 0) return name;
    name.push_back(static_cast<char16_t>(unit));
  }
  return std::nullopt;
}

// The needed size is set before any check, so even a refused call reports the config size. The
// access check runs under the caller's identity, before AsSpooler switches to the spooler for the
// registry work.
DWORD AddPort(XcvHandle& handle, XcvInput input, DWORD* needed) {
  if (needed != nullptr) *needed = kXcvPortConfigSize;
  if (!MayAdminister(handle)) return ERROR_ACCESS_DENIED;
  AsSpooler spooler;
  if (input.data == nullptr || input.size < kXcvPortConfigSize) return ERROR_INVALID_PARAMETER;
  const auto config = DecodeXcvPortConfig(std::span(input.data, input.size));
  if (!config || !ValidPortName(config->portName)) return ERROR_INVALID_PARAMETER;
  MonitorRoot& root = *handle.root;
  // Lookup, registry and append under one hold, so two adds of one name
  // cannot both pass.
  std::lock_guard lock(root.lock);
  // A name that is already listed is refused as a bad parameter rather than as existing.
  if (root.FindPortLocked(config->portName) != nullptr) return ERROR_INVALID_PARAMETER;
  auto port = std::make_unique<PortRecord>();
  port->name = config->portName;
  port->property = config->property;
  port->init = root.init;
  port->root = &root;
  // The registry is written before the record joins the list. On failure the partly written key is
  // removed and the list stays unchanged.
  if (const DWORD error = WritePortValues(*root.init, port->name, port->property); error != ERROR_SUCCESS) {
    DeletePortKey(*root.init, port->name);
    return error;
  }
  root.ports.push_back(std::move(port));
  return ERROR_SUCCESS;
}

DWORD DeletePort(XcvHandle& handle, XcvInput input) {
  // Unlike the other commands, the size check comes before the access check, so a short input is
  // reported as invalid data even to a caller without administer rights.
  if (input.data == nullptr || input.size < kDeletePortInputSize) return ERROR_INVALID_DATA;
  if (!MayAdminister(handle)) return ERROR_ACCESS_DENIED;
  AsSpooler spooler;
  const auto name = NameWithin(input);
  if (!name || name->empty()) return ERROR_INVALID_PARAMETER;
  MonitorRoot& root = *handle.root;
  std::lock_guard lock(root.lock);
  PortRecord* port = root.FindPortLocked(*name);
  if (port == nullptr) return ERROR_INVALID_PARAMETER;
  // An open port, or one with a document in progress, is not removed. The key is deleted first,
  // and the record is erased only when that succeeds.
  if (port->flags & (kPortOpen | kDocumentActive)) return ERROR_PRINT_MONITOR_IN_USE;
  if (const DWORD error = DeletePortKey(*root.init, port->name); error != ERROR_SUCCESS) return error;
  // Erases by identity, since the pointer found above is the record to drop; port no longer points
  // to a live record after this line.
  std::erase_if(root.ports, [&](const auto& p) { return p.get() == port; });
  return ERROR_SUCCESS;
}

DWORD ConfigPort(XcvHandle& handle, XcvInput input) {
  if (!MayAdminister(handle)) return ERROR_ACCESS_DENIED;
  AsSpooler spooler;
  if (input.data == nullptr || input.size < kXcvPortConfigSize) return ERROR_INVALID_PARAMETER;
  const auto config = DecodeXcvPortConfig(std::span(input.data, input.size));
  if (!config) return ERROR_INVALID_PARAMETER;
  MonitorRoot& root = *handle.root;
  std::lock_guard lock(root.lock);
  // Only an existing port can be configured, so the name is not checked again with ValidPortName.
  // A port printing a document is refused as a bad parameter.
  PortRecord* port = root.FindPortLocked(config->portName);
  if (port == nullptr || (port->flags & kDocumentActive)) return ERROR_INVALID_PARAMETER;
  // The stored values change only after the registry write succeeds, so the record and the
  // registry stay alike.
  if (const DWORD error = WritePortValues(*root.init, port->name, config->property); error != ERROR_SUCCESS) {
    return error;
  }
  port->property = config->property;
  return ERROR_SUCCESS;
}

// Looks up the port the handle was opened on, not one named in the input. It runs without
// switching to the spooler and without checking administer rights.
DWORD GetConfigInfo(XcvHandle& handle, BYTE* output, DWORD outputSize, DWORD* needed) {
  if (needed != nullptr) *needed = kXcvPortConfigSize;
  if (!handle.objectName || handle.objectName->empty()) return ERROR_INVALID_PARAMETER;
  MonitorRoot& root = *handle.root;
  std::lock_guard lock(root.lock);
  PortRecord* port = root.FindPortLocked(*handle.objectName);
  if (port == nullptr) return ERROR_INVALID_PARAMETER;
  if (port->flags & kDocumentActive) return ERROR_PRINT_MONITOR_IN_USE;
  // The not-found and busy answers come before the buffer check, so a caller probing with no
  // buffer learns the size only for a usable port.
  if (output == nullptr || outputSize < kXcvPortConfigSize) return ERROR_INSUFFICIENT_BUFFER;
  const auto bytes = EncodeXcvPortConfig({port->name, port->property});
  if (!bytes) return ERROR_INVALID_PARAMETER;
  std::memcpy(output, bytes->data(), bytes->size());
  return ERROR_SUCCESS;
}

// Writes the UI library's file name with .dll appended, as little-endian UTF-16 followed by a zero
// terminator. The loop stops when the next unit's two bytes would not fit. For example, a 34-byte
// buffer holds 17 units, enough for a 16-unit name plus its terminator, while a longer name is cut
// with no terminator.
DWORD MonitorUi(BYTE* output, DWORD outputSize, DWORD* needed) {
  if (needed != nullptr) *needed = kMonitorUiOutputSize;
  if (output == nullptr || outputSize < kMonitorUiOutputSize) return ERROR_INSUFFICIENT_BUFFER;
  const std::u16string file = std::u16string(kBuild.monitorUiFile) + u".dll";
  const std::span out(output, outputSize);
  for (std::size_t i = 0; i <= file.size() && 2 * i + 1 < out.size(); ++i) {
    le::Store(out, 2 * i, static_cast<std::uint16_t>(i < file.size() ? file[i] : 0));
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Commands match case-sensitively and in full; anything else, including a name in a different
// case, gets ERROR_INVALID_PARAMETER. CleanupPort succeeds without doing anything, and only
// AddPort, GetConfigInfo and MonitorUI report a needed size.
DWORD RunXcvCommand(XcvHandle& handle, std::u16string_view command, const BYTE* input, DWORD inputSize, BYTE* output,
                    DWORD outputSize, DWORD* needed) {
  const XcvInput in{input, inputSize};
  if (command == u"AddPort") return AddPort(handle, in, needed);
  if (command == u"DeletePort") return DeletePort(handle, in);
  if (command == u"ConfigPort") return ConfigPort(handle, in);
  if (command == u"GetConfigInfo") return GetConfigInfo(handle, output, outputSize, needed);
  if (command == u"MonitorUI") return MonitorUi(output, outputSize, needed);
  if (command == u"CleanupPort") return ERROR_SUCCESS;
  return ERROR_INVALID_PARAMETER;
}

}  // namespace zk::portmon
