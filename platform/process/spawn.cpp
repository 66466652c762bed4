/*
 * Maps Windows program paths to host executables and back, and starts host programs with
 * posix_spawn. Spawn converts a Windows argument list to UTF-8 and hands it to SpawnHost.
 * SpawnHost builds argv and a merged environment, sends standard input and output to /dev/null and
 * reaps the child on a detached thread; each failure sets the last error. CreateProcessW splits a
 * command line into Spawn's arguments. GetCommandLineW rebuilds this process's line with
 * ProgramWindowsPath and QuoteArgument, so that splitting it again gives the same arguments.
 */
#include "platform/process/spawn.h"

#include "platform/process/command_line.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace zk::process {

namespace {

constexpr std::u16string_view kProgramSuffix = u".EXE";

// A ZK_BINDIR that is set but empty is treated as unset.
std::filesystem::path ProgramDirectory() {
  if (const char* folder = std::getenv("ZK_BINDIR"); folder != nullptr && *folder != '\0') return folder;
  return sysroot::LibraryDirectory().parent_path() / "bin";
}

// Carries only the pid of a started program; CreateProcessW gives one object out as both the
// process handle and the thread handle.
class ProcessObject final : public sync::KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

}  // namespace

// Tries two mappings in order. First, NAME.EXE directly in the system folder (compared without
// case) becomes ProgramDirectory()/NAME when that file is executable, so tool.exe becomes
// BINDIR/tool. Otherwise the sysroot's own mapping is used, again only when the result is
// executable.
std::optional<std::filesystem::path> ProgramHostPath(std::u16string_view windowsPath) {
  const auto slash = windowsPath.find_last_of(u'\\');
  if (slash != std::u16string_view::npos && text::EqualsNoCase(windowsPath.substr(0, slash), sysroot::SystemDirectory())) {
    std::u16string_view name = windowsPath.substr(slash + 1);
    // The name must be longer than the suffix, so ".EXE" alone names no program.
    if (name.size() > kProgramSuffix.size() &&
        text::EqualsNoCase(name.substr(name.size() - kProgramSuffix.size()), kProgramSuffix)) {
      name.remove_suffix(kProgramSuffix.size());
      const auto utf8 = text::Utf16ToUtf8(name);
      // A name holding '/' would point into another folder once joined as a host path.
      if (utf8 && name.find_first_of(u"/\\") == std::u16string_view::npos) {
        const auto program = ProgramDirectory() / *utf8;
        if (::access(program.c_str(), X_OK) == 0) return program;
      }
    }
  }
  const auto host = sysroot::HostPath(windowsPath);
  if (host && ::access(host->c_str(), X_OK) == 0) return host;
  return std::nullopt;
}

// A sysroot path maps first. Otherwise only a program whose folder, with links resolved, is the
// program folder gets the system-folder form with ".EXE" appended: BINDIR/tool becomes
// SYSTEM\tool.EXE.
std::optional<std::u16string> ProgramWindowsPath(const std::filesystem::path& hostProgram) {
  if (auto inSysroot = sysroot::WindowsPath(hostProgram)) return inSysroot;
  std::error_code error;
  const auto folder = std::filesystem::weakly_canonical(hostProgram.parent_path(), error);
  if (error || folder != std::filesystem::weakly_canonical(ProgramDirectory(), error) || error) return std::nullopt;
  const auto name = text::Utf8ToUtf16(hostProgram.filename().string());
  if (!name || name->empty()) return std::nullopt;
  return sysroot::SystemDirectory() + u"\\" + *name + std::u16string(kProgramSuffix);
}

// kill(pid, 0) failing with ESRCH means there is no such pid; any other failure still counts as
// existing. The state letter after the command name's ')' marks a zombie (Z) or dead (X) process.
// An unreadable stat counts as not running, while a line without ')' or too short counts as
// running.
bool IsRunning(pid_t pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || (line[close + 2] != 'Z' && line[close + 2] != 'X');
}

std::optional<pid_t> Spawn(const std::vector<std::u16string>& args, const std::vector<std::string>& environment,
                           Inherit inherit) {
  if (args.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto program = ProgramHostPath(args[0]);
  if (!program) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::vector<std::string> arguments;
  // args[0] is not passed on as an argument: argv[0] becomes the host path in SpawnHost.
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto arg = text::Utf16ToUtf8(args[i]);
    if (!arg) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    arguments.push_back(std::move(*arg));
  }
  return SpawnHost(*program, arguments, environment, inherit);
}

std::optional<pid_t> SpawnHost(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment, Inherit inherit) {
  if (!program.is_absolute() || ::access(program.c_str(), X_OK) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argvPointers;
  for (auto& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& extra : environment) {
    // The name keeps its '=', so an extra "PATH=x" replaces PATH but not PATHX. When two extras
    // share a name, the later one wins.
    const auto name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  std::vector<char*> envPointers;
  for (auto& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);
  // No input and no output of the starter's: a started program has its own
  // (a starter that reads its own output to the end would wait for it).
  // Standard error stays, for diagnostics.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Whatever else the starter left open without close-on-exec (a
  // descriptor it hands over on purpose, or one opened carelessly) is
  // closed in the child unless the caller keeps it.
  if (inherit == Inherit::kStandardOnly) posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // Every spawn failure reads as ERROR_FILE_NOT_FOUND to the caller.
  if (error != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  // Reaped here, so that an ended child is seen as ended by everyone.
  std::thread([pid] {
    int status = 0;
    // Retried only on EINTR; any other failure of waitpid ends the thread.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

}  // namespace zk::process

// application, when given, replaces the first argument of the split command line, or becomes the
// only argument. The pid serves as both the process id and the thread id.
BOOL CreateProcessW(const WCHAR* application, WCHAR* commandLine, BOOL, DWORD, const WCHAR*,
                    PROCESS_INFORMATION* information) {
  if (commandLine == nullptr && application == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> args =
      commandLine != nullptr ? zk::process::SplitCommandLine(commandLine) : std::vector<std::u16string>{};
  if (application != nullptr) {
    if (args.empty()) args.emplace_back();
    args[0] = application;
  }
  const auto pid = zk::process::Spawn(args);
  if (!pid) return FALSE;
  if (information != nullptr) {
    auto object = std::make_shared<zk::process::ProcessObject>(*pid);
    information->hProcess = zk::sync::OpenHandle(object);
    information->hThread = zk::sync::OpenHandle(object);
    information->dwProcessId = static_cast<DWORD>(*pid);
    information->dwThreadId = static_cast<DWORD>(*pid);
  }
  return TRUE;
}

const WCHAR* GetCommandLineW() {
  // Built once, on the first call; later calls return the same buffer.
  static const std::u16string line = [] {
    // Arguments that are no UTF-8 have no Windows form: they read as empty.
    const auto wide = [](const std::string& utf8) { return zk::text::Utf8ToUtf16(utf8).value_or(std::u16string()); };
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(std::move(arg));
    std::error_code error;
    // The program is named by /proc/self/exe. When that cannot be read, argv[0] is used instead.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::optional<std::u16string> windows;
    if (!error) windows = zk::process::ProgramWindowsPath(program);
    if (!windows) windows = wide(!error ? program.string() : args.empty() ? std::string() : args.front());
    std::u16string text = zk::process::QuoteArgument(*windows);
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::u16string arg = wide(args[i]);
      // A plain argument goes bare; an empty one is quoted as "" so that a later split keeps it.
      const bool plain = !arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos;
      text += u' ';
      text += plain ? arg : zk::process::QuoteArgument(arg);
    }
    return text;
  }();
  return line.c_str();
}
