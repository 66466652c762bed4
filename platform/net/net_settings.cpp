#include "platform/net/net_settings.h"

#include <filesystem>
#include <fstream>

#include "platform/sysroot/sysroot.h"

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
  const auto file = SettingsFile();
  const auto temp = std::filesystem::path(file).concat(".new");
  {
    std::ofstream out(temp, std::ios::trunc);
    out << s.printerTcpPort << ' ' << s.printerUdpPort << ' ' << s.localUdpPort;
    for (const auto octet : s.broadcast) out << ' ' << unsigned{octet};
    out << '\n';
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, file, error);  // readers see the old or the new line, never half
  return !error;
}

}  // namespace zk::net
