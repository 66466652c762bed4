// Reply bodies as a caller meets them after the reply call: the item walk and
// the item lookup, the magnetic-track decoding in place, the queue-status
// entries and the search answer check. Nothing may be read or written past
// the body (the sanitizers watch), and what is found lies inside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/printer_list.h"
#include "printeraccess/netlib/queue_status.h"
#include "printeraccess/netlib/reply.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk;
  // An exact-size copy, so a read past the body is a sanitizer report.
  const std::vector<std::uint8_t> body(data, data + size);
  const std::span<const std::uint8_t> view(body);

  printer::ItemWalker walker(view);
  std::size_t items = 0;
  while (const auto item = walker.Next()) {
    Check(item->value.data() >= body.data() && item->value.data() + item->value.size() <= body.data() + body.size());
    Check(++items <= size);
  }
  for (const std::uint8_t id : {std::uint8_t{1}, std::uint8_t{13}, std::uint8_t{50}}) {
    if (const auto value = printer::FindItem(view, id)) {
      Check(value->data() + value->size() <= body.data() + body.size());
    }
  }

  std::vector<std::uint8_t> tracks(body);
  net::DecodeTracks(tracks);
  Check(tracks.size() == body.size());

  const net::QueueStatus queue = net::ParseQueueStatus(view);
  Check(queue.entries.size() <= queue.count);
  for (const auto& entry : queue.entries) Check(entry.user.size() <= net::kQueueUserUnits);

  if (net::IsSearchAnswer(view)) Check(size == net::kIdentityReplySize);
  return 0;
}
