// The USB port manager of this build, loaded by name once per process and
// kept loaded.
#pragma once

#include "platform/win32/types.h"

namespace zk::usb {

struct PortManager {
  DWORD (*supportInfo)() = nullptr;
  DWORD (*send)(void* requestBlock) = nullptr;
};

// nullptr when the port manager cannot be loaded.
const PortManager* LoadedPortManager();

}  // namespace zk::usb
