// A user's log-on: the machine's Run key starts its command lines.
#include "platform/process/command_line.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/win32/errors.h"

namespace zk::service {

int LogOnUser() {
  registry::RegKey run;
  if (run.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ) != 0) return 0;
  int started = 0;
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    if (RegEnumValueW(run.Get(), i, name, &length, &type, nullptr, &size) != 0) break;
    std::u16string commandLine;
    if (registry::GetString(run.Get(), std::u16string_view(name, length), commandLine) != 0) continue;
    if (process::Spawn(process::SplitCommandLine(commandLine))) ++started;
  }
  return started;
}

}  // namespace zk::service
