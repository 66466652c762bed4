#include "platform/service/service_state.h"

#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace zk::service::detail {

namespace {

constexpr std::u16string_view kDeleteFlagValue = u"DeleteFlag";
// Counted in UTF-16 units.
constexpr std::size_t kMaxServiceName = 256;

}  // namespace

std::optional<std::string> FileKey(std::u16string_view name) {
  // Refuses empty or over-long names, path separators, embedded NULs and the two dot names; for
  // example "A\B" and ".." give nullopt.
  if (name.empty() || name.size() > kMaxServiceName || name.find_first_of(u"/\\") != std::u16string_view::npos ||
      name.find(u'\0') != std::u16string_view::npos || name == u"." || name == u"..") {
    return std::nullopt;
  }
  auto utf8 = text::Utf16ToUtf8(name);
  if (!utf8) return std::nullopt;
  for (char& c : *utf8) {
    // Only ASCII letters are folded ("MySvc" becomes "mysvc"); UTF-8 bytes of other characters are
    // left as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return utf8;
}

std::filesystem::path StatusFile(const std::string& key) { return sysroot::StateDirectory("services") / (key + ".status"); }

std::filesystem::path ControlSocket(const std::string& key) {
  return sysroot::RunDirectory() / "services" / (key + ".control");
}

namespace {

Status ReportedStatus(const std::string& key) {
  Status s;
  std::ifstream in(StatusFile(key));
  // A missing or malformed file reads as the default stopped status.
  if (!(in >> s.state >> s.checkPoint >> s.waitHint >> s.controlsAccepted >> s.pid)) return Status{};
  return s;
}

}  // namespace

bool UpdateStatus(const std::string& key, const std::function<void(Status&)>& change) {
  std::error_code error;
  std::filesystem::create_directories(StatusFile(key).parent_path(), error);
  // The lock sits on a separate file because WriteStatus replaces the status file by rename, so a
  // lock on the status file itself would not carry over to the new one. The lock is released when
  // the descriptor closes on return.
  const posix::UniqueFd lock(::open((StatusFile(key).string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock || !posix::LockExclusive(lock.Get())) return false;
  Status s = ReportedStatus(key);
  change(s);
  return WriteStatus(key, s);
}

Status CurrentStatus(const std::string& key) {
  Status s = ReportedStatus(key);
  if (s.state != SERVICE_STOPPED && !process::IsRunning(s.pid)) {
    const pid_t ended = s.pid;
    // The pid is compared again under the lock, so a start recorded meanwhile by another process
    // is not wiped.
    UpdateStatus(key, [&](Status& now) {
      if (now.pid == ended) now = Status{};
    });
    s = Status{};
  }
  return s;
}

bool WriteStatus(const std::string& key, const Status& status) {
  std::error_code error;
  const auto file = StatusFile(key);
  std::filesystem::create_directories(file.parent_path(), error);
  // The pid in the temporary name keeps two processes writing the same key from sharing one
  // temporary file.
  const auto temporary = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << status.state << ' ' << status.checkPoint << ' ' << status.waitHint << ' ' << status.controlsAccepted
        << ' ' << status.pid << '\n';
    if (!out) return false;
  }
  std::filesystem::rename(temporary, file, error);
  return !error;
}

std::u16string ServiceKeyPath(std::u16string_view name) { return std::u16string(kServicesKey) + u"\\" + std::u16string(name); }

bool ServiceExists(std::u16string_view name) {
  registry::RegKey key;
  return key.Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(name), KEY_QUERY_VALUE) == 0;
}

bool MarkedForDelete(std::u16string_view name) {
  registry::RegKey key;
  DWORD flag = 0;
  return key.Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(name), KEY_QUERY_VALUE) == 0 &&
         registry::GetDword(key.Get(), kDeleteFlagValue, flag) == 0 && flag != 0;
}

bool CompleteDeletion(std::u16string_view name) {
  const auto key = FileKey(name);
  if (!key) return false;
  // For a service not marked, true only when its key is already absent.
  if (!MarkedForDelete(name)) return !ServiceExists(name);
  // A marked service whose process still runs is kept.
  if (CurrentStatus(*key).state != SERVICE_STOPPED) return false;
  registry::RegKey services;
  if (services.Open(HKEY_LOCAL_MACHINE, kServicesKey, KEY_ALL_ACCESS) != 0) return false;
  if (RegDeleteTreeW(services.Get(), std::u16string(name).c_str()) != 0) return false;
  std::error_code error;
  std::filesystem::remove(StatusFile(*key), error);
  return true;
}

}  // namespace zk::service::detail
