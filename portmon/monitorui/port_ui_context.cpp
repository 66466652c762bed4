#include "portmon/monitorui/port_ui_context.h"

#include "platform/text/utf.h"
#include "portmon/monitor/version_code.h"

#include <cstdlib>

namespace zk::portui {
namespace {

// The Windows folder's name is taken up to this length.
constexpr std::size_t kWindowsFolderUnits = 208;
// Code 104 is Windows XP: FILE output is allowed above it.
constexpr int kLastVersionWithoutFileOutput = 104;

std::u16string WindowsFolder() {
  const char* windir = std::getenv("windir");
  if (windir == nullptr) return {};
  const auto folder = text::Utf8ToUtf16(windir);
  if (!folder) return {};
  return folder->substr(0, kWindowsFolderUnits);
}

}  // namespace

portmon::PortProperty NewPortProperty() {
  portmon::PortProperty property;
  property.SetPortType(static_cast<std::uint32_t>(portmon::PortType::kNull));
  property.SetFilePrefix(u"ZOZ");
  property.SetFileExtension(u"PRN");
  property.SetOutputFolder(WindowsFolder() + u"\\Temp");
  property.SetFileOutputAllowed(portmon::ReducedVersionCode() > kLastVersionWithoutFileOutput);
  property.SetUsbAddress(0, 0);
  property.SetIpv4(0);
  return property;
}

}  // namespace zk::portui
