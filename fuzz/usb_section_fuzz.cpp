// The USB library's untrusted inputs: a completed request block as the
// device layer left it, the shared section as another process left it, and
// the device socket's messages.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "fuzz/fuzz_sysroot.h"
#include "platform/codec/little_endian.h"
#include "platform/sysroot/sysroot.h"
#include "platform/usbdev/usb_wire.h"
#include "printeraccess/usblib/log_file.h"
#include "printeraccess/usblib/scsi_command.h"
#include "printeraccess/usblib/shared_section.h"
#include "printeraccess/usblib/target_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The log goes to a regular file: the library writes no other kind.
  const std::filesystem::path log = zk::fuzz::UseFuzzSysroot("usb-fuzz") / "command.log";
  const std::span<const std::uint8_t> input(data, size);

  std::vector<std::uint8_t> block(zk::usb::kBuildLayout.size, 0);
  std::copy_n(input.begin(), std::min(input.size(), block.size()), block.begin());
  (void)zk::usb::EvaluateBlock(zk::usb::ExecuteView(block.data()));

  (void)zk::usb::wire::Decode(input);

  const auto section = zk::usb::Section();
  if (section.empty()) return 0;
  const auto rest = input.subspan(std::min(input.size(), block.size()));
  std::fill(section.begin(), section.end(), std::uint8_t{0});
  std::copy_n(rest.begin(), std::min(rest.size(), section.size()), section.begin());
  const int target = size > 0 ? data[0] % 8 : 0;  // 7 is out of range on purpose
  (void)zk::usb::WriteCommandLogFile(target, log);
  const std::uint8_t cdb[12] = {size > 1 ? data[1] : std::uint8_t{0}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  zk::usb::LogCommandStart(target, std::span(cdb, size > 2 && (data[2] & 1) ? 6 : 12));
  zk::usb::LogCommandEnd(target, size >= 8 ? zk::le::Load<std::int32_t>(input, 4) : 0);
  (void)zk::usb::WriteCommandLogFile(target, log);
  return 0;
}
