// Reply bodies of the properties tab's network read as the reply call
// leaves them: the property, setting and status walks into the unit
// versions and the record. Nothing may be read past the body (the
// sanitizers watch); texts keep to four characters and counters that do
// not fit read as 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/property_reply.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk;
  using namespace zk::statmon;
  // An exact-size copy, so a read past the body is a sanitizer report.
  const std::vector<std::uint8_t> body(data, data + size);
  UnitVersions versions;
  SettingsRecord record;
  ApplyPropertyReply(body, versions, record);
  ApplyEncoderReply(body, record);
  ApplyLifetimeCounterReply(body, record);
  for (const std::string* text : {&versions.printer, &versions.magUnit, &versions.icUnit, &versions.laminator1,
                                  &versions.laminator2, &versions.flipper}) {
    Check(text->size() <= printer::kVersionTextSize);
  }
  Check(versions.config >= 0 && versions.config <= 255 && versions.table >= 0 && versions.table <= 255);
  Check(record.totalCardCount >= 0 && record.headPrintCount >= 0);
  return 0;
}
