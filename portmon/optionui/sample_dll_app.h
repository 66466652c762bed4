// CSampleDLLApp: the listener library's application object, built while the
// library is loaded. It registers the listener (CSampleDLLDlg), creates the
// hidden window on the loading thread and runs or ends its message loop for
// the exports.
#pragma once

#include "portmon/optionui/sample_dll_dlg.h"

#include <atomic>
#include <memory>

namespace zk::optionui {

class CSampleDLLApp {
 public:
  // Start-up: the listener window object and its hidden window.
  void InitInstance();
  // The message loop; its exit code.
  int Run();
  // WM_ENDSESSION(1) to the listener window, from any thread.
  void Shutdown();
  // Unload: a listener still running is ended here.
  void ExitInstance();

 private:
  static void EndSession();

  std::unique_ptr<CSampleDLLDlg> window_;
  // Read by Shutdown from any thread.
  std::atomic<HWND> hwnd_{nullptr};
};

CSampleDLLApp& TheApp();

}  // namespace zk::optionui
