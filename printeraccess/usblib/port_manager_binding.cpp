/*
 * Loads the port manager library named for this build's pointer size on the first call from any
 * thread, and binds its two entry points. That one outcome then serves the whole process: a failed
 * load or a missing entry point makes every call return nullptr, and the load is not tried again.
 * The module is not freed here.
 */
#include "printeraccess/usblib/port_manager_binding.h"

#include <mutex>
#include <string>

#include "platform/loader/loader.h"
#include "product/product_build.h"

namespace zk::usb {

const PortManager* LoadedPortManager() {
  static std::once_flag once;
  static PortManager manager;
  static bool loaded = false;
  std::call_once(once, [] {
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
    const std::u16string name(product::CurrentBuild().files.usbPortManagerX86);
#else
    const std::u16string name(product::CurrentBuild().files.usbPortManagerX64);
#endif
    HMODULE module = LoadLibraryW(name.c_str());
    if (module == nullptr) return;
    manager.supportInfo = reinterpret_cast<DWORD (*)()>(GetProcAddress(module, "GetASPI32SupportInfo"));
    manager.send = reinterpret_cast<DWORD (*)(void*)>(GetProcAddress(module, "SendASPI32Command"));
    // Both entry points must resolve; with either missing, the manager is never handed out.
    loaded = manager.supportInfo != nullptr && manager.send != nullptr;
  });
  return loaded ? &manager : nullptr;
}

}  // namespace zk::usb
