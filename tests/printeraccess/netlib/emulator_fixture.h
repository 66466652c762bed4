// A test in its own sysroot with an emulated printer on ports of its own, the
// sysroot's network settings pointing at it.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "emulator/network_printer.h"
#include "platform/net/net_settings.h"
#include "platform/net/socket.h"
#include "printeraccess/netlib/connection.h"
#include "printeraccess/netlib/session.h"
#include "tests/support/temp_sysroot.h"

namespace zk::test {

// A UDP port that is free on every local address just now.
inline std::uint16_t FreeUdpPort() {
  net::SocketErrorCode error = 0;
  net::Socket probe = net::Socket::Create(net::SocketKind::kDatagram, error);
  net::Ipv4Endpoint bound;
  if (!probe.Valid() || probe.Bind({{0, 0, 0, 0}, 0}) != 0 || probe.LocalEndpoint(bound) != 0) return 0;
  return bound.port;
}

// An emulated printer with the sysroot's network settings pointing at it;
// null (with the reason in `problem`) when it cannot start.
inline std::unique_ptr<emu::NetworkPrinter> StartSettingsPrinter(emu::PrinterOptions options, std::string& problem) {
  auto printer = emu::NetworkPrinter::Start(std::move(options), problem);
  if (!printer) return nullptr;
  net::NetSettings settings;
  settings.printerTcpPort = printer->TcpPort();
  settings.printerUdpPort = printer->UdpPort();
  settings.localUdpPort = FreeUdpPort();
  settings.broadcast = {127, 255, 255, 255};
  if (!net::SetNetSettings(settings)) {
    problem = "the network settings were refused";
    return nullptr;
  }
  return printer;
}

// The printer's answer to a job's announcement or keep-alive once it came;
// 0 when none came within the bound (for a broken test, not a delay).
inline NetResult AwaitJobAnswer(net::PrinterConnection* c) {
  std::int32_t error = 0;
  int reserved = 0;
  for (;;) {
    const NetResult r = net::CheckGoAhead(c, &error, &reserved);
    if (r != 0) return r;
    pollfd fd{c->socket.Fd(), POLLIN, 0};
    if (::poll(&fd, 1, 30'000) <= 0) return 0;
  }
}

class EmulatorTest : public TempSysrootTest {
 protected:
  emu::NetworkPrinter& StartPrinter(emu::PrinterOptions options = {}) {
    std::string problem;
    printer_ = StartSettingsPrinter(std::move(options), problem);
    if (!printer_) throw std::runtime_error("the emulator did not start: " + problem);
    return *printer_;
  }

  // Waits until the printer has written `count` messages (a bound for a
  // broken test, not a delay).
  bool AwaitWrites(std::size_t count) {
    return printer_->Log().WaitUntil([&](const std::vector<emu::LogEntry>& entries) {
      std::size_t out = 0;
      for (const auto& e : entries) out += e.direction == emu::LogEntry::Direction::kOut ? 1 : 0;
      return out >= count;
    });
  }

  const std::uint8_t* Address() const { return printer_->Address().data(); }

  std::unique_ptr<emu::NetworkPrinter> printer_;
};

}  // namespace zk::test
