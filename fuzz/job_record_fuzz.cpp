// Arbitrary bytes as a job record: a record that decodes must encode to
// bytes that decode again to the same record.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/spooler/job_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::spooler;
  const auto record = DecodeJobRecord(std::span<const std::uint8_t>(data, size));
  if (!record) return 0;
  const auto again = DecodeJobRecord(EncodeJobRecord(*record));
  if (!again || *again != *record) __builtin_trap();
  return 0;
}
