// ZK710StatusMonitor: watches one ZK-710 printer from the notification
// area. "-s" starts hidden, "-i" on the printer-selection tab. With
// ZK_DESKTOP=1 and a display its windows are real windows of the display.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/desktop/ui_hosts.h"
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "product/product_build.h"
#include "statusmonitor/library_binding.h"
#include "statusmonitor/main_form.h"
#include "statusmonitor/printer_access.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/start_up.h"

namespace {

using namespace zk::statmon;

// Help and refusal text for the program: AsksForHelp prints it through ShowUsage, and
// RefuseArguments prints it with the reason for the refusal.
constexpr zk::process::ProgramUsage kUsage{
    "ZK710StatusMonitor",
    "usage: ZK710StatusMonitor [-s | -i]\n"
    "Watches one ZK-710 printer from the notification area (a tray host must run).\n"
    "-s starts with the icon only, -i on the printer-selection tab (either in any case).\n"
    "With ZK_DESKTOP=1 and a display its windows are real windows of the display.\n"};

// Joins every argument after the program name into one UTF-16 line with single spaces, for
// StartModeOf. For example, argv {"prog", "-s"} gives u"-s", and no arguments give an empty line.
std::u16string CommandLine(int argc, char** argv) {
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += u' ';
    line += zk::text::Widen(argv[i]);
  }
  return line;
}

// Finds the folder of the running executable through the /proc/self/exe link. If that link cannot
// be read, it falls back to argv0 made absolute against the working folder.
std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::absolute(argv0, error) : self).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = zk::process::Arguments(argc, argv);
  if (zk::process::AsksForHelp(arguments)) return zk::process::ShowUsage(kUsage);
  const StartMode startMode = StartModeOf(CommandLine(argc, argv));
  // Any argument that StartModeOf does not turn into a mode is refused. An empty line still means
  // a normal start.
  if (startMode == StartMode::kNormal && !arguments.empty()) {
    return zk::process::RefuseArguments(kUsage, "takes \"-s\" or \"-i\" alone");
  }

  const InstanceLock lock = TakeInstanceLock(InstanceLockFolder());
  // This user's instance already runs, so this one exits quietly with 0.
  if (lock.outcome == InstanceLock::Outcome::kRunning) return 0;  // this user's instance runs
  if (lock.outcome == InstanceLock::Outcome::kFailed) {
    // errno is saved before fprintf, which may change it.
    const int error = errno;
    std::fprintf(stderr, "ZK710StatusMonitor: cannot take its single-instance lock %s: %s\n", lock.name.c_str(),
                 std::strerror(error));
    return 1;
  }

  // Tests act on the windows from another process; people see them on the desktop.
  auto hosts = zk::desktop::StartUiHosts();
  if (!hosts) return 1;
  const std::u16string caption(zk::product::CurrentBuild().shown.statusMonitorCaption);

  const std::filesystem::path programFolder = ProgramFolder(argv[0]);
  const std::filesystem::path iniPath = IniPathOf(ProgramSysrootFolder(programFolder));
  RightsTable rights{};
  // Rights come from the ini file under the program's sysroot folder. The same table and path go
  // on to the form.
  RightsLoad(iniPath, rights);
  const bool isAdministrator = UserIsAdministrator();

  MonitorState state;
  const LibraryNames names = LibraryNames::Installed();
  state.usbLibraryPresent = LibraryFilePresent(names.usb);
  state.netLibraryPresent = LibraryFilePresent(names.net);
  // With neither the USB nor the network library installed, there is nothing to watch, so the
  // program tells the user and exits with 0.
  if (!state.usbLibraryPresent && !state.netLibraryPresent) {
    MessageBoxW(nullptr, std::u16string(kBothLibrariesMissingText).c_str(), caption.c_str(), MB_ICONERROR);
    return 0;
  }
  if (const auto warning = RightsWarning(isAdministrator, rights)) {
    const int answer =
        MessageBoxW(nullptr, std::u16string(*warning).c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION);
    // Cancel on the rights warning ends the program without showing the form.
    if (answer != IDOK) return 0;
  }

  MainForm form(state, {startMode, iniPath, programFolder, isAdministrator, rights}, names);
  if (!form.Load()) return 0;
  const int code = form.Run();
  // The UI hosts are released once the message loop has ended.
  hosts = {};
  return code;
}
