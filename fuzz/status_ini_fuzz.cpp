// Bytes as the status monitor's INI file: the rights and the card kind it
// reads. Every right is 0 or 1 and survives being written back, and the
// card kind is one decimal digit's value.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "fuzz/fuzz_sysroot.h"
#include "platform/profile/ini_file.h"
#include "statusmonitor/ini_profile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::statmon;
  const std::filesystem::path ini = zk::fuzz::UseFuzzSysroot("status-ini") / "ZK710StatusMonitor.ini";
  {
    std::ofstream out(ini, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The cache keys on size and time; a rewrite within the same tick must not hide.
  zk::profile::FlushIniCache();

  RightsTable rights;
  rights.fill(7);
  RightsLoad(ini, rights);
  for (const std::int16_t right : rights) Check(right == 0 || right == 1);
  Check(RightsFromText(RightsToText(rights)) == rights);

  std::int16_t kind = -1;
  CardTypeLoad(ini, kind);
  Check(kind >= 0 && kind <= 9);
  return 0;
}
