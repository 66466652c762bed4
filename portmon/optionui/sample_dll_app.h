// CSampleDLLApp: the listener library's application object, built while the
// library is loaded. It registers the listener (CSampleDLLDlg) under each
// server name this build's port monitors send their questions to, creates
// the hidden windows on the loading thread and runs or ends their message
// loop for the exports.
#pragma once

#include "portmon/optionui/sample_dll_dlg.h"

#include <array>
#include <atomic>
#include <memory>

namespace zk::optionui {

class CSampleDLLApp {
 public:
  // Start-up: the listener window objects and their hidden windows.
  void InitInstance();
  // The message loop; its exit code.
  int Run();
  // WM_ENDSESSION(1) to every listener window, from any thread.
  void Shutdown();
  // Unload: a listener still running is ended here.
  void ExitInstance();

 private:
  // The TCP/IP monitor's server and the USB monitor's.
  static constexpr std::size_t kServers = 2;

  static void EndSession();

  std::array<std::unique_ptr<CSampleDLLDlg>, kServers> windows_;
  // Read by Shutdown from any thread.
  std::array<std::atomic<HWND>, kServers> hwnds_{};
};

CSampleDLLApp& TheApp();

}  // namespace zk::optionui
