// What the application side of the engine keeps about devices and surfaces.
#pragma once

#include "platform/gdi/types.h"

namespace zk::gdi {

// Registers a device a driver enabled (its DrvEnablePDEV result), giving
// the engine handle to pass to DrvCompletePDEV; surfaces associated with it
// carry dhpdev.
HDEV CreateDeviceHandle(DHPDEV dhpdev);
// FALSE for an unknown handle.
BOOL DeleteDeviceHandle(HDEV hdev);
// The hook bits the driver gave EngAssociateSurface; 0 for an unknown or
// unassociated surface.
FLONG SurfaceHooks(HSURF hsurf);

}  // namespace zk::gdi
