// Exports of the USB library (GMN08CT64 and its x86 build GMN08CT). The
// command log's path is UTF-16 text in both builds.
#pragma once

#include "platform/win32/types.h"

#define ZK_USBLIB_EXPORT extern "C" __attribute__((visibility("default")))

// The number of lines written (the entries of the target's command log); 0
// for an empty log, and then no file is created; -1 for a null path, a file
// that cannot be written or a target outside 0..6.
ZK_USBLIB_EXPORT INT ZKCMD_GetLogMessageAsFile(INT hostAdapter, INT target, const WCHAR* path);
// 0; -1 for a target outside 0..6.
ZK_USBLIB_EXPORT INT ZKCMD_ClearLogMessage(INT hostAdapter, INT target);
