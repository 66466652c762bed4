/*
 * Carries out a restart of the sysroot's machine in one fixed order. First the pending restart
 * requests are moved aside and counted and the user is logged off. Then each running service is
 * asked to stop and waited for, the pending file operations are applied, and the services whose
 * Start value is automatic are started. Last, the machine's and then the user's RunOnce values run
 * and the user logs on again. Each step adds its counts or problems to one RestartReport, and no
 * failure stops the steps after it; the taken requests are removed at the very end.
 */
#include "tools/zkrestart/sysroot_restart.h"

#include "platform/clock/clock.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/process/command_line.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tools/outsidelibs/setupsupport/restart_request.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zk::restart {

namespace {

// How long a service has to stop before the shutdown goes on without it.
constexpr std::uint64_t kServiceStopLimitMs = 20000;
// Time between status queries while waiting for one service to stop.
constexpr std::uint32_t kServicePollMs = 10;

// One name per subkey of the services key; an empty list when the key cannot be opened, so neither
// the stop loop nor the start loop does anything.
std::vector<std::u16string> ServiceNames() {
  registry::RegKey services;
  if (services.Open(HKEY_LOCAL_MACHINE, service::kServicesKey, KEY_READ) != ERROR_SUCCESS) return {};
  return registry::SubKeyNames(services.Get());
}

// The service's Start value, or 0 when its key or the value cannot be read; 0 is not
// SERVICE_AUTO_START, so such a service is never started.
DWORD StartType(const std::u16string& name) {
  registry::RegKey key;
  DWORD start = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(service::kServicesKey) + u'\\' + name, KEY_READ) == ERROR_SUCCESS) {
    registry::GetDword(key.Get(), u"Start", start);
  }
  return start;
}

// Owns one service handle and closes it at scope exit; a null handle from a failed OpenServiceW is
// held but not closed. It cannot be copied, so no handle is closed twice.
class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ServiceHandle() {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE Get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

// A failed status query reads as stopped, so a service that cannot be queried is skipped before
// the stop and counted as stopped after it.
DWORD StateOf(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service, &status) ? status.dwCurrentState : SERVICE_STOPPED;
}

// Services are stopped one at a time in the order the key lists them, each waited for before the
// next; one that is still running at the deadline is reported, and the loop goes on.
void StopServices(SC_HANDLE manager, RestartReport& report) {
  for (const auto& name : ServiceNames()) {
    ServiceHandle service(OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS | SERVICE_STOP));
    if (service.Get() == nullptr || StateOf(service.Get()) == SERVICE_STOPPED) continue;
    SERVICE_STATUS status{};
    // The control's own result is not checked; the wait below decides whether the stop worked.
    ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    Clock& clock = CurrentClock();
    const std::uint64_t deadline = clock.TickMs() + kServiceStopLimitMs;
    while (StateOf(service.Get()) != SERVICE_STOPPED && clock.TickMs() < deadline) clock.Sleep(kServicePollMs);
    // The state is asked once more because the loop may have ended on the deadline just as the
    // service stopped.
    if (StateOf(service.Get()) == SERVICE_STOPPED) {
      ++report.servicesStopped;
    } else {
      report.problems.push_back("service " + text::Narrow(name) + " did not stop");
    }
  }
}

// Every service with an automatic Start value is started whatever its state; any StartServiceW
// failure, a service already running included, goes into the problems with GetLastError's code.
void StartAutomaticServices(SC_HANDLE manager, RestartReport& report) {
  for (const auto& name : ServiceNames()) {
    if (StartType(name) != SERVICE_AUTO_START) continue;
    ServiceHandle service(OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS | SERVICE_START));
    if (service.Get() != nullptr && StartServiceW(service.Get(), 0, nullptr)) {
      ++report.servicesStarted;
    } else {
      report.problems.push_back("service " + text::Narrow(name) + " did not start (error " +
                                std::to_string(GetLastError()) + ")");
    }
  }
}

// Each value is deleted before its command line starts, so a program that
// fails or restarts the machine again never runs twice.
void RunOnce(HKEY root, RestartReport& report) {
  registry::RegKey key;
  // KEY_ALL_ACCESS because values are deleted; a key that is missing or cannot be opened this way
  // means nothing to run.
  if (key.Open(root, service::kRunOnceKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
  std::vector<std::pair<std::u16string, std::u16string>> commands;
  // All values are read before any is deleted, because deleting while enumerating by index would
  // shift later values down and some would be skipped.
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    // On the way in, the buffer size in characters including the terminator; on the way out, the
    // name's length without it.
    DWORD length = REG_MAX_KEY_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    // Only the name is asked for, with no data buffer; ERROR_NO_MORE_ITEMS or any other failure
    // ends the enumeration.
    if (RegEnumValueW(key.Get(), i, name, &length, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::u16string commandLine;
    // A value GetString cannot read stays in the key and is neither run nor reported.
    if (registry::GetString(key.Get(), std::u16string_view(name, length), commandLine) == ERROR_SUCCESS) {
      commands.emplace_back(std::u16string(name, length), std::move(commandLine));
    }
  }
  for (const auto& [name, commandLine] : commands) {
    RegDeleteValueW(key.Get(), name.c_str());
    if (process::Spawn(process::SplitCommandLine(commandLine))) {
      ++report.runOnceStarted;
    } else {
      report.problems.push_back("RunOnce " + text::Narrow(name) + ": cannot start " + text::Narrow(commandLine));
    }
  }
}

// The requests this restart carries out, moved aside at its start so that
// one appended meanwhile lands in a new file of its own.
class TakenRequests {
 public:
  // The rename takes the whole file at once. If it fails, for example because there is no request
  // file, no path is kept, the count stays 0 and Consume does nothing.
  TakenRequests() {
    const auto requests = setupsupport::RestartRequestFile();
    taken_ = requests.parent_path() / (requests.filename().string() + ".taken");
    std::error_code ec;
    std::filesystem::rename(requests, taken_, ec);
    if (ec) {
      taken_.clear();
      return;
    }
    std::ifstream in(taken_);
    // One request per non-empty line; blank lines are not counted.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) ++count_;
    }
  }
  std::size_t Count() const { return count_; }
  // Done: the requests are gone.
  void Consume(RestartReport& report) {
    if (taken_.empty()) return;
    std::error_code ec;
    // remove returns false without an error when the file is already gone, and that case is not
    // reported.
    if (!std::filesystem::remove(taken_, ec) && ec) {
      report.problems.push_back("cannot remove the restart requests " + taken_.string() + ": " + ec.message());
    }
  }

 private:
  std::filesystem::path taken_;
  std::size_t count_ = 0;
};

}  // namespace

RestartReport RestartSysroot() {
  RestartReport report;
  TakenRequests requests;
  report.requestsCarriedOut = requests.Count();
  service::LogOffUser();
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager != nullptr) StopServices(manager, report);

  // Applied between the stop loop and the start loop, and also when no service manager could be
  // opened.
  report.fileOperations = files::ApplyPendingOperations();

  if (manager != nullptr) {
    StartAutomaticServices(manager, report);
    CloseServiceHandle(manager);
  } else {
    // Without a manager no service is stopped or started, and this single problem stands for both.
    report.problems.push_back("no service control manager");
  }
  RunOnce(HKEY_LOCAL_MACHINE, report);
  RunOnce(HKEY_CURRENT_USER, report);
  service::LogOnUser();
  // Done last, so the requests go only after every step has run, whatever problems those steps
  // left.
  requests.Consume(report);
  return report;
}

}  // namespace zk::restart
