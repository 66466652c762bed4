/*
 * Opens and uses a spooler Xcv handle for a port or a monitor. XcvObjectName builds the object
 * name, Open opens it with server-administer access, and Send passes one command with its buffers
 * through XcvDataW. The destructor closes the handle. The channel is move-only and owns its
 * handle, and a moved-from channel holds null, so its destructor closes nothing.
 */
#include "portmon/monitorui/xcv_client.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <utility>

namespace zk::portui {

std::u16string XcvObjectName(const std::optional<std::u16string>& server, std::u16string_view object, XcvKind kind) {
  std::u16string name;
  if (server) name = *server + u"\\";
  name += kind == XcvKind::kAdd ? u",XcvMonitor " : u",XcvPort ";
  name += object;
  return name;
}

std::optional<XcvChannel> XcvChannel::Open(const std::optional<std::u16string>& server, std::u16string_view object,
                                           XcvKind kind) {
  // A kind outside the enum's three values fails with ERROR_INVALID_PARAMETER before any name is
  // built or any open is tried.
  if (kind != XcvKind::kConfigure && kind != XcvKind::kDelete && kind != XcvKind::kAdd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::u16string name = XcvObjectName(server, object, kind);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.c_str(), &handle, &defaults)) return std::nullopt;
  return XcvChannel(std::move(name), handle);
}

XcvChannel::XcvChannel(XcvChannel&& other) noexcept
    : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, nullptr)) {}

XcvChannel::~XcvChannel() {
  if (handle_ == nullptr) return;
  const DWORD kept = GetLastError();
  ClosePrinter(handle_);
  SetLastError(kept);
}

bool XcvChannel::Send(std::u16string_view command, std::span<std::uint8_t> input, std::span<std::uint8_t> output,
                      DWORD& status) const {
  const std::u16string name(command);
  DWORD needed = 0;
  status = 0;
  // Empty spans are passed as null pointers, and the byte count reported as needed is read into a
  // local and then discarded.
  return XcvDataW(handle_, name.c_str(), input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                  output.empty() ? nullptr : output.data(), static_cast<DWORD>(output.size()), &needed,
                  &status) != FALSE;
}

}  // namespace zk::portui
