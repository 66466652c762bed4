// The printer's well-known ports and the broadcast address of one sysroot.
// A new sysroot has the system's own values; a test gives its sysroot ports
// of its own so that tests run side by side on loopback.
#pragma once

#include <array>
#include <cstdint>

namespace zk::net {

inline constexpr std::uint16_t kDefaultPrinterTcpPort = 9100;
inline constexpr std::uint16_t kDefaultPrinterUdpPort = 50710;

struct NetSettings {
  std::uint16_t printerTcpPort = kDefaultPrinterTcpPort;  // TCP session
  std::uint16_t printerUdpPort = kDefaultPrinterUdpPort;  // datagrams, the printer's end
  // The computer's end of a datagram exchange. The same port as the printer's
  // on a real network; on one loopback host the two must differ.
  std::uint16_t localUdpPort = kDefaultPrinterUdpPort;
  std::array<std::uint8_t, 4> broadcast{255, 255, 255, 255};
  friend bool operator==(const NetSettings&, const NetSettings&) = default;
};

// The current sysroot's settings; the defaults when none were set or what is
// kept cannot be read.
NetSettings CurrentNetSettings();
// Keeps `settings` as the current sysroot's. False, the last error set
// (ERROR_ACCESS_DENIED for a user who may not write them), when they cannot
// be stored.
bool SetNetSettings(const NetSettings& settings);

}  // namespace zk::net
