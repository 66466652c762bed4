// A service program for the service stand-in's tests. It runs until the stop
// control; with "-stubborn" it only says it is stopping and stops at the
// control kReallyStop. Outside the service control manager, "-linger" says
// "ready" and runs until a stop request (SIGTERM), "-linger-deaf" ignores
// stop requests too.
#include "platform/service/service.h"
#include "platform/sync/event.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kReallyStop = 200;
constexpr DWORD kStubbornWaitHintMs = 1000;

bool stubborn = false;
SERVICE_STATUS_HANDLE statusHandle = nullptr;
std::unique_ptr<zk::Event> stop;

void Report(DWORD state, DWORD waitHint) {
  SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, state, SERVICE_ACCEPT_STOP, 0, 0, 0, waitHint};
  SetServiceStatus(statusHandle, &status);
}

DWORD Handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    Report(SERVICE_STOP_PENDING, kStubbornWaitHintMs);
    if (!stubborn) stop->Set();
  } else if (control == kReallyStop) {
    stop->Set();
  }
  return 0;
}

void Main(DWORD argc, WCHAR** argv) {
  statusHandle = RegisterServiceCtrlHandlerExW(argv[argc - 1], Handler, nullptr);
  if (statusHandle == nullptr) return;
  Report(SERVICE_RUNNING, 0);
  stop->Wait();
  Report(SERVICE_STOPPED, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "-linger", 7) == 0) {
    if (std::strcmp(argv[1], "-linger-deaf") == 0) ::signal(SIGTERM, SIG_IGN);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  stubborn = argc > 1 && std::strcmp(argv[1], "-stubborn") == 0;
  stop = std::make_unique<zk::Event>(zk::ResetMode::Manual);
  WCHAR any[] = u"";
  const SERVICE_TABLE_ENTRYW table[] = {{any, Main}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
