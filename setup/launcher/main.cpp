// zksetup: the launcher of the setup wizard, as the outside launcher calls
// it. It loads the wizard library named by its Windows path (in the
// sysroot), makes its own window the wizard's parent and calls
// SetupWizardProc in install mode ("-u": uninstall mode). The exit code is
// the wizard's result (1 finished, 0 not), 2 when the wizard cannot be
// loaded. With ZK_DESKTOP=1 and a display a person walks through the real
// wizard.
//
//   zksetup [-u] C:\pkg\ZKSetupW64.DLL
#include "platform/desktop/ui_hosts.h"
#include "platform/loader/loader.h"
#include "platform/text/utf.h"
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

int Usage() {
  std::fputs("usage: zksetup [-u] <Windows path of the wizard library, e.g. C:\\pkg\\ZKSetupW64.DLL>\n", stderr);
  return 2;
}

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
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "-u") {
      mode = 0;
    } else if (wizard.empty()) {
      wizard = zk::text::Widen(argument);
    } else {
      return Usage();
    }
  }
  if (wizard.empty()) return Usage();

  // Tests act on the windows from another process; people see them on the desktop.
  const auto hosts = zk::desktop::StartUiHosts();

  const Module module{LoadLibraryW(wizard.c_str())};
  if (module.handle == nullptr) {
    std::fprintf(stderr, "zksetup: cannot load %s\n", argv[argc - 1]);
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
