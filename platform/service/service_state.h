// What the service stand-in keeps beside the registry's service database:
// each service's reported status (a small file, replaced atomically, so any
// process of the sysroot reads it) and the socket its process takes control
// codes on.
#pragma once

#include "platform/win32/types.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zk::service::detail {

struct Status {
  DWORD state = 1;  // SERVICE_STOPPED
  DWORD checkPoint = 0;
  DWORD waitHint = 0;
  DWORD controlsAccepted = 0;
  pid_t pid = 0;
};

// The file-name form of a service name: ASCII letters folded, and nothing
// that could leave the folder. nullopt for a name the database refuses.
std::optional<std::string> FileKey(std::u16string_view name);

std::filesystem::path StatusFile(const std::string& key);
std::filesystem::path ControlSocket(const std::string& key);

// The status as reported; a service whose process has ended counts as stopped.
Status CurrentStatus(const std::string& key);
bool WriteStatus(const std::string& key, const Status& status);
// Changes the status as reported, under the service's lock, so that the
// starter and the started process never overwrite each other's report.
bool UpdateStatus(const std::string& key, const std::function<void(Status&)>& change);

std::u16string ServiceKeyPath(std::u16string_view name);
bool ServiceExists(std::u16string_view name);
bool MarkedForDelete(std::u16string_view name);
// A service marked for deletion goes once it is stopped. True when it is gone.
bool CompleteDeletion(std::u16string_view name);

// Environment entries that tell a started program which service it runs and
// where to report its first status.
inline constexpr const char* kServiceNameVariable = "ZK_SERVICE_NAME";
inline constexpr const char* kReadyFdVariable = "ZK_SERVICE_READY_FD";

}  // namespace zk::service::detail
