// The network library's list block as the status monitor copies and reads
// it: records are taken only where the block has their bytes, at most the
// list's room, each with its name and address from inside its record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_sysroot.h"
#include "printeraccess/netlib/printer_list.h"
#include "printeraccess/netlib/printer_record.h"
#include "statusmonitor/printer_list.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk;
  fuzz::UseFuzzSysroot("printer-list-block");
  const std::vector<std::uint8_t> block(data, data + size);
  std::int32_t count = 0;
  const auto entries = statmon::DecodeNetList(block, count);
  Check(entries.size() <= statmon::kMaxListedNetPrinters);
  Check(entries.empty() || static_cast<std::size_t>(count) >= entries.size());
  Check(entries.empty() || net::kListRecordsOffset + entries.size() * net::kPrinterRecordSize <= size);
  for (const auto& entry : entries) {
    Check(entry.isNetwork);
    Check(entry.netName.size() <= net::kPrinterRecordNameSize);
    Check(entry.displayName.starts_with(u"NET:"));
  }
  return 0;
}
