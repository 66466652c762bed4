// The bidirectional interface: a test's schema, or the printer's port monitor.
#include "platform/spooler/bidi.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"

// The struct already holds one BIDI_RESPONSE_DATA, so only count minus one more are added; a count
// of 3 adds two. calloc zero-fills the block, so each entry starts with null pointers and type
// BIDI_NULL.
BIDI_RESPONSE_CONTAINER* RouterAllocBidiResponseContainer(DWORD count) {
  if (count == 0) return nullptr;
  const std::size_t bytes = sizeof(BIDI_RESPONSE_CONTAINER) + (std::size_t{count} - 1) * sizeof(BIDI_RESPONSE_DATA);
  auto* container = static_cast<BIDI_RESPONSE_CONTAINER*>(std::calloc(1, bytes));
  if (container == nullptr) return nullptr;
  container->Version = 1;
  container->Count = count;
  return container;
}

// A 0-byte request still asks calloc for one byte.
void* RouterAllocBidiMem(std::size_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

// Frees each entry's schema and, by its type, its text or blob data. Number types own nothing.
// Zero-filled entries hold null pointers, which free ignores.
DWORD RouterFreeBidiResponseContainer(BIDI_RESPONSE_CONTAINER* container) {
  if (container == nullptr) return ERROR_INVALID_PARAMETER;
  for (DWORD i = 0; i < container->Count; ++i) {
    BIDI_RESPONSE_DATA& d = container->aData[i];
    std::free(d.pSchema);
    switch (d.data.dwBidiType) {
      case BIDI_STRING:
      case BIDI_TEXT:
      case BIDI_ENUM:
        std::free(d.data.u.sData);
        break;
      case BIDI_BLOB:
        std::free(d.data.u.biData.pData);
        break;
      default:
        break;
    }
  }
  std::free(container);
  return ERROR_SUCCESS;
}

namespace zk::spooler {

namespace {

using Schemas = std::map<std::u16string, std::vector<BidiSchemaValue>, text::LessNoCase>;

// The one lock around every use of TestSchemas.
std::mutex& SchemasLock() {
  static std::mutex lock;
  return lock;
}
// Test schemas keyed by printer name, compared without regard to case through LessNoCase.
Schemas& TestSchemas() {
  static Schemas schemas;
  return schemas;
}

// Returns a copy, so the caller uses the schema after the lock is released.
std::optional<std::vector<BidiSchemaValue>> TestSchemaOf(std::u16string_view printer) {
  std::lock_guard guard(SchemasLock());
  const auto it = TestSchemas().find(printer);
  if (it == TestSchemas().end()) return std::nullopt;
  return it->second;
}

// A successful BIDI_STRING result with an empty schema path and the given text.
BidiResult StringResult(const std::u16string& text) {
  return {ERROR_SUCCESS, std::u16string(), BidiValue{BIDI_STRING, 0, text, {}}};
}

// EnumSchema appends every path in schema order. Get appends the first entry whose path equals
// `path` exactly. Any other action gives ERROR_NOT_SUPPORTED, and a Get that finds nothing gives
// ERROR_INVALID_DATA with no results.
DWORD AnswerFromSchema(const std::vector<BidiSchemaValue>& schema, std::u16string_view action,
                       const std::u16string& path, std::vector<BidiResult>& results) {
  if (action == BIDI_ACTION_ENUM_SCHEMA) {
    for (const auto& entry : schema) results.push_back(StringResult(entry.path));
    return ERROR_SUCCESS;
  }
  if (action != BIDI_ACTION_GET) return ERROR_NOT_SUPPORTED;
  for (const auto& entry : schema) {
    if (entry.path == path) {
      results.push_back({ERROR_SUCCESS, entry.path, entry.value});
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_DATA;
}

// A null pointer gives an empty string.
std::u16string TextAt(const WCHAR* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Copies the datum into owned storage, so the result outlives the monitor's response. A BOOL
// becomes 0 or 1, and a float's bits are copied into number unconverted. Blob bytes are copied
// only when pData is non-null.
BidiValue ValueOf(const BIDI_DATA& data) {
  BidiValue value;
  value.type = data.dwBidiType;
  switch (data.dwBidiType) {
    case BIDI_INT:
      value.number = data.u.iData;
      break;
    case BIDI_BOOL:
      value.number = data.u.bData != 0 ? 1 : 0;
      break;
    case BIDI_FLOAT:
      std::memcpy(&value.number, &data.u.fData, sizeof(value.number));
      break;
    case BIDI_STRING:
    case BIDI_TEXT:
    case BIDI_ENUM:
      value.text = TextAt(data.u.sData);
      break;
    case BIDI_BLOB:
      if (data.u.biData.pData != nullptr) {
        value.bytes.assign(data.u.biData.pData, data.u.biData.pData + data.u.biData.cbBuf);
      }
      break;
    default:
      break;
  }
  return value;
}

// The monitor that has the printer's port, asked on a port opened for the
// request.
DWORD AskMonitor(std::u16string_view printer, DWORD access, std::u16string_view action, const std::u16string& path,
                 std::vector<BidiResult>& results) {
  // The printer record must have a port, that port must have a monitor, and the monitor must have
  // both OpenPort and SendRecvBidiDataFromPort. Otherwise the result is ERROR_NOT_SUPPORTED.
  const auto record = ReadPrinter(PrinterOwnName(printer));
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  if (!record->port) return ERROR_NOT_SUPPORTED;
  const auto monitor = detail::PortMonitor(*record->port);
  if (!monitor) return ERROR_NOT_SUPPORTED;
  const MONITOR2& table = monitor->table;
  if (table.pfnSendRecvBidiDataFromPort == nullptr || table.pfnOpenPort == nullptr) return ERROR_NOT_SUPPORTED;

  MonitorCallScope scope;
  HANDLE port = nullptr;
  // A mutable copy, because pfnOpenPort takes a non-const pointer.
  std::u16string portName = *record->port;
  if (!table.pfnOpenPort(monitor->handle, portName.data(), &port)) return ERROR_NOT_SUPPORTED;
  // One request entry: the path, with BIDI_NULL data. schema is a local copy that outlives the
  // monitor call and gives pSchema a mutable pointer.
  BIDI_REQUEST_CONTAINER request{};
  request.Version = 1;
  request.Count = 1;
  std::u16string schema = path;
  request.aData[0].pSchema = schema.data();
  request.aData[0].data.dwBidiType = BIDI_NULL;
  const std::u16string actionText(action);
  BIDI_RESPONSE_CONTAINER* response = nullptr;
  const DWORD error = table.pfnSendRecvBidiDataFromPort(port, access, actionText.c_str(), &request, &response);
  LogMonitorEvent("SendRecvBidiDataFromPort port=" + text::Narrow(portName) + " action=" + text::Narrow(action) +
                  " error=" + std::to_string(error));
  // Entries are converted only on success, and each keeps its own dwResult.
  if (error == ERROR_SUCCESS && response != nullptr) {
    for (DWORD i = 0; i < response->Count; ++i) {
      const BIDI_RESPONSE_DATA& d = response->aData[i];
      results.push_back({d.dwResult, TextAt(d.pSchema), ValueOf(d.data)});
    }
  }
  // The response is freed whether or not the call failed. The port is then closed when the monitor
  // has ClosePort.
  if (response != nullptr) RouterFreeBidiResponseContainer(response);
  if (table.pfnClosePort != nullptr) table.pfnClosePort(port);
  return error;
}

}  // namespace

// A copy, so later SendRecv calls do not change it.
std::optional<BidiResult> BidiRequest::Result(std::size_t index) const {
  if (index >= results_.size()) return std::nullopt;
  return results_[index];
}

// Checks run in order: already bound, access value, printer exists, administrator rights. The
// binding is stored only when all of them pass.
DWORD BidiSpl::BindDevice(std::u16string_view printer, DWORD access) {
  if (printer_) return ERROR_BUSY;
  if (access != BIDI_ACCESS_ADMINISTRATOR && access != BIDI_ACCESS_USER) return ERROR_INVALID_PARAMETER;
  if (!ReadPrinter(PrinterOwnName(printer))) return ERROR_INVALID_PRINTER_NAME;
  if (access == BIDI_ACCESS_ADMINISTRATOR && !CallerIsAdministrator()) return ERROR_ACCESS_DENIED;
  printer_ = std::u16string(printer);
  access_ = access;
  return ERROR_SUCCESS;
}

// access_ is left as it is, and the next BindDevice overwrites it.
DWORD BidiSpl::UnbindDevice() {
  if (!printer_) return ERROR_INVALID_HANDLE;
  printer_.reset();
  return ERROR_SUCCESS;
}

// Results are cleared even when not bound. The test schema is looked up on each call and takes
// precedence over the monitor, so SetBidiSchema takes effect for a printer that is already bound.
DWORD BidiSpl::SendRecv(std::u16string_view action, BidiRequest& request) {
  request.results_.clear();
  if (!printer_) return ERROR_INVALID_HANDLE;
  if (const auto schema = TestSchemaOf(PrinterOwnName(*printer_))) {
    return AnswerFromSchema(*schema, action, request.schema_, request.results_);
  }
  return AskMonitor(*printer_, access_, action, request.schema_, request.results_);
}

// Keyed by PrinterOwnName. The assignment replaces any earlier schema for that printer.
void SetBidiSchema(std::u16string_view printer, std::vector<BidiSchemaValue> schema) {
  std::lock_guard guard(SchemasLock());
  TestSchemas()[std::u16string(PrinterOwnName(printer))] = std::move(schema);
}

// Clearing a printer that has no schema does nothing.
void ClearBidiSchema(std::u16string_view printer) {
  std::lock_guard guard(SchemasLock());
  const auto it = TestSchemas().find(PrinterOwnName(printer));
  if (it != TestSchemas().end()) TestSchemas().erase(it);
}

}  // namespace zk::spooler
