// Services: ordinals 77 ServiceState, 78 StopService, 79 StartService, 80
// EnumDependentServices and 91 FreeList, through the service control
// manager stand-in; the print spooler ("spooler") is the library's own
// (spooler_service.h). Dependencies are the services' "DependOnService"
// values, as Windows keeps them.
#include "platform/clock/clock.h"
#include "platform/loader/ordinal_export.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "setup/wizard/setup_support_calls.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <cstdlib>
#include <cstring>

using namespace zk::setupsupport;
namespace text = zk::text;

namespace {

constexpr std::u16string_view kDependOnServiceValue = u"DependOnService";
// A stop is waited for in steps of this many milliseconds, at most this
// many times.
constexpr std::uint32_t kStopPollMs = 50;
// Together with kStopPollMs, this bounds the wait for a stop to about 200 × 50 ms = 10 seconds of
// sleeping, plus the time spent querying.
constexpr int kStopPolls = 200;

// Matched ignoring case, so every call routes the spooler to the library's own spooler functions
// instead of the service control manager.
bool IsSpooler(Text name) { return text::EqualsNoCase(View(name), kSpoolerService); }

// Owns a manager handle and, if it opened, a service handle. Both are closed on destruction,
// service first, and copying is deleted so that no handle is closed twice.
class Service {
 public:
  Service(Text name, ACCESS_MASK access) {
    // Connect access is enough for the manager; the rights on the service itself come from access.
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    // A null name leaves service_ null, so Get returns null and State returns no value.
    if (manager_ != nullptr && name != nullptr) service_ = OpenServiceW(manager_, name, access);
  }
  ~Service() {
    if (service_ != nullptr) CloseServiceHandle(service_);
    if (manager_ != nullptr) CloseServiceHandle(manager_);
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  SC_HANDLE Get() const { return service_; }
  std::optional<DWORD> State() const {
    SERVICE_STATUS status{};
    // Any failure to query, including a service that never opened, gives no state rather than an
    // error code.
    if (service_ == nullptr || !QueryServiceStatus(service_, &status)) return std::nullopt;
    return status.dwCurrentState;
  }

 private:
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

}  // namespace

extern "C" {

// Mode 0: the service exists; mode 1: it runs.
std::int32_t ServiceState(Text name, std::int32_t mode) {
  if (const auto fault = Enter(77)) return 0;
  if (View(name).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // For mode 0 the spooler counts as existing without any check; only mode 1 asks whether it runs.
  if (IsSpooler(name)) {
    if (mode == zk::setup::kServiceRunning && !SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
    return Succeed();
  }
  const Service service(name, SERVICE_QUERY_STATUS);
  const auto state = service.State();
  // A service that cannot be opened or queried is reported as not existing, whatever the
  // underlying reason.
  if (!state) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
  // Any state other than running, including start-pending, fails mode 1.
  if (mode == zk::setup::kServiceRunning && *state != SERVICE_RUNNING) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  return Succeed();
}
ZK_ORDINAL_EXPORT(77, ServiceState);

// Stops the service and waits, within a bound, until it has stopped; a
// stopped service is no failure.
std::int32_t StopService(Text name) {
  if (const auto fault = Enter(78)) return 0;
  if (View(name).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // Every failure to stop the spooler is reported as access denied.
  if (IsSpooler(name)) return StopSpooler() ? Succeed() : Fail(ERROR_ACCESS_DENIED);
  const Service service(name, SERVICE_STOP | SERVICE_QUERY_STATUS);
  // The open failed, so the open's own last error is passed on.
  if (service.Get() == nullptr) return Fail(GetLastError());
  // An already stopped service succeeds without a control being sent.
  if (service.State() == SERVICE_STOPPED) return Succeed();
  SERVICE_STATUS status{};
  // ERROR_SERVICE_NOT_ACTIVE means the service stopped between the check and the control, so the
  // loop below still runs and finds it stopped.
  if (!ControlService(service.Get(), SERVICE_CONTROL_STOP, &status) && GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
    return Fail(GetLastError());
  }
  // The state is checked before the first sleep, so a quick stop returns without waiting.
  for (int poll = 0; poll < kStopPolls; ++poll) {
    if (service.State() == SERVICE_STOPPED) return Succeed();
    zk::CurrentClock().Sleep(kStopPollMs);
  }
  return Fail(ERROR_SERVICE_REQUEST_TIMEOUT);
}
ZK_ORDINAL_EXPORT(78, StopService);

std::int32_t StartService(Text name) {
  if (const auto fault = Enter(79)) return 0;
  if (View(name).empty()) return Fail(ERROR_INVALID_PARAMETER);
  if (IsSpooler(name)) return StartSpooler() ? Succeed() : Fail(ERROR_ACCESS_DENIED);
  const Service service(name, SERVICE_START | SERVICE_QUERY_STATUS);
  if (service.Get() == nullptr) return Fail(GetLastError());
  // Only the running state is skipped. A start-pending service still gets StartServiceW, and
  // ERROR_SERVICE_ALREADY_RUNNING from it counts as success.
  if (service.State() == SERVICE_RUNNING) return Succeed();
  if (!StartServiceW(service.Get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
    return Fail(GetLastError());
  }
  // Success means the start was accepted, not that the service is running; unlike StopService,
  // this call does not wait.
  return Succeed();
}
ZK_ORDINAL_EXPORT(79, StartService);

// *list: a multi-string allocated here (free it with FreeList); null when
// no service depends on this one.
std::int32_t EnumDependentServices(Text name, std::int32_t* count, char16_t** list, std::int32_t /*reserved*/) {
  // The outputs are cleared before Enter, so every early return leaves count 0 and list null.
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  if (const auto fault = Enter(80)) return 0;
  if (View(name).empty() || count == nullptr || list == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::u16string> dependents;
  // Every service under the services key is read, and a service is a dependent if any entry of its
  // DependOnService value equals the name, ignoring case. Services whose key cannot be opened, or
  // that have no such value, are skipped.
  for (const auto& service : SubKeys(zk::service::kServicesKey)) {
    zk::registry::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(zk::service::kServicesKey) + u"\\" + service) != ERROR_SUCCESS) {
      continue;
    }
    std::vector<std::u16string> needs;
    if (zk::registry::GetMultiString(key.Get(), kDependOnServiceValue, needs) != ERROR_SUCCESS) continue;
    for (const auto& need : needs) {
      if (text::EqualsNoCase(need, View(name))) {
        dependents.push_back(service);
        // break keeps a service from being added twice when it names the same dependency more than
        // once.
        break;
      }
    }
  }
  // No dependents is a success, with list null and count 0.
  if (dependents.empty()) return Succeed();
  const std::u16string multi = MultiString(dependents);
  // calloc pairs with the free in FreeList; the block has exactly as many characters as multi,
  // including any terminators MultiString put in it.
  auto* block = static_cast<char16_t*>(std::calloc(multi.size(), sizeof(char16_t)));
  if (block == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(block, multi.data(), multi.size() * sizeof(char16_t));
  *list = block;
  *count = static_cast<std::int32_t>(dependents.size());
  return Succeed();
}
ZK_ORDINAL_EXPORT(80, EnumDependentServices);

std::int32_t FreeList(char16_t* list) {
  // Enter's result is ignored, so the block is freed even when other calls would stop early; free
  // on null does nothing.
  Enter(91);
  std::free(list);
  return Succeed();
}
ZK_ORDINAL_EXPORT(91, FreeList);

}  // extern "C"
