// Helpers for tests that run services: the test service program's image
// path and a bounded wait for a real process to change a service's state.
#pragma once

#include "platform/service/service.h"
#include "platform/sysroot/sysroot.h"

#include <chrono>
#include <string>
#include <thread>

namespace zk::test {

inline constexpr DWORD kReallyStop = 200;

// The test service program as the system folder's program.
inline std::u16string TestServiceImage(const std::u16string& arguments = u"") {
  std::u16string image = u"\"" + sysroot::SystemDirectory() + u"\\zktestsvc.EXE\"";
  return arguments.empty() ? image : image + u" " + arguments;
}

// Asks until `done` holds, briefly pausing between asks; false after a bound
// meant only for a broken test.
template <class Done>
bool AwaitProcessState(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline DWORD StateOf(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

inline bool ServiceGone(SC_HANDLE manager, const WCHAR* name) {
  SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS);
  if (service == nullptr) return true;
  CloseServiceHandle(service);
  return false;
}

// Stops a service a failed test may have left running, stubborn or not.
inline void StopLeftOver(SC_HANDLE manager, const WCHAR* name) {
  SC_HANDLE s = OpenServiceW(manager, name, SERVICE_ALL_ACCESS);
  if (s == nullptr) return;
  SERVICE_STATUS status{};
  ControlService(s, kReallyStop, &status);
  ControlService(s, SERVICE_CONTROL_STOP, &status);
  AwaitProcessState([&] { return StateOf(s) == SERVICE_STOPPED || StateOf(s) == 0; });
  CloseServiceHandle(s);
}

}  // namespace zk::test
