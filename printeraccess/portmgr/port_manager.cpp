// The port manager: host-adapter bookkeeping over the USB device layer. It
// keeps one word, the support info last answered, and follows plugged and
// removed printers through a message-only window created on the loading
// thread; it starts no thread of its own.
#include "printeraccess/portmgr/port_manager_exports.h"

#include <atomic>
#include <memory>
#include <string>

#include "platform/loader/loader.h"
#include "platform/text/utf.h"
#include "platform/usbdev/request_block.h"
#include "platform/windows/device_change.h"
#include "product/other_product.h"
#include "product/product_build.h"

namespace {

#if defined(ZK_OTHER_PRODUCT) && ZK_OTHER_PRODUCT
// The build picks the window and interface names and the device-layer file: the other product's,
// the x86 build's or the x64 build's.
constexpr const zk::product::UsbPortManagerNames& kNames = zk::product::kOtherProductUsbPortManager.names;
constexpr std::string_view kDeviceLayer = zk::product::kOtherProductUsbPortManager.deviceLayer;
#elif defined(ZK_X86_BUILD) && ZK_X86_BUILD
constexpr const zk::product::UsbPortManagerNames& kNames = zk::product::CurrentBuild().usbPortManager;
constexpr std::string_view kDeviceLayer = zk::product::CurrentBuild().files.usbDeviceLayerX86;
#else
constexpr const zk::product::UsbPortManagerNames& kNames = zk::product::CurrentBuild().usbPortManager;
constexpr std::string_view kDeviceLayer = zk::product::CurrentBuild().files.usbDeviceLayerX64;
#endif

// Status words carry the status in bits 8 to 15. Adding the adapter count puts it in the low byte,
// so 3 adapters give 0x0103.
constexpr DWORD kSupportCompleted = 0x0100;
constexpr DWORD kSupportNoAdapters = 0xE800;

using GetUsbSupportInfoProc = DWORD (*)();
using SendUsbCommandProc = DWORD (*)(void*);

struct DeviceLayer {
  HMODULE module = nullptr;
  GetUsbSupportInfoProc supportInfo = nullptr;
  SendUsbCommandProc send = nullptr;
};

// g_layer is filled by Attach and cleared by Detach. g_supportInfo holds the last answer, and
// SendASPI32Command reads its adapter count.
DeviceLayer g_layer;
std::atomic<DWORD> g_supportInfo{0};
std::unique_ptr<zk::windows::DeviceChangeWindow> g_window;

// Refreshing support info on arrival and removal keeps the remembered adapter count in step with
// plugged printers.
LRESULT OnDeviceChange(void* /*context*/, UINT message, WPARAM event) {
  if (message == WM_DEVICECHANGE && (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE)) {
    GetASPI32SupportInfo();
  }
  return 0;
}

// Any missing piece (the library, either entry point or the window) undoes everything, leaves
// g_layer empty and fails the load.
bool Attach() {
  const std::u16string name = zk::text::Widen(kDeviceLayer);
  g_layer.module = LoadLibraryW(name.c_str());
  if (g_layer.module == nullptr) return false;
  g_layer.supportInfo = reinterpret_cast<GetUsbSupportInfoProc>(GetProcAddress(g_layer.module, "GetUsbSupportInfo"));
  g_layer.send = reinterpret_cast<SendUsbCommandProc>(GetProcAddress(g_layer.module, "SendUsbCommand"));
  g_window = zk::windows::DeviceChangeWindow::Create(kNames.windowClass, kNames.deviceInterfaceClass,
                                                      &OnDeviceChange, nullptr);
  if (g_layer.supportInfo == nullptr || g_layer.send == nullptr || !g_window) {
    g_window.reset();
    FreeLibrary(g_layer.module);
    g_layer = {};
    return false;
  }
  return true;
}

void Detach() {
  g_window.reset();
  if (g_layer.module != nullptr) FreeLibrary(g_layer.module);
  g_layer = {};
}

}  // namespace

// A failed Attach makes the library load fail. Any exception becomes FALSE rather than leaving
// DllMain.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE /*module*/, DWORD reason, void* /*reserved*/) {
  try {
    if (reason == DLL_PROCESS_ATTACH) return Attach() ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH) Detach();
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

extern "C" DWORD GetASPI32SupportInfo(void) {
  // With no device layer, this reports no adapters without storing anything.
  if (g_layer.supportInfo == nullptr) return kSupportNoAdapters;
  // Only the low 8 bits of the layer's answer are used as the count.
  const DWORD count = g_layer.supportInfo() & 0xFF;
  const DWORD info = count == 0 ? kSupportNoAdapters : kSupportCompleted + count;
  g_supportInfo.store(info);
  return info;
}

extern "C" DWORD SendASPI32Command(void* requestBlock) {
  using namespace zk::usb;
  if (requestBlock == nullptr) return kStatusInvalidCommand;
  const RequestBlockView header = HeaderView(requestBlock);
  // Until GetASPI32SupportInfo has stored a value, the count is 0, so every request is rejected as
  // an invalid host adapter.
  const DWORD adapters = g_supportInfo.load() & 0xFF;
  if (header.Byte(kHostAdapterOffset) >= adapters || g_layer.send == nullptr) {
    header.PublishStatus(kStatusInvalidHostAdapter);
    return kStatusInvalidHostAdapter;
  }
  const DWORD answer = g_layer.send(requestBlock);
  // After a completed host-adapter inquiry, the block's adapter count is overwritten with the
  // remembered count.
  if (header.Byte(kCommandOffset) == kCommandHostAdapterInquiry && answer == kStatusCompleted) {
    header.SetByte(HeaderView(requestBlock).Layout().adapterCount, static_cast<std::uint8_t>(adapters));
  }
  return answer;
}

// These three do nothing and return 0.
extern "C" DWORD GetASPI32Buffer(void* /*buffer*/) { return 0; }
extern "C" DWORD FreeASPI32Buffer(void* /*buffer*/) { return 0; }
extern "C" DWORD TranslateASPI32Address(void* /*path*/, void* /*deviceNode*/) { return 0; }
