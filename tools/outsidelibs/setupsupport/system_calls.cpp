// The system: ordinals 1 GetOsCode, 2 GetLastStatus, 3 CheckEnvironment, 4
// RestartWindows and 72 NotifySystemFolder.
#include "platform/loader/ordinal_export.h"
#include "platform/osversion/osversion.h"
#include "platform/registry/registry.h"
#include "platform/spooler/monitor_host.h"
#include "platform/sysroot/sysroot.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "setup/wizard/os_names.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <fstream>

using namespace zk::setupsupport;
namespace setup = zk::setup;
namespace spooler = zk::spooler;
namespace sysroot = zk::sysroot;
namespace text = zk::text;

namespace zk::setupsupport {
namespace {

// OS numbers of the x64 systems.
constexpr int kX64Numbers[] = {8, 9, 11, 13, 15, 16, 18, 19};

bool IsX64Number(int number) {
  for (int x64 : kX64Numbers) {
    if (x64 == number) return true;
  }
  return false;
}

}  // namespace

std::int32_t RunningOsCode() {
  // The x64 build's view: each version's x64 name; later versions than the
  // table knows read as its last ones.
  const os::OsVersion v = os::CurrentOsVersion();
  const bool server = v.productType != VER_NT_WORKSTATION;
  int number = 4;  // NT
  if (v.major == 5 && v.minor == 0) number = 5;
  if (v.major == 5 && v.minor >= 1) number = server ? 9 : 8;
  if (v.major == 6 && v.minor == 0) number = server ? 13 : 11;
  if (v.major == 6 && v.minor == 1) number = server ? 16 : 15;
  if ((v.major == 6 && v.minor >= 2) || v.major > 6) number = server ? 19 : 18;
  return number << 8;
}

bool SameEnvironmentAsRunning(std::int32_t osCode) { return IsX64Number(setup::OsNumber(static_cast<std::uint32_t>(osCode))); }

std::vector<std::u16string> SubKeys(std::u16string_view path) {
  std::vector<std::u16string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return names;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

std::vector<std::u16string> ListDrivers() { return SubKeys(spooler::kDriversKeyX64); }

DWORD DeleteKeyTree(std::u16string_view parent, std::u16string_view name) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(parent).c_str(), 0, KEY_ALL_ACCESS, &key);
  if (opened != ERROR_SUCCESS) return static_cast<DWORD>(opened);
  const LONG removed = RegDeleteTreeW(key, std::u16string(name).c_str());
  RegCloseKey(key);
  return static_cast<DWORD>(removed);
}

}  // namespace zk::setupsupport

extern "C" {

std::int32_t GetOsCode() {
  Enter(1);
  return RunningOsCode();
}
ZK_ORDINAL_EXPORT(1, GetOsCode);

std::uint32_t GetLastStatus(std::int32_t* detail) {
  const Status status = LastStatus();
  if (detail != nullptr) *detail = status.detail;
  return status.error;
}
ZK_ORDINAL_EXPORT(2, GetLastStatus);

// Printers can be installed: the spooler runs and the caller may
// administer it (5 otherwise).
std::int32_t CheckEnvironment() {
  if (const auto fault = Enter(3)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (!spooler::CallerIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  return Succeed();
}
ZK_ORDINAL_EXPORT(3, CheckEnvironment);

// Asks for a restart: the request is written to <state>/setupsupport/restart,
// where the sysroot's restart tool (or a test) finds it; the tool takes the
// requests it carries out away.
std::int32_t RestartWindows() {
  if (const auto fault = Enter(4)) return 0;
  std::error_code ec;
  std::filesystem::create_directories(StateFolder(), ec);
  std::ofstream out(RestartRequestFile(), std::ios::app);
  out << "restart\n";
  return out ? Succeed() : Fail(ERROR_ACCESS_DENIED);
}
ZK_ORDINAL_EXPORT(4, RestartWindows);

// Tells the shell a system folder changed: recorded, one line per call, in
// <state>/setupsupport/notified.
std::int32_t NotifySystemFolder(Text folder, std::int32_t /*bufferBytes*/) {
  if (const auto fault = Enter(72)) return 0;
  if (View(folder).empty()) return Fail(ERROR_INVALID_PARAMETER);
  std::error_code ec;
  std::filesystem::create_directories(StateFolder(), ec);
  std::ofstream out(StateFolder() / "notified", std::ios::app);
  out << text::Narrow(View(folder)) << '\n';
  return out ? Succeed() : Fail(ERROR_ACCESS_DENIED);
}
ZK_ORDINAL_EXPORT(72, NotifySystemFolder);

}  // extern "C"
