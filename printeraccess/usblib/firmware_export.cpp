// Firmware download: the whole file read first, then sent in numbered
// blocks with WRITE BUFFER mode 5.
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/posix/regular_file.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/command_runner.h"
#include "printeraccess/usblib/repeat_bounds.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace {

using namespace zk;
namespace cmd = zk::usbcmd;

// The read outcome; bytes holds the file only when result is success.
struct FirmwareFile {
  ResultCode result = kResultSuccess;
  std::string bytes;
};

// Fails with the firmware-file error for a path with no host path, a file that cannot be opened or
// stat'ed, or a size of zero.
FirmwareFile ReadFirmware(const WCHAR* path) {
  const auto file = sysroot::HostPath(path);
  if (!file) return {kLibraryFirmwareFile, {}};
  const posix::UniqueFd in = posix::OpenRegularFile(*file);
  struct stat info {};
  if (!in || ::fstat(in.Get(), &info) != 0 || info.st_size <= 0) return {kLibraryFirmwareFile, {}};
  // A longer file would need block numbers past 255: unusable, nothing is sent.
  if (static_cast<std::uint64_t>(info.st_size) > cmd::kMaxFirmwareSize) return {kLibraryFirmwareFile, {}};
  FirmwareFile firmware;
  firmware.bytes.reserve(static_cast<std::size_t>(info.st_size));  // out of memory: UpdateFirmware says so
  // The size is checked again after reading, since the file can change after fstat.
  if (!posix::ReadToEnd(in.Get(), firmware.bytes) || firmware.bytes.empty() ||
      firmware.bytes.size() > cmd::kMaxFirmwareSize) {
    return {kLibraryFirmwareFile, {}};
  }
  return firmware;
}

// Sends one block, retrying up to kFirmwareBlockResends times with a pause before each retry, but
// only while the result asks to try again; any other result, success included, ends the loop and
// is returned.
ResultCode SendBlock(INT hostAdapter, INT target, std::vector<std::uint8_t>& block) {
  ResultCode result = kResultSuccess;
  for (int send = 0; send <= usb::kFirmwareBlockResends; ++send) {
    if (send > 0) CurrentClock().Sleep(usb::kFirmwareResendPauseMs);
    result = ZKCMD_WriteBuffer(hostAdapter, target, printer::kBufferModeDownload, printer::buffer::kFirmware,
                               block.data(), 0, static_cast<INT>(block.size()));
    if (!IsTryAgain(result)) break;
  }
  return result;
}

ResultCode UpdateFirmware(INT hostAdapter, INT target, const WCHAR* path) {
  if (path == nullptr || !usb::FitsInByte(hostAdapter) || !usb::FitsInByte(target)) return kLibraryInvalidArgument;
  try {
    const FirmwareFile firmware = ReadFirmware(path);
    if (firmware.result != kResultSuccess) return firmware.result;
    // Ceiling division: with D data bytes per block, a file of 2D+1 bytes gives 3 blocks, the last
    // holding 1 byte.
    const std::size_t blocks = (firmware.bytes.size() + cmd::kFirmwareBlockData - 1) / cmd::kFirmwareBlockData;
    std::vector<std::uint8_t> block;
    block.reserve(cmd::kFirmwareBlockHeader + cmd::kFirmwareBlockData);
    for (std::size_t i = 0; i < blocks; ++i) {
      const std::size_t at = i * cmd::kFirmwareBlockData;
      const std::size_t n = std::min(cmd::kFirmwareBlockData, firmware.bytes.size() - at);
      const bool last = i + 1 == blocks;
      // Two-byte header: the block number counting from 1, or kFirmwareLastBlock for the last
      // block (the only header a one-block file sends), then 0. The size cap in ReadFirmware keeps
      // i + 1 within a byte.
      block.assign({last ? cmd::kFirmwareLastBlock : static_cast<std::uint8_t>(i + 1), 0});
      block.insert(block.end(), firmware.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   firmware.bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
      const ResultCode result = SendBlock(hostAdapter, target, block);
      // The first failed block stops the download; later blocks are not sent.
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    return kTransportAllocFailed;
  } catch (...) {
    return kLibraryFirmwareFile;
  }
}

}  // namespace

#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
// The x86 export takes a fourth argument that is ignored.
extern "C" INT ZKCMD_UpdateFirmware(INT hostAdapter, INT target, const WCHAR* path, INT /*reserved*/) {
  return UpdateFirmware(hostAdapter, target, path);
}
#else
extern "C" INT ZKCMD_UpdateFirmware(INT hostAdapter, INT target, const WCHAR* path) {
  return UpdateFirmware(hostAdapter, target, path);
}
#endif
