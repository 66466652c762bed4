#include "portmon/optionui/sample_dll_app.h"

#include "platform/loader/loader.h"
#include "product/product_build.h"

namespace zk::optionui {

CSampleDLLApp& TheApp() {
  static CSampleDLLApp app;
  return app;
}

void CSampleDLLApp::InitInstance() {
  // The standard window classes register with the first dialog. The server
  // name is the one this build's TCP/IP monitor sends its questions to.
  window_ = std::make_unique<CSampleDLLDlg>(std::u16string(product::CurrentBuild().tcpIp.optionUiServer));
  if (window_->Create(&EndSession)) hwnd_ = window_->Window();
}

void CSampleDLLApp::EndSession() {
  CSampleDLLApp& app = TheApp();
  app.window_.reset();
  PostQuitMessage(0);
}

int CSampleDLLApp::Run() {
  // Without a window no quit can ever come.
  if (hwnd_ == nullptr) return -1;
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  hwnd_ = nullptr;
  // Deliveries still sent to the gone window are released now.
  PeekMessageW(nullptr, nullptr, 0, 0, PM_NOREMOVE);
  return static_cast<int>(message.wParam);
}

void CSampleDLLApp::Shutdown() {
  HWND window = hwnd_;
  if (window != nullptr && IsWindow(window)) SendMessageW(window, WM_ENDSESSION, 1, 0);
}

void CSampleDLLApp::ExitInstance() {
  hwnd_ = nullptr;
  window_.reset();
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

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE, DWORD reason, void*) {
  try {
    if (reason == DLL_PROCESS_ATTACH) TheApp().InitInstance();
    if (reason == DLL_PROCESS_DETACH) TheApp().ExitInstance();
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}
