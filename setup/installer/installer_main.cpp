/*
 * Dispatches one run of the installer by its command line. InstallerMain turns away systems older
 * than kLeastMajorVersion, derives the base folder and program name, and reads the information
 * file into the session's plan before any mode runs, since every mode uses its title, code page
 * and folders. With no recognised mode, Install runs the wizard and reports how it ended. "/r" has
 * RequestUninstall start a system-folder copy with "x" and this program's path. "x" runs the
 * uninstall window against the folder of that path.
 */
#include "setup/installer/installer_main.h"

#include "platform/fileapi/fileapi.h"
#include "platform/clock/clock.h"
#include "platform/osversion/osversion.h"
#include "platform/process/spawn.h"
#include "platform/windows/shell_notify.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/inf_reader.h"
#include "setup/installer/install_wizard.h"
#include "setup/installer/system_folders.h"
#include "setup/installer/uninstall.h"

namespace zk::installer {

namespace {

// The uninstall run waits this long so that the requesting instance ends.
constexpr std::uint32_t kRequestEndMs = 1500;

// After the wizard, a completed install with an openTarget opens that file, joined onto the
// install folder, with the install folder as working directory; a target that cannot be joined is
// skipped without a message.
void Install(Session& session) {
  RunInstallWizard(session);
  const InstallPlan& plan = session.plan;
  if (!plan.completed) {
    ShowText(session, nullptr, Caption::kTitle, MB_OK | MB_ICONINFORMATION, TextId::kInstallInterrupted);
    return;
  }
  ShowText(session, nullptr, Caption::kTitle, MB_OK | MB_ICONINFORMATION, TextId::kInstallCompleted);
  if (plan.openTarget.empty()) return;
  std::string target = plan.installFolder;
  if (!AppendPath(target, plan.openTarget, plan.codePage)) return;
  const std::u16string file = Wide(session, target);
  const std::u16string folder = Wide(session, plan.installFolder);
  ShellExecuteW(nullptr, u"open", file.c_str(), nullptr, folder.c_str(), SW_SHOW);
}

// "/r": confirm, copy the program into the system folder and start the
// copy with "x" and this program's path.
void RequestUninstall(Session& session) {
  const InstallPlan& plan = session.plan;
  std::string question = FormatText(TextId::kWillUninstall, session.language, plan.codePage, plan.title);
  if (plan.tsr) question += LoadText(TextId::kCloseResident, session.language, plan.codePage);
  if (ShowMessage(session, nullptr, question, Caption::kTitle, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
  std::string copy = SystemFolder(plan.codePage);
  // named is false when the system folder is unknown or the program name cannot be appended, and
  // then no copy is attempted.
  const bool named = !copy.empty() && AppendPath(copy, plan.ownFileName, plan.codePage);
  // A copy that failed would leave an older program of that name to run.
  if (!named || !CopyFileW(Wide(session, plan.ownPath).c_str(), Wide(session, copy).c_str(), FALSE) ||
      !process::Spawn({Wide(session, copy), u"x", Wide(session, plan.ownPath)})) {
    ShowText(session, nullptr, Caption::kDefault, MB_OK | MB_ICONERROR, TextId::kUninstallerFailed);
  }
}

// "x": the uninstall window, then this copy deleted at the next restart.
void RunUninstall(Session& session, std::string_view ownPath) {
  CurrentClock().Sleep(kRequestEndMs);
  // For "x", baseFolder is the folder of the path after "x", so the uninstall works on the
  // original program's folder, not on the system-folder copy that is running.
  session.plan.installFolder = session.plan.baseFolder;
  RunUninstallDialog(session);
  // ownPath here is the running copy's own path, not the path given after "x".
  DeleteOnReboot(session, ownPath);
}

}  // namespace

int InstallerMain(Session& session, std::string_view ownPath, std::string_view commandLine) {
  InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  if (os::CurrentOsVersion().major < kLeastMajorVersion) {
    ShowText(session, nullptr, Caption::kDefault, MB_OK | MB_ICONERROR, TextId::kOldWindows);
    return kExitCode;
  }
  plan.ownPath = std::string(ownPath);
  std::string_view line = commandLine;
  // Only one leading '/' is dropped and only the next character picks the mode, so "/r", "r", "/R"
  // and "R" all request the uninstall, and an empty line installs.
  if (!line.empty() && line.front() == '/') line.remove_prefix(1);
  const char mode = line.empty() ? '\0' : line.front();
  // For "x", substr(2) skips the "x" and the space that main puts between arguments: "x
  // C:\App\install.exe" gives basePath "C:\App\install.exe"; the min keeps a bare "x" from going
  // out of range and gives an empty basePath.
  const std::string basePath(mode == 'x' ? line.substr(std::min<std::size_t>(2, line.size())) : ownPath);
  const std::size_t last = LastSeparator(basePath, codePage);
  // baseFolder keeps its final separator: "C:\App\install.exe" gives "C:\App\"; a path without a
  // separator gives an empty folder.
  plan.baseFolder = last == npos ? std::string() : basePath.substr(0, last + 1);
  plan.ownFileName = std::string(LeafName(basePath, codePage));
  // The information file is looked up from basePath, so an "x" run reads the original program's
  // file; a read failure shows its text and ends the run before any mode starts.
  LocateInfFile(plan, basePath, session.language);
  if (const auto failure = ReadInstallInf(plan)) {
    ShowText(session, nullptr, Caption::kDefault, MB_OK | MB_ICONERROR, failure->text, failure->argument);
    return kExitCode;
  }
  if (mode == 'R' || mode == 'r') {
    RequestUninstall(session);
  } else if (mode == 'x') {
    RunUninstall(session, ownPath);
  } else {
    Install(session);
  }
  return kExitCode;
}

}  // namespace zk::installer
