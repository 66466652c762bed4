// The names a printer installation of this product build uses, as the
// command-line tools take them, and a whole file read as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/utf.h"
#include "product/product_build.h"

// Apart from the monitor fixture's own printer name.
namespace zk::portmon::test::installed {

inline const std::string kPrinter = text::Narrow(product::CurrentBuild().shown.model);
inline const std::string kDriver = text::Narrow(product::CurrentBuild().shown.driverTitle);
inline const std::string kDriverFile = text::Narrow(product::CurrentBuild().files.graphicsDriver) + ".DLL";
inline const std::string kMonitor = text::Narrow(product::CurrentBuild().tcpIp.monitorName);
inline const std::string kMonitorFile =
    "C:\\Windows\\System32\\" + text::Narrow(product::CurrentBuild().files.tcpIpMonitor) + ".DLL";

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace zk::portmon::test::installed
