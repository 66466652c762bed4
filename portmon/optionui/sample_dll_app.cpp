#include "portmon/optionui/sample_dll_app.h"

#include "platform/loader/loader.h"
#include "portmon/optionui/listener_templates.h"
#include "product/product_build.h"

#include <algorithm>

namespace zk::optionui {

CSampleDLLApp& TheApp() {
  static CSampleDLLApp app;
  return app;
}

void CSampleDLLApp::InitInstance() {
  // The standard window classes register with the first dialog. Each
  // monitor of the build sends to its own server name; a user's session
  // answers both.
  const auto& build = product::CurrentBuild();
  const std::array<std::u16string_view, kServers> names{build.tcpIp.optionUiServer, build.usb.optionUiServer};
  for (std::size_t i = 0; i < kServers; ++i) {
    if (i != 0 && names[i] == names[0]) continue;
    windows_[i] = std::make_unique<CSampleDLLDlg>(std::u16string(names[i]));
    if (windows_[i]->Create(&EndSession)) hwnds_[i] = windows_[i]->Window();
  }
}

void CSampleDLLApp::EndSession() {
  // The window that ended has cleared its handle; the loop ends with the last.
  CSampleDLLApp& app = TheApp();
  bool running = false;
  for (std::size_t i = 0; i < kServers; ++i) {
    auto& window = app.windows_[i];
    if (window != nullptr && window->Window() == nullptr) {
      window.reset();
      app.hwnds_[i] = nullptr;
    }
    running = running || window != nullptr;
  }
  if (!running) PostQuitMessage(0);
}

int CSampleDLLApp::Run() {
  // Without a window no quit can ever come.
  if (std::none_of(hwnds_.begin(), hwnds_.end(), [](const auto& h) { return h.load() != nullptr; })) return -1;
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (auto& h : hwnds_) h = nullptr;
  // Deliveries still sent to the gone windows are released now.
  PeekMessageW(nullptr, nullptr, 0, 0, PM_NOREMOVE);
  return static_cast<int>(message.wParam);
}

void CSampleDLLApp::Shutdown() {
  for (auto& h : hwnds_) {
    HWND window = h;
    if (window != nullptr && IsWindow(window)) SendMessageW(window, WM_ENDSESSION, 1, 0);
  }
}

void CSampleDLLApp::ExitInstance() {
  for (std::size_t i = 0; i < kServers; ++i) {
    hwnds_[i] = nullptr;
    windows_[i].reset();
  }
}

}  // namespace zk::optionui

using zk::optionui::TheApp;

extern "C" __attribute__((visibility("default"))) std::int32_t ExecOptUIListener() {
  try {
    return TheApp().Run();
  } catch (...) {
    return -1;
  }
}

extern "C" __attribute__((visibility("default"))) std::int32_t ShutdownOptUIListener() {
  try {
    TheApp().Shutdown();
  } catch (...) {
  }
  return 0;
}

// The module's images, for the window model.
extern "C" __attribute__((visibility("default"))) const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size) {
  return zk::optionui::ListenerImage(type, id, size);
}

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE module, DWORD reason, void*) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      zk::optionui::SetListenerInstance(reinterpret_cast<HINSTANCE>(module));
      TheApp().InitInstance();
    }
    if (reason == DLL_PROCESS_DETACH) TheApp().ExitInstance();
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}
