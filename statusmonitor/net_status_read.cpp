/*
 * Reads the status tab over one network exchange in three steps: a status request for ribbon,
 * supply and media levels and two counters, a setting request for the film kind, and a
 * queue-status query whose reply fills the job count and the user and document name lists. Each
 * step runs only if the previous reply matched. The request numbers and the network error pass
 * through the shared monitor state.
 */
#include "statusmonitor/net_status_read.h"

#include <algorithm>
#include <array>

#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/queue_status.h"
#include "statusmonitor/reply_items.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {
namespace {

namespace item = printer::status;

constexpr std::array<std::uint8_t, 7> kStatusItems{item::kRibbonKind,    item::kRibbonRemaining, item::kSupplyState,
                                                   item::kMediaLevel50,  item::kMediaLevel10,    item::kCounterCleaning,
                                                   item::kCounterSinceReset};
constexpr std::array<std::uint8_t, 1> kFilmKindItems{printer::setting::kFilmKind};

}  // namespace

// Each field changes only when its item decodes: byte items through ByteItemValue, counters
// through CounterItemValue. Ids not listed in the switch are ignored.
void ApplyStatusReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) {
    switch (item->id) {
      case item::kRibbonKind:
        if (const auto v = ByteItemValue(*item)) record.ribbonType = *v;
        break;
      case item::kRibbonRemaining:
        if (const auto v = PrintsLeftItemValue(*item)) record.ribbonRemaining = *v;
        break;
      case item::kSupplyState:
        if (const auto v = ByteItemValue(*item)) record.cardLevel = *v;
        break;
      case item::kMediaLevel50:
        if (const auto v = ByteItemValue(*item)) record.inkLevel = *v;
        break;
      case item::kMediaLevel10:
        if (const auto v = ByteItemValue(*item)) record.filmLevel = *v;
        break;
      case item::kCounterCleaning:
        if (const auto v = CounterItemValue(*item)) record.cleaningCount = *v;
        break;
      case item::kCounterSinceReset:
        if (const auto v = CounterItemValue(*item)) record.cardCount = *v;
        break;
      default: break;
    }
  }
}

void ApplyFilmKindReply(std::span<const std::uint8_t> body, SettingsRecord& record) {
  printer::ItemWalker walker(body);
  while (const auto item = walker.Next()) {
    // Other ids are skipped; if the film kind appears more than once, the last one that decodes
    // wins.
    if (item->id != printer::setting::kFilmKind) continue;
    if (const auto v = ByteItemValue(*item)) record.filmKind = *v;
  }
}

void ApplyQueueReply(std::span<const std::uint8_t> body, JobLists& jobs) {
  const net::QueueStatus queue = net::ParseQueueStatus(body);
  // The lists always get at least one slot: a count of 0 gives one empty name pair, while
  // jobs.count stays 0.
  const std::size_t listed = std::max<std::size_t>(queue.count, 1);
  jobs.count = queue.count;
  jobs.userNames.assign(listed, std::u16string());
  jobs.documentNames.assign(listed, std::u16string());
  // The copy is bounded by both the parsed entries and the list size, so any extra entries are
  // ignored and missing ones keep empty names.
  for (std::size_t j = 0; j < queue.entries.size() && j < listed; ++j) {
    jobs.userNames[j] = queue.entries[j].user;
    jobs.documentNames[j] = queue.entries[j].document;
  }
}

std::int32_t NetStatusRead(const Transfer& t) {
  if (!NetworkPrinterSelected(t.state)) return 0;
  // The network library is bound here because the queue query below calls one of its entries
  // directly.
  BoundLibrary& net = t.access.Net();
  NetExchange exchange(t.access, t.state);
  TabReply reply = ReadRequest(t.access, t.state, exchange, ItemKind::kStatus, kStatusItems);
  if (!reply.matched) return reply.result;
  ApplyStatusReply(reply.body, t.values.record);

  reply = ReadRequest(t.access, t.state, exchange, ItemKind::kSetting, kFilmKindItems);
  if (!reply.matched) return reply.result;
  ApplyFilmKindReply(reply.body, t.values.record);

  // The job lists change only once the queue's reply is there, so that a
  // failed exchange leaves the count and the lists agreeing.
  reply = TabRequest(t.access, t.state, exchange, [&](std::uint32_t* id) {
    // The queue query uses the exchange's handle, writes its error into the shared netError, and
    // passes TabRequest's `id` through.
    return ZK_STATMON_ENTRY(net, P_QueryQueueStatus)(exchange.Handle(), &t.state.netError, id);
  });
  if (!reply.matched) return reply.result;
  ApplyQueueReply(reply.body, t.values.jobs);
  return 0;
}

}  // namespace zk::statmon
