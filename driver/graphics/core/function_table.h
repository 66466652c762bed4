// The 34 driver functions GDI is handed by DrvEnableDriver.
#pragma once

#include <span>

#include "platform/gdi/driver_interface.h"

namespace zk::graphics {

inline constexpr ULONG kDriverFunctionCount = 34;

std::span<DRVFN> DriverFunctionTable();

}  // namespace zk::graphics
