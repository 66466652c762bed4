// Arbitrary bytes as what reaches the emulator's network front. The first
// byte picks the way in: the rest as one session's stream, taken in
// fuzzer-chosen pieces, or as datagrams (a 2-byte big-endian length before
// each). Every write the emulator makes must be one whole message whose
// header declares its true length.
#include <cstddef>
#include <cstdint>
#include <span>

#include "emulator/network_printer.h"
#include "printeraccess/netlib/message.h"

namespace {

using zk::emu::NetworkPrinter;

void CheckWrites(const NetworkPrinter::Replies& writes) {
  for (const auto& write : writes) {
    if (write.size() < zk::net::kHeaderSize || write.size() % 4 != 0 ||
        zk::net::DeclaredLength(write) != write.size()) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  // A fresh printer for every input, serving nothing and writing no file.
  zk::emu::PrinterOptions options;
  options.goAheadWaits = pick & 0x03;
  auto printer = NetworkPrinter::Unserved(std::move(options));
  if ((pick & 0x80) != 0) {
    static constexpr std::size_t kPieces[] = {1, 7, 16, 100, 4096, 1 << 20};
    for (std::size_t turn = 0; !rest.empty(); ++turn) {
      const std::size_t piece = std::min(rest.size(), kPieces[(pick + turn) % std::size(kPieces)]);
      CheckWrites(printer->Feed(rest.first(piece), true));
      rest = rest.subspan(piece);
    }
  } else {
    while (rest.size() >= 2) {
      const std::size_t length = std::min<std::size_t>(rest.size() - 2, rest[0] * 256u + rest[1]);
      CheckWrites(printer->Feed(rest.subspan(2, length), false));
      rest = rest.subspan(2 + length);
    }
  }
  return 0;
}
