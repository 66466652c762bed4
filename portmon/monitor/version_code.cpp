/*
 * Maps the Windows version to a small code and keeps it in an atomic, where 0 means not yet known.
 * A result of -1 is never stored, so on such systems every call runs GetVersionExW again.
 * ForgetVersionCode clears the cache.
 */
#include "portmon/monitor/version_code.h"

#include "platform/osversion/osversion.h"

#include <atomic>

namespace zk::portmon {
namespace {

std::atomic<int> gCached{0};

int Compute() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return -1;
  if (info.dwMajorVersion < 3 || info.dwMajorVersion >= 6) return 207;
  if (info.dwMajorVersion < 5) return -1;
  if (info.dwMinorVersion == 0) return 103;
  if (info.dwMinorVersion != 2) return 104;
  if (info.wProductType == VER_NT_WORKSTATION) return 201;
  if (info.wProductType == VER_NT_SERVER || info.wProductType == VER_NT_DOMAIN_CONTROLLER) return 202;
  return -1;
}

}  // namespace

int ReducedVersionCode() {
  if (const int cached = gCached.load(); cached != 0) return cached;
  const int code = Compute();
  if (code != -1) gCached = code;
  return code;
}

void ForgetVersionCode() { gCached = 0; }

}  // namespace zk::portmon
