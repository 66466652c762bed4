// zksetup: the launcher of the setup wizard, as the outside launcher calls
// it. It loads the wizard library named by its Windows path (in the
// sysroot), makes its own window the wizard's parent and calls
// SetupWizardProc in install mode ("-u": uninstall mode). The exit code is
// the wizard's result (1 finished, 0 not), 2 when the wizard cannot be
// loaded or shown (ZK_DESKTOP=1 on no display). With ZK_DESKTOP=1 and a display a person walks through the real
// wizard.
//
//   zksetup [-u] C:\pkg\ZKSetupW64.DLL
#include "platform/desktop/ui_hosts.h"
#include "platform/loader/loader.h"
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "platform/win32/error_text.h"
#include "platform/win32/last_error.h"
#include "platform/windows/dialogs.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The launcher's window: the wizard's parent and the caption of the
// wizard's start-up failures.
constexpr char16_t kLauncherTitle[] = u"ZK-710 Setup";

using SetupWizardProcFn = std::int32_t (*)(HWND parent, std::int32_t mode, std::int32_t unused);

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

constexpr zk::process::ProgramUsage kUsage{
    "zksetup",
    "usage: zksetup [-u] WIZARD\n"
    "Calls the setup wizard library WIZARD, a Windows path of the sysroot $ZK_ROOT such as\n"
    "'C:\\pkg\\ZKSetupW64.DLL' (quoted in a shell), to install the package; -u to uninstall it.\n"
    "With ZK_DESKTOP=1 the wizard shows on the display.\n"
    "Exit status 1 the wizard finished, 0 it did not, 2 bad usage or the wizard cannot be loaded (or\n"
    "shown: ZK_DESKTOP=1 on no display).\n"};

// Unloads the wizard when the launcher is done with it.
struct Module {
  HMODULE handle;
  ~Module() {
    if (handle != nullptr) FreeLibrary(handle);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::int32_t mode = 1;
  std::u16string wizard;
  const auto arguments = zk::process::Arguments(argc, argv);
  if (zk::process::AsksForHelp(arguments)) return zk::process::ShowUsage(kUsage);
  for (const std::string_view argument : arguments) {
    if (argument == "-u") {
      mode = 0;
    } else if (zk::process::LooksLikeOption(argument)) {
      return zk::process::RefuseOption(kUsage, argument);
    } else if (wizard.empty()) {
      wizard = zk::text::Widen(argument);
    } else {
      return zk::process::RefuseArguments(kUsage, "one wizard library only");
    }
  }
  if (wizard.empty()) return zk::process::RefuseArguments(kUsage, "no wizard library");

  // Tests act on the windows from another process; people see them on the desktop.
  const auto hosts = zk::desktop::StartUiHosts();
  if (!hosts) return 2;

  const Module module{LoadLibraryW(wizard.c_str())};
  if (module.handle == nullptr) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "zksetup: cannot load %s: %s\n", zk::text::Narrow(wizard).c_str(),
                 zk::win32::DescribeError(error).c_str());
    return 2;
  }
  const auto proc = reinterpret_cast<SetupWizardProcFn>(GetProcAddress(module.handle, "SetupWizardProc"));
  if (proc == nullptr) {
    std::fputs("zksetup: the library has no SetupWizardProc\n", stderr);
    return 2;
  }
  DialogTemplate layout;
  layout.caption = kLauncherTitle;
  layout.style = WS_POPUP | WS_CAPTION;
  layout.cx = 120;
  layout.cy = 40;
  HWND parent = CreateDialogIndirectParamW(nullptr, &layout, nullptr, &Quiet, 0);
  if (parent == nullptr) return 2;
  const std::int32_t result = proc(parent, mode, 0);
  DestroyWindow(parent);
  return result == 1 ? 1 : 0;
}
