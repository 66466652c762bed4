#include "platform/win32/error_text.h"

#include "platform/win32/errors.h"

namespace zk::win32 {

std::u16string_view ErrorText(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return u"Access is denied.";
    case ERROR_BUSY: return u"The requested resource is in use.";
    case ERROR_UNKNOWN_PORT: return u"The specified port is unknown.";
    case ERROR_INVALID_PRINTER_NAME: return u"The printer name is invalid.";
    default: return {};
  }
}

}  // namespace zk::win32
