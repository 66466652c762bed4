#include "platform/net/net_settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/shared_files.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errno_error.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::net {

namespace {

// One line: printer-tcp printer-udp local-udp a b c d.
std::filesystem::path SettingsFile() { return sysroot::StateDirectory("net") / "ports"; }

bool IsPort(unsigned long value) { return value >= 1 && value <= 0xFFFF; }

}  // namespace

NetSettings CurrentNetSettings() {
  std::ifstream in(SettingsFile());
  if (!in) return {};
  unsigned long tcp = 0, udp = 0, local = 0;
  unsigned long octets[4] = {};
  if (!(in >> tcp >> udp >> local >> octets[0] >> octets[1] >> octets[2] >> octets[3])) return {};
  if (!IsPort(tcp) || !IsPort(udp) || !IsPort(local)) return {};
  NetSettings settings;
  settings.printerTcpPort = static_cast<std::uint16_t>(tcp);
  settings.printerUdpPort = static_cast<std::uint16_t>(udp);
  settings.localUdpPort = static_cast<std::uint16_t>(local);
  for (int i = 0; i < 4; ++i) {
    if (octets[i] > 255) return {};
    settings.broadcast[i] = static_cast<std::uint8_t>(octets[i]);
  }
  return settings;
}

bool SetNetSettings(const NetSettings& s) {
  std::string line = std::to_string(s.printerTcpPort) + ' ' + std::to_string(s.printerUdpPort) + ' ' +
                     std::to_string(s.localUdpPort);
  for (const auto octet : s.broadcast) line += ' ' + std::to_string(octet);
  line += '\n';
  // Readers see the old or the new line, never half; every user reads it.
  if (posix::ReplaceWholeFile(SettingsFile(), std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()),
                              0644)) {
    return true;
  }
  // A machine setting: a user who may not write it is refused.
  return FailWith(win32::AccessDeniedOr(errno, ERROR_WRITE_FAULT));
}

}  // namespace zk::net
