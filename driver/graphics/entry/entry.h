// The library's exports: GDI's entry into the driver (and DrvDisableDriver,
// declared with the driver functions).
#pragma once

#include "driver/graphics/core/drv_functions.h"
#include "platform/gdi/driver_interface.h"

#define ZK_GD_EXPORT extern "C" __attribute__((visibility("default")))

// Fills the caller's record with the driver's version and function table.
ZK_GD_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
// DRVQUERY_USERMODE: the driver runs in user mode (a DWORD 1).
ZK_GD_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded);
