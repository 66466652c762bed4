// The USB library's exports built so far: the command log.
#include "printeraccess/usblib/usblib_exports.h"

#include "platform/sysroot/sysroot.h"
#include "printeraccess/usblib/log_file.h"

extern "C" INT ZKCMD_GetLogMessageAsFile(INT /*hostAdapter*/, INT target, const WCHAR* path) {
  try {
    if (path == nullptr) return -1;
    const auto file = zk::sysroot::HostPath(path);
    if (!file) return -1;
    return zk::usb::WriteCommandLogFile(target, *file);
  } catch (...) {
    return -1;
  }
}

extern "C" INT ZKCMD_ClearLogMessage(INT /*hostAdapter*/, INT target) {
  try {
    return zk::usb::ClearCommandLog(target);
  } catch (...) {
    return -1;
  }
}
