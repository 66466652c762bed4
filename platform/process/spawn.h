// Starting programs of the sysroot: a Windows program path maps to a host
// program, which starts with posix_spawn and an argument vector (never a
// shell). The system folder's programs (C:\Windows\System32\NAME.EXE) are
// the project's programs: $ZK_BINDIR/NAME, else the bin folder beside the
// library folder.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/types.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::process {

std::optional<std::filesystem::path> ProgramHostPath(std::u16string_view windowsPath);
// The other way: a program of the sysroot by its Windows path, one of the
// project's programs as the system folder's NAME.EXE; nullopt for a program
// elsewhere on the host.
std::optional<std::u16string> ProgramWindowsPath(const std::filesystem::path& hostProgram);

// What a started program inherits of the starter's descriptors besides
// its standard input, output (both /dev/null) and error (shared).
enum class Inherit {
  kOpenDescriptors,  // those open without close-on-exec (a hand-over)
  kStandardOnly,     // nothing more
};

// Starts the program named by args[0] (a Windows path) with the remaining
// arguments and the extra "NAME=value" environment entries; the child is
// reaped when it ends. nullopt with the last error set.
std::optional<pid_t> Spawn(const std::vector<std::u16string>& args, const std::vector<std::string>& environment = {},
                           Inherit inherit = Inherit::kOpenDescriptors);

// The same for a host program named by its absolute path, with arguments
// passed as they are (UTF-8).
std::optional<pid_t> SpawnHost(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment = {},
                               Inherit inherit = Inherit::kOpenDescriptors);

// Whether a process of this machine is still running (not ended, not a
// zombie).
bool IsRunning(pid_t pid);

}  // namespace zk::process

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// The command line's first argument names the program when `application`
// is null. Inherited handles, creation flags, environment and start-up
// information are not kept. ERROR_FILE_NOT_FOUND for a program that does
// not map to a host program.
BOOL CreateProcessW(const WCHAR* application, WCHAR* commandLine, BOOL inheritHandles, DWORD creationFlags,
                    const WCHAR* currentDirectory, PROCESS_INFORMATION* information);

// The running program's command line, as CreateProcessW would take it to
// start the program again: the program's Windows path (ProgramWindowsPath;
// its host path when it has none) quoted, then its arguments, each quoted
// when it is empty or holds a blank or a quote. Valid for the process's life.
const WCHAR* GetCommandLineW();
