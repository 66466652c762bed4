// The driver store's INF copies: C:\Windows\Inf\oemNN.inf, each with the
// oemNN.pnf the system precompiles from it.
#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "platform/posix/regular_file.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The store keeps at most this many copies (oem0.inf to oem9999.inf).
constexpr unsigned kMaxOemNumber = 9999;

std::u16string StorePath(std::u16string_view name) {
  return zk::sysroot::InfDirectory() + u'\\' + std::u16string(name);
}

std::u16string PnfName(std::u16string_view infName) {
  std::u16string name(infName.substr(0, infName.rfind(u'.')));
  return name + u".pnf";
}

// The precompiled form keeps where the INF came from, as the system's does.
bool WritePnf(std::u16string_view infName, std::u16string_view sourceInf) {
  const auto host = zk::sysroot::HostPath(StorePath(PnfName(infName)));
  if (!host) return false;
  std::ofstream out(*host, std::ios::binary | std::ios::trunc);
  const std::string source = zk::text::Narrow(sourceInf);
  out << "PNF\r\n" << source << "\r\n";
  return static_cast<bool>(out);
}

// The stored copy whose bytes equal `bytes`, if any.
std::optional<std::u16string> StoredCopy(const std::string& bytes) {
  WIN32_FIND_DATAW found{};
  const std::u16string pattern = StorePath(u"oem*.inf");
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::u16string> match;
  do {
    const std::u16string name(found.cFileName);
    const auto host = zk::sysroot::HostPath(StorePath(name));
    if (host && zk::posix::ReadRegularFile(*host) == bytes) {
      match = name;
      break;
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return match;
}

// True only for a non-empty name that is not "." or ".." and has no backslash, slash or colon, so
// StorePath of it stays a direct child of the Inf folder.
bool BareName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == name.npos;
}

}  // namespace

extern "C" {

// The media location and type are ignored. Each failure sets the last error through FailWith. The
// full path is reported before a SP_COPY_NOOVERWRITE conflict is turned into a failure.
BOOL SetupCopyOEMInfW(const WCHAR* sourceInf, const WCHAR*, DWORD, DWORD copyStyle, WCHAR* destination,
                      DWORD destinationSize, DWORD* requiredSize, WCHAR** fileNamePart) {
  if (sourceInf == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const auto sourceHost = zk::sysroot::HostPath(sourceInf);
  if (!sourceHost) return FailWith(ERROR_PATH_NOT_FOUND);
  const auto bytes = zk::posix::ReadRegularFile(*sourceHost);
  std::error_code error;
  // Both checks must pass: the bytes must be readable and the host path must be a regular file.
  // Either one failing gives ERROR_FILE_NOT_FOUND.
  if (!bytes || !fs::is_regular_file(*sourceHost, error)) return FailWith(ERROR_FILE_NOT_FOUND);

  DWORD outcome = ERROR_SUCCESS;
  std::u16string name;
  // An identical stored copy is reused as it stands: nothing is copied and its .pnf is not
  // rewritten. With SP_COPY_NOOVERWRITE the error is only recorded here, so the caller still
  // receives that copy's path.
  if (auto stored = StoredCopy(*bytes)) {
    name = std::move(*stored);
    if ((copyStyle & SP_COPY_NOOVERWRITE) != 0) outcome = ERROR_FILE_EXISTS;
  } else {
    // Tries oem0.inf, oem1.inf and so on in turn. CopyFileW with fail-if-exists set claims a free
    // name or fails with ERROR_FILE_EXISTS, and the loop then moves to the next number. Any other
    // failure returns with CopyFileW's last error.
    for (unsigned number = 0;; ++number) {
      if (number > kMaxOemNumber) return FailWith(ERROR_FILE_EXISTS);
      name = u"oem" + zk::text::Widen(std::to_string(number)) + u".inf";
      const std::u16string target = StorePath(name);
      if (CopyFileW(sourceInf, target.c_str(), TRUE)) break;
      if (GetLastError() != ERROR_FILE_EXISTS) return FALSE;
    }
    // Only a newly made copy gets a .pnf. If writing it fails, the call reports ERROR_WRITE_FAULT.
    if (!WritePnf(name, sourceInf)) return FailWith(ERROR_WRITE_FAULT);
  }

  const std::u16string path = StorePath(name);
  // The size counts the terminator, so a 24-character path gives 25. It is set before the buffer
  // check, so a null or short destination still learns the size.
  if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>(path.size() + 1);
  if (destination != nullptr) {
    // A path that does not fit is never cut: a cut one names another file.
    if (destinationSize <= path.size()) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    path.copy(destination, path.size());
    destination[path.size()] = u'\0';
    // The path ends with the bare name, so its offset is the path length minus the name length.
    // For a 24-character path ending in "oem3.inf" (8 characters), the offset is 16.
    if (fileNamePart != nullptr) *fileNamePart = destination + (path.size() - name.size());
  }
  if (outcome != ERROR_SUCCESS) return FailWith(outcome);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Checks run in order: the name, the INF's presence, then any device bound to it unless forced.
// The INF is deleted before its .pnf.
BOOL SetupUninstallOEMInfW(const WCHAR* infFileName, DWORD flags, void*) {
  if (infFileName == nullptr || !BareName(infFileName)) return FailWith(ERROR_INVALID_PARAMETER);
  const std::u16string path = StorePath(infFileName);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return FailWith(ERROR_FILE_NOT_FOUND);
  if ((flags & SUOI_FORCEDELETE) == 0 && !zk::devices::NodesBoundTo(infFileName).empty()) {
    return FailWith(ERROR_INF_IN_USE_BY_DEVICES);
  }
  if (!DeleteFileW(path.c_str())) return FALSE;
  const std::u16string pnf = StorePath(PnfName(infFileName));
  // A missing .pnf is not an error. By this point the INF is already deleted, so any other failure
  // here returns FALSE with the INF gone.
  if (!DeleteFileW(pnf.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // extern "C"
