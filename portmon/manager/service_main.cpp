/*
 * Runs the manager under the service control manager. RunAsService creates the stop event and
 * gives the dispatcher a one-entry table; ServiceMain registers Handler and runs ManagerService
 * until that event is set; Handler answers a stop control with stop-pending and sets the event.
 * All three share one process-wide ServiceRun, whose event must exist before the dispatcher calls
 * ServiceMain.
 */
#include "portmon/manager/service_main.h"

#include "platform/service/service.h"
#include "platform/sync/event.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/manager/manager_service.h"
#include "product/product_build.h"

#include <memory>
#include <string>

namespace zk::manager {

namespace {

// The stop is quick: the listener ends its connections and returns.
constexpr DWORD kStopWaitHintMs = 100;

// State shared between the dispatcher's thread, ServiceMain and Handler.
struct ServiceRun {
  SERVICE_STATUS_HANDLE status = nullptr;
  std::unique_ptr<Event> stop;
};

// A function-local static, created on first use.
ServiceRun& Current() {
  static ServiceRun run;
  return run;
}

void Report(DWORD state, DWORD accepted, DWORD waitHint, DWORD exitCode = 0) {
  // Fields in order: type, state, accepted controls, Win32 exit code, service exit code 0,
  // checkpoint 0, wait hint.
  SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, state, accepted, exitCode, 0, 0, waitHint};
  SetServiceStatus(Current().status, &status);
}

// Every control other than stop is ignored and answered with 0.
DWORD Handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    Report(SERVICE_STOP_PENDING, 0, kStopWaitHintMs);
    Current().stop->Set();
  }
  return 0;
}

void ServiceMain(DWORD, WCHAR**) {
  const std::u16string name(product::CurrentBuild().runtime.serviceName);
  Current().status = RegisterServiceCtrlHandlerExW(name.c_str(), Handler, nullptr);
  // Without a status handle no state can be reported, so the service just returns.
  if (Current().status == nullptr) return;
  ManagerService service;
  // The ready callback reports running only once the pipe listens, and accepts the stop control
  // from then on.
  const bool served = service.Run(Current().stop->Handle(), [] { Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0); });
  // A pipe that could not be served gives exit code 1.
  Report(SERVICE_STOPPED, 0, 0, served ? 0 : 1);
}

}  // namespace

std::optional<int> RunAsService() {
  Current().stop = std::make_unique<Event>(ResetMode::Manual);
  std::u16string name(product::CurrentBuild().runtime.serviceName);
  const SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
  // The dispatcher call returns only after the service has stopped; success makes exit code 0.
  if (StartServiceCtrlDispatcherW(table)) return 0;
  // This error means no service control manager started the program, which the caller learns from
  // nullopt.
  if (GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return std::nullopt;
  return 1;
}

}  // namespace zk::manager
