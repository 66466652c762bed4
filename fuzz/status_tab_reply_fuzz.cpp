// Bytes as the bodies the status tab's network read walks: the status
// reply, the film-kind setting reply and the queue-status reply. Each
// walker uses an item only when it lies wholly inside the body (the
// sanitizers watch an exact-size copy), stores values in their fields'
// ranges, and leaves the job lists agreeing with their count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "statusmonitor/net_status_read.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::statmon;
  const std::vector<std::uint8_t> body(data, data + size);

  SettingsRecord record;
  record.cardCount = -1;
  record.cleaningCount = -1;
  ApplyStatusReply(body, record);
  ApplyFilmKindReply(body, record);
  for (const std::int16_t byte : {record.ribbonType, record.cardLevel, record.inkLevel, record.filmLevel, record.filmKind}) {
    Check(byte >= 0 && byte <= 255);
  }
  Check(record.ribbonRemaining >= 0);
  Check(record.cardCount >= -1 && record.cleaningCount >= -1);
  if (size == 0) Check(record == (SettingsRecord{.cardCount = -1, .cleaningCount = -1}));

  JobLists jobs;
  ApplyQueueReply(body, jobs);
  Check(jobs.count == (size > 0 ? body[0] : 0));
  const std::size_t listed = std::max<std::size_t>(static_cast<std::size_t>(jobs.count), 1);
  Check(jobs.userNames.size() == listed && jobs.documentNames.size() == listed);
  for (std::size_t i = 0; i < listed; ++i) {
    Check(jobs.userNames[i].size() <= 16 && jobs.documentNames[i].size() <= 32);
    Check(jobs.userNames[i].find(u'\0') == std::u16string::npos);
  }
  return 0;
}
