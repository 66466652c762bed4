// Arbitrary bytes as a printer profile file: the load either refuses the
// file and leaves the record as it was, or every field it stored lies in the
// set its key accepts.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/ui/profile_file.h"
#include "driver/ui/profile_table.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/codec/little_endian.h"

namespace {

using namespace zk::ui::profile;

// Writes each input over one profile file in the fuzz sysroot, then loads it into a fresh copy of
// the default devmode, which is built once. StoredFieldsAccepted re-encodes the loaded record and
// walks the profile key table: Field reads each row's stored field as one byte or a signed 32-bit
// little-endian value, the row's rule adjusts it, and the row's accept test judges it.
std::int64_t Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t width) {
  if (width == 1) return bytes[offset];
  return static_cast<std::int32_t>(zk::le::Load<std::uint32_t>(bytes, offset));
}

bool StoredFieldsAccepted(const zk::settings::PrivateDevmode& record) {
  const auto bytes = zk::settings::EncodePrivateDevmode(record);
  for (const KeyRow& row : ProfileKeys()) {
    std::int64_t value = 0;
    switch (row.rule) {
      case Rule::kPlain:
      case Rule::kEnergy:
      case Rule::kSetupCard:
      case Rule::kSetupPortrait:
      case Rule::kSetupCopies:
      case Rule::kThreeWords: value = Field(bytes, row.offset, row.width); break;
      // The accept test sees the stored value plus 100, e.g. a stored -20 is tested as 80.
      case Rule::kPlus100: value = Field(bytes, row.offset, row.width) + 100; break;
      case Rule::kLutIndex: {
        value = Field(bytes, row.offset, row.width);
        // A stored -1 is tested as 100.
        if (value == -1) value = 100;
        break;
      }
      case Rule::kUvText: {
        value = Field(bytes, row.offset, row.width);
        // A row is skipped when bit 0 of its byte at alsoOffset is clear and its value fits in 24
        // bits.
        if ((bytes[row.alsoOffset] & 1) == 0 && value >= 0 && value <= 0xFFFFFF) continue;
        break;
      }
      default: continue;
    }
    if (!row.accept(value)) return false;
    // Outside UV text, a nonzero alsoOffset names a second 4-byte field that must hold the same
    // value.
    if (row.alsoOffset != 0 && row.rule != Rule::kUvText && Field(bytes, row.alsoOffset, 4) != value) return false;
  }
  const auto& e = record.area.levelA1;
  // The three levelA1 entries must not increase, and cardFlags may set only bits 0x02 and 0x10.
  return e[0] >= e[1] && e[0] >= e[2] && e[1] >= e[2] && (record.job.cardFlags & ~0x12) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto root = zk::fuzz::UseFuzzSysroot("profile_load");
  static const std::u16string path = u"C:\\profile.dat";
  static const auto host = *zk::sysroot::HostPath(path);
  static const auto start = [] {
    auto record = std::make_unique<zk::settings::DriverSettingsRecord>();
    zk::settings::BuildDefaultSettings(*record, std::nullopt);
    return record->devmode;
  }();
  // Truncation keeps no bytes of an earlier input in the file.
  std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  auto record = std::make_unique<zk::settings::PrivateDevmode>(start);
  if (!LoadProfileFile(path, *record)) {
    if (!(*record == start)) __builtin_trap();
  } else if (!StoredFieldsAccepted(*record)) {
    __builtin_trap();
  }
  return 0;
}
