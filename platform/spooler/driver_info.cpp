// GetPrinterDriverDirectoryW and GetPrinterDriverW.
#include <cstring>

#include "platform/spooler/info_buffer.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {

namespace {

bool IsX64Environment(const WCHAR* environment) {
  // Null, empty, or the x64 name in any case all mean the one environment served.
  return environment == nullptr || *environment == u'\0' || text::EqualsNoCase(environment, kEnvironmentX64);
}

// Only the local machine is served, named by a null or empty server string.
bool IsLocalServer(const WCHAR* server) { return server == nullptr || *server == u'\0'; }

// The environment's folder: the version-3 folder without its last component.
std::u16string EnvironmentDirectory() {
  const std::u16string versionFolder = sysroot::DriverDirectory();
  // For example, "X\Y\Z" gives "X\Y". With no backslash, rfind yields npos and substr keeps the
  // whole string.
  return versionFolder.substr(0, versionFolder.rfind(u'\\'));
}

// A file of the version folder as a full path; a stored full path stays.
std::optional<std::u16string> DriverFilePath(const std::optional<std::u16string>& file) {
  // An absent file stays absent. A name containing a backslash is taken as already full, so only
  // bare names such as "a.dll" get the version folder prefixed.
  if (!file || file->find(u'\\') != std::u16string::npos) return file;
  return sysroot::DriverDirectory() + u"\\" + *file;
}

}  // namespace

}  // namespace zk::spooler::detail

BOOL GetPrinterDriverDirectoryW(const WCHAR* serverName, const WCHAR* environment, DWORD level, BYTE* buffer,
                                DWORD bufferSize, DWORD* needed) {
  using namespace zk::spooler::detail;
  // The checks run in this order, so a bad server name is reported before a bad environment or
  // level.
  if (!IsLocalServer(serverName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!IsX64Environment(environment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::u16string folder = EnvironmentDirectory();
  // needed is checked only after the name and level checks, so their errors take precedence over a
  // null needed.
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Bytes for the UTF-16 path plus its terminator: a 20-character folder needs 42.
  const DWORD size = static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t));
  *needed = size;
  if (buffer == nullptr || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, folder.c_str(), size);
  return TRUE;
}

BOOL GetPrinterDriverW(HANDLE printer, const WCHAR* environment, DWORD level, BYTE* buffer, DWORD bufferSize,
                       DWORD* needed) {
  using namespace zk::spooler;
  using namespace zk::spooler::detail;
  const auto record = HandlePrinter(printer, kReadRights);
  // Fails without setting an error here; whatever HandlePrinter left stands.
  if (!record) return FALSE;
  if (!IsX64Environment(environment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // A printer with no driver name and a driver name with no stored record both give
  // ERROR_UNKNOWN_PRINTER_DRIVER.
  const auto driver = record->driver ? ReadDriver(*record->driver) : std::nullopt;
  if (!driver) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  std::vector<std::u16string> dependents;
  // Each dependent file gets the same folder prefixing as the single files.
  for (const auto& file : driver->dependentFiles) dependents.push_back(*DriverFilePath(file));

  // All strings are laid out after room for the fixed structure. The total size is therefore known
  // before Fits checks it against the caller's buffer.
  InfoBuffer out(sizeof(DRIVER_INFO_3W));
  const auto name = out.Text(driver->name);
  const auto env = out.Text(std::u16string(kEnvironmentX64));
  const auto driverPath = out.Text(DriverFilePath(driver->driverFile));
  const auto dataFile = out.Text(DriverFilePath(driver->dataFile));
  const auto configFile = out.Text(DriverFilePath(driver->configFile));
  const auto helpFile = out.Text(DriverFilePath(driver->helpFile));
  const auto dependentFiles = out.MultiText(dependents);
  const auto monitor = out.Text(driver->monitor);
  const auto datatype = out.Text(driver->datatype);
  if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
  DRIVER_INFO_3W info{};
  info.cVersion = kDriverVersion3;
  // Pointers are built from offsets into the caller's buffer, so they stay valid for as long as
  // that buffer does. The structure itself is copied in last.
  info.pName = InfoBuffer::At<WCHAR>(buffer, name);
  info.pEnvironment = InfoBuffer::At<WCHAR>(buffer, env);
  info.pDriverPath = InfoBuffer::At<WCHAR>(buffer, driverPath);
  info.pDataFile = InfoBuffer::At<WCHAR>(buffer, dataFile);
  info.pConfigFile = InfoBuffer::At<WCHAR>(buffer, configFile);
  info.pHelpFile = InfoBuffer::At<WCHAR>(buffer, helpFile);
  info.pDependentFiles = InfoBuffer::At<WCHAR>(buffer, dependentFiles);
  info.pMonitorName = InfoBuffer::At<WCHAR>(buffer, monitor);
  info.pDefaultDataType = InfoBuffer::At<WCHAR>(buffer, datatype);
  out.Write(buffer, info);
  return TRUE;
}
