// Datagrams as a printer search receives them, each taken into one printer
// list: a 2-byte big-endian length before each; the first byte caps the
// list. The list must stay whole: its count within its capacity, its size
// what the capacity says, and no printer (name and address) listed twice.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/codec/little_endian.h"
#include "printeraccess/netlib/printer_list.h"

namespace {

using namespace zk::net;
using zk::kNetSuccess;
using zk::NetResult;

void CheckList(void** list) {
  std::uint32_t size = 0;
  if (GetPrinterListSize(list, &size) != kNetSuccess) __builtin_trap();
  std::vector<std::uint8_t> block(size);
  if (GetPrinterListData(list, block.data(), size) != kNetSuccess) __builtin_trap();
  const auto capacity = zk::le::Load<std::uint32_t>(block, kListCapacityOffset);
  const auto count = zk::le::Load<std::uint32_t>(block, kListCountOffset);
  if (size != PrinterListSize(capacity) || count > capacity) __builtin_trap();
  constexpr std::size_t kFirst = kPrinterRecordNameOffset;
  constexpr std::size_t kLength = kPrinterRecordAddressOffset + kPrinterRecordAddressSize - kFirst;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t j = i + 1; j < count; ++j) {
      const std::uint8_t* a = block.data() + PrinterListSize(i) + kFirst;
      const std::uint8_t* b = block.data() + PrinterListSize(j) + kFirst;
      if (std::memcmp(a, b, kLength) == 0) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t cap = data[0];
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  void* list = nullptr;
  if (OpenPrinterList(&list) != kNetSuccess) return 0;
  std::uint32_t added = 0;
  while (rest.size() >= 2) {
    const std::size_t length = std::min<std::size_t>(rest.size() - 2, rest[0] * 256u + rest[1]);
    const NetResult taken = TakeSearchAnswer(&list, rest.subspan(2, length), cap);
    if (taken < 0) __builtin_trap();  // memory runs out only for real
    added += static_cast<std::uint32_t>(taken);
    rest = rest.subspan(2 + length);
  }
  CheckList(&list);
  if (added > cap) __builtin_trap();
  FreePrinterList(&list);
  return 0;
}
