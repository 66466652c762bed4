// Arbitrary bytes as the packets that reach the emulator's USB front (a
// 2-byte big-endian length before each): every execute the device layer's
// wire form lets through is answered by one printer model, as the front
// answers it, so state built by one command meets the next.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "emulator/printer_state.h"
#include "emulator/usb_command_set.h"
#include "platform/usbdev/usb_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = zk::usb::wire;
  std::span<const std::uint8_t> rest(data, size);
  // A fresh printer for every input; it writes no file (no image folder).
  zk::emu::PrinterState state;
  const zk::emu::JobOwner connection = state.NewJobOwner();
  while (rest.size() >= 2) {
    const std::size_t length = std::min<std::size_t>(rest.size() - 2, rest[0] * 256u + rest[1]);
    const auto message = wire::Decode(rest.subspan(2, length));
    rest = rest.subspan(2 + length);
    if (!message || message->type != wire::Type::kExecute) continue;
    const wire::Execute& e = message->execute;
    const std::size_t cdbLength = std::min<std::size_t>(e.cdbLength, e.cdb.size());
    if (cdbLength == 0) continue;
    (void)zk::emu::AnswerUsbCommand(state, std::span(e.cdb).first(cdbLength), e.dataOut, "ZK-710", connection);
  }
  return 0;
}
