// Exports kept for callers of older builds; they do nothing.
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"

extern "C" {

// Take any arguments and return null at once, without initialising the library or setting the last
// error code.
ZK_RT_EXPORT void* RtouGetSockClientAddressA(...) { return nullptr; }
ZK_RT_EXPORT void* RtouGetSockClientAddressW(...) { return nullptr; }

// Each expansion defines a variadic export that accepts any arguments, records kNotSupported as
// the last error only when library initialisation succeeds, and always returns null.
#define ZK_RT_NOT_SUPPORTED(name)                   \
  ZK_RT_EXPORT void* name(...) {                    \
    if (CouInitLibrary()) CouSetLastError(zk::rt::kNotSupported); \
    return nullptr;                                 \
  }

// Every printer-manager entry point below is such a stub, so callers get null and, after a
// successful initialisation, kNotSupported.
ZK_RT_NOT_SUPPORTED(RtouPMInitServerA)
ZK_RT_NOT_SUPPORTED(RtouPMInitServerW)
ZK_RT_NOT_SUPPORTED(RtouPMOpenSessionByAddrA)
ZK_RT_NOT_SUPPORTED(RtouPMOpenSessionByAddrW)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterIdA)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterIdW)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterNameA)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterNameW)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterInfoA)
ZK_RT_NOT_SUPPORTED(RtouPMGetPrinterInfoW)
ZK_RT_NOT_SUPPORTED(RtouPMFreePrinterInfo)
ZK_RT_NOT_SUPPORTED(RtouPMGetJobInfoA)
ZK_RT_NOT_SUPPORTED(RtouPMGetJobInfoW)
ZK_RT_NOT_SUPPORTED(RtouPMFreeJobInfo)
ZK_RT_NOT_SUPPORTED(RtouPMSetPrinterNotificationCallbackA)
ZK_RT_NOT_SUPPORTED(RtouPMSetPrinterNotificationCallbackW)
ZK_RT_NOT_SUPPORTED(RtouPMClosePrinterNotification)
ZK_RT_NOT_SUPPORTED(RtouPMOpenEventA)
ZK_RT_NOT_SUPPORTED(RtouPMOpenEventW)
ZK_RT_NOT_SUPPORTED(RtouPMGetEventInfo)
ZK_RT_NOT_SUPPORTED(RtouPMCloseEvent)
ZK_RT_NOT_SUPPORTED(RtouPMOpenServerShutdownEventA)
ZK_RT_NOT_SUPPORTED(RtouPMOpenServerShutdownEventW)
ZK_RT_NOT_SUPPORTED(RtouPMCloseServerShutdownEvent)

#undef ZK_RT_NOT_SUPPORTED

}  // extern "C"
