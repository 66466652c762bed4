// The Xcv channel: a printer handle that stands for a monitor's or a port's
// Xcv handle. Closing it closes the monitor's handle.
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {
namespace {

constexpr std::u16string_view kXcvMonitorPrefix = u",XcvMonitor ";
constexpr std::u16string_view kXcvPortPrefix = u",XcvPort ";

// Rights that ask for administering the monitor or port.
constexpr ACCESS_MASK kAdministerAsks = SERVER_ACCESS_ADMINISTER | PRINTER_ACCESS_ADMINISTER | GENERIC_ALL |
                                        GENERIC_WRITE | WRITE_DAC | WRITE_OWNER;

class XcvObject final : public sync::KernelObject {
 public:
  XcvObject(std::shared_ptr<LoadedMonitor> monitor, HANDLE xcv, ACCESS_MASK granted)
      : monitor_(std::move(monitor)), xcv_(xcv), granted_(granted) {}
  ~XcvObject() override {
    if (monitor_->table.pfnXcvClosePort == nullptr) return;
    MonitorCallScope scope;
    monitor_->table.pfnXcvClosePort(xcv_);
  }
  const LoadedMonitor& Monitor() const { return *monitor_; }
  HANDLE Xcv() const { return xcv_; }
  bool Administers() const { return (granted_ & SERVER_ACCESS_ADMINISTER) != 0; }

 private:
  std::shared_ptr<LoadedMonitor> monitor_;
  HANDLE xcv_;
  ACCESS_MASK granted_;
};

}  // namespace

bool OpenXcv(std::u16string_view name, ACCESS_MASK desired, HANDLE* handle) {
  if (name.starts_with(u"\\\\")) {
    const auto slash = name.find(u'\\', 2);
    if (slash == std::u16string_view::npos) return false;
    name.remove_prefix(slash + 1);
  }
  const bool forMonitor = name.starts_with(kXcvMonitorPrefix);
  const bool forPort = name.starts_with(kXcvPortPrefix);
  if (!forMonitor && !forPort) return false;
  *handle = nullptr;
  const std::u16string_view object = name.substr((forMonitor ? kXcvMonitorPrefix : kXcvPortPrefix).size());
  const auto monitor = forMonitor ? LoadMonitor(object) : PortMonitor(object);
  if (!monitor) return true;
  if (monitor->table.pfnXcvOpenPort == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return true;
  }
  // Administering is granted to administrators only; one who asks for
  // whatever is allowed gets what the caller holds.
  const bool asks = (desired & kAdministerAsks) != 0;
  if (asks && !CallerIsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
  }
  const bool administer = asks || ((desired & MAXIMUM_ALLOWED) != 0 && CallerIsAdministrator());
  const ACCESS_MASK granted = SERVER_ACCESS_ENUMERATE | (administer ? SERVER_ACCESS_ADMINISTER : 0);
  HANDLE xcv = nullptr;
  {
    MonitorCallScope scope;
    const std::u16string objectName(object);
    if (!monitor->table.pfnXcvOpenPort(monitor->handle, forMonitor ? nullptr : objectName.c_str(), granted, &xcv)) {
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return true;
    }
  }
  *handle = sync::OpenHandle(std::make_shared<XcvObject>(monitor, xcv, granted));
  return true;
}

bool IsXcvHandle(HANDLE handle) { return std::dynamic_pointer_cast<XcvObject>(sync::ObjectOf(handle)) != nullptr; }

namespace {

// The port a "DeletePort" input names: its name from the start of the
// input, up to its terminator.
std::u16string NamedPort(const BYTE* input, DWORD inputSize) {
  std::u16string name;
  for (DWORD at = 0; input != nullptr && at + 1 < inputSize; at += 2) {
    const auto unit = static_cast<char16_t>(input[at] | (input[at + 1] << 8));
    if (unit == u'\0') break;
    name += unit;
  }
  return name;
}

// Whether a printer prints to the port: the spooler keeps such a port, as
// its jobs would otherwise wait for ever without a word.
bool PortInUse(std::u16string_view port) {
  if (port.empty()) return false;
  for (const auto& name : ListPrinters()) {
    const auto printer = ReadPrinter(name);
    if (printer && printer->port && text::EqualsNoCase(*printer->port, port)) return true;
  }
  return false;
}

}  // namespace

}  // namespace zk::spooler::detail

BOOL XcvDataW(HANDLE xcv, const WCHAR* dataName, BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize,
              DWORD* needed, DWORD* status) {
  using namespace zk::spooler::detail;
  const auto object = zk::sync::ObjectAs<XcvObject>(xcv);
  if (!object) return FALSE;
  if (dataName == nullptr || status == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // One who may not administer is refused by the monitor, not told "in use".
  if (std::u16string_view(dataName) == u"DeletePort" && object->Administers() &&
      PortInUse(NamedPort(input, inputSize))) {
    *status = ERROR_BUSY;
    return TRUE;
  }
  DWORD ignored = 0;
  zk::spooler::MonitorCallScope scope;
  *status = object->Monitor().table.pfnXcvDataPort(object->Xcv(), dataName, input, inputSize, output, outputSize,
                                                   needed != nullptr ? needed : &ignored);
  return TRUE;
}
