// The port user interface's side of the spooler's Xcv data channel.
#pragma once

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zk::portui {

enum class XcvKind { kConfigure = 1, kDelete = 2, kAdd = 3 };

// "[SERVER\],XcvPort NAME" for configure and delete, "[SERVER\],XcvMonitor
// NAME" for add.
std::u16string XcvObjectName(const std::optional<std::u16string>& server, std::u16string_view object, XcvKind kind);

class XcvChannel {
 public:
  // Opened for administration; none with the open's last error.
  static std::optional<XcvChannel> Open(const std::optional<std::u16string>& server, std::u16string_view object,
                                        XcvKind kind);
  XcvChannel(XcvChannel&& other) noexcept;
  XcvChannel& operator=(XcvChannel&&) = delete;
  // Closes the handle; the last error from before the close stays.
  ~XcvChannel();

  // False with the call's last error when XcvDataW fails; otherwise the
  // monitor's status in `status`.
  bool Send(std::u16string_view command, std::span<std::uint8_t> input, std::span<std::uint8_t> output,
            DWORD& status) const;

  const std::u16string& Name() const { return name_; }

 private:
  XcvChannel(std::u16string name, HANDLE handle) : name_(std::move(name)), handle_(handle) {}
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace zk::portui
