// install: installs the application its information file describes
// (install.INF next to it), "/r" asks to remove it again. With ZK_DESKTOP=1
// its windows are real windows of the display.
#include "platform/desktop/ui_hosts.h"
#include "platform/loader/loader.h"
#include "platform/process/program_usage.h"
#include "platform/shell/shell_folders.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/user_language.h"
#include "platform/text/ansi.h"
#include "platform/text/utf.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/installer_main.h"
#include "setup/installer/system_folders.h"

#include <array>
#include <string>

namespace {

constexpr zk::process::ProgramUsage kProgramUsage{
    "install",
    "usage: install [/r]\n"
    "Installs the application its information file (install.INF beside the program) describes;\n"
    "/r asks to remove it again. With ZK_DESKTOP=1 its windows show on the display.\n"
    "The sysroot is $ZK_ROOT.\n"};

}  // namespace

int main(int argc, char** argv) {
  using namespace zk::installer;
  // The rest of the command line is the system's: read as the system reads it.
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  // Tests act on the windows from another process; people see them on the desktop.
  const auto hosts = zk::desktop::StartUiHosts();
  if (!hosts) return kExitCode;

  Session session;
  session.plan.codePage = zk::sysroot::AnsiCodePage();
  session.language = zk::system::UserLanguage();
  const unsigned codePage = session.plan.codePage;
  // A machine that has never had its shell folders gets them, as Windows
  // has them from its first start.
  if (ShellFolder(codePage, false, "Programs").empty()) zk::shell::PublishShellFolders();

  // The arguments arrive one by one; the program reads them as one line.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += zk::text::Utf16ToAnsiReplacing(zk::text::Widen(argv[i]), codePage);
  }
  std::array<WCHAR, kMaxPath> own{};
  const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
  std::string ownPath =
      length > 0 && length < own.size() ? zk::text::Utf16ToAnsi(std::u16string_view(own.data(), length), codePage)
                                              .value_or(std::string())
                                        : std::string();
  if (ownPath.empty()) {
    // A program outside the sysroot runs as the system folder's copy.
    ownPath = SystemFolder(codePage) + "\\install.exe";
  }
  return InstallerMain(session, ownPath, commandLine);
}
