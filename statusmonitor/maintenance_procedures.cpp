#include "statusmonitor/maintenance_procedures.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/posix/regular_file.h"
#include "platform/sysroot/sysroot.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

// The firmware name's extension: exactly this many characters after the
// last full stop.
constexpr std::size_t kExtensionLength = 3;

// The x86 build's form, which the program binds: a fourth argument, always 0.
using UpdateFirmwareEntry = INT (*)(INT hostAdapter, INT target, const WCHAR* path, INT reserved);

// A library that cannot be bound is reported as the library's own argument
// failure, never thrown into the window's loop.
ResultCode Guarded(const std::function<ResultCode()>& call) {
  try {
    return call();
  } catch (const std::exception&) {
    return kLibraryInvalidArgument;
  }
}

}  // namespace

ResultCode TestPrint(PrinterAccess& access, const MonitorState& state, int side) {
  return Guarded([&] {
    auto diagnostic = ZK_STATMON_ENTRY(access.Usb(), ZKCMD_SendDiagnostic);
    const std::int32_t pattern = side == 1 ? kPatternBothSides : kPatternOneSide;
    return access.RetryUsb(
        [&] { return diagnostic(state.usbSlot, state.usbTarget, kDiagnosticSelfTest, pattern, 1); });
  });
}

ResultCode FirmwareDownload(PrinterAccess& access, const MonitorState& state, std::u16string_view path) {
  return Guarded([&] {
    auto update = access.Usb().Entry<UpdateFirmwareEntry>("ZKCMD_UpdateFirmware");
    const std::u16string terminated(path);
    return access.RetryUsb([&] { return update(state.usbSlot, state.usbTarget, terminated.c_str(), 0); });
  });
}

FirmwareName FirmwareNameOf(std::u16string_view path) {
  const std::size_t dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos && path.size() - dot - 1 == kExtensionLength) return FirmwareName::kWellFormed;
  return TrimSpaces(path).empty() ? FirmwareName::kMissing : FirmwareName::kBadName;
}

FileOpen TryOpenForReading(std::u16string_view path) {
  const auto host = sysroot::HostPath(path);
  if (!host) return FileOpen::kFailed;
  std::error_code error;
  if (!std::filesystem::exists(*host, error)) {
    return std::filesystem::is_directory(host->parent_path(), error) ? FileOpen::kNotFound : FileOpen::kFailed;
  }
  if (std::filesystem::is_directory(*host, error)) return FileOpen::kFailed;
  return posix::OpenRegularFile(*host) ? FileOpen::kOpened : FileOpen::kFailed;
}

}  // namespace zk::statmon
