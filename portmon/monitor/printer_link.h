// The build's command layer: the network library's in the TCP/IP build, the
// USB library's in the USB build.
#pragma once

#if defined(ZK_MONITOR_USB)
#include "portmon/monitor/usb_commands.h"
#else
#include "portmon/monitor/net_commands.h"
#endif
