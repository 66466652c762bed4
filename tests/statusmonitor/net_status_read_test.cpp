// The status tab's network read: the reply walkers on their own, and the
// three exchanges against the emulated network printer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/little_endian.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/net_status_read.h"
#include "tests/statusmonitor/printer_fixtures.h"

namespace zk::statmon {
namespace {

namespace item = printer::status;

// The third byte of each item gives its value length, and multi-byte values are read most
// significant byte first: 0x01 0x41 gives 321, 0x000003E8 gives 1000, and 0x00010002 gives 65538.
// The unknown id 99 is passed over without upsetting the items after it.
TEST(StatusReplyTest, EachItemSetsItsFieldAndOtherIdsArePassedOver) {
  const std::vector<std::uint8_t> body{
      item::kRibbonKind, 2, 1, 5,                            //
      item::kRibbonRemaining, 6, 2, 0x01, 0x41, 0, 0, 0,     //
      99, 2, 1, 7,                                        // unknown id
      item::kSupplyState, 2, 1, 3,                           //
      item::kMediaLevel50, 2, 1, 25,                         //
      item::kMediaLevel10, 2, 1, 10,                         //
      item::kCounterCleaning, 6, 4, 0x00, 0x00, 0x03, 0xE8, 0,  //
      item::kCounterSinceReset, 6, 4, 0x00, 0x01, 0x00, 0x02, 0,
  };
  SettingsRecord record;
  ApplyStatusReply(body, record);
  EXPECT_EQ(record.ribbonType, 5);
  EXPECT_EQ(record.ribbonRemaining, 321);
  EXPECT_EQ(record.cardLevel, 3);
  EXPECT_EQ(record.inkLevel, 25);
  EXPECT_EQ(record.filmLevel, 10);
  EXPECT_EQ(record.cleaningCount, 1000);
  EXPECT_EQ(record.cardCount, 65538);
}

TEST(StatusReplyTest, ValuesThatDoNotFitAndShortItemsAreHandled) {
  struct Case {
    std::vector<std::uint8_t> body;
    std::int32_t cleaning;
    std::int32_t cards;
    std::int32_t remaining;
  };
  // Every field starts at -1, so -1 in the expected columns means the walker left that field
  // alone. Counters are signed 32-bit, so 0x80000000 and 0xFFFFFFFF become 0, while 0x7FFFFFFF is
  // kept.
  const Case cases[] = {
      // A counter of 2^31 or more is stored as 0.
      {{item::kCounterCleaning, 6, 4, 0x80, 0, 0, 0, 0}, 0, -1, -1},
      {{item::kCounterSinceReset, 6, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0}, -1, 0, -1},
      {{item::kCounterSinceReset, 6, 4, 0x7F, 0xFF, 0xFF, 0xFF, 0}, -1, 0x7FFFFFFF, -1},
      // Prints left are a count without sign.
      {{item::kRibbonRemaining, 2, 2, 0x80, 0x00, 0, 0, 0}, -1, -1, 32768},
      {{item::kRibbonRemaining, 2, 2, 0xFF, 0xFF, 0, 0, 0}, -1, -1, 65535},
      // A value shorter than the field leaves it as it was.
      {{item::kCounterCleaning, 4, 2, 0x00, 0x05, 0}, -1, -1, -1},
      {{item::kRibbonRemaining, 2, 1, 0x05}, -1, -1, -1},
      // An item whose value runs past the reply is not used.
      {{item::kCounterSinceReset, 6, 4, 0x00, 0x00}, -1, -1, -1},
      {{item::kCounterSinceReset}, -1, -1, -1},
      {{}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SettingsRecord record;
    record.cleaningCount = -1;
    record.cardCount = -1;
    record.ribbonRemaining = -1;
    ApplyStatusReply(c.body, record);
    EXPECT_EQ(record.cleaningCount, c.cleaning) << ::testing::PrintToString(c.body);
    EXPECT_EQ(record.cardCount, c.cards) << ::testing::PrintToString(c.body);
    EXPECT_EQ(record.ribbonRemaining, c.remaining) << ::testing::PrintToString(c.body);
  }
}

// ApplyFilmKindReply takes only the film kind setting item. The peel item leaves the preset 9 in
// place.
TEST(StatusReplyTest, TheFilmKindComesFromItsSettingItem) {
  SettingsRecord record;
  record.filmKind = 9;
  ApplyFilmKindReply(std::vector<std::uint8_t>{printer::setting::kFilmPeelJis, 2, 1, 1}, record);
  EXPECT_EQ(record.filmKind, 9);
  ApplyFilmKindReply(std::vector<std::uint8_t>{printer::setting::kFilmKind, 2, 1, 2}, record);
  EXPECT_EQ(record.filmKind, 2);
}

// Builds a queue reply body: the job count goes in byte 0, then fixed-size entries each hold a
// user name at the entry start and a document name at kQueueDocumentOffset. Each UTF-16 unit is
// stored little-endian. The buffer starts zero-filled, so shorter names end with a zero unit, and
// count may exceed the number of entries given.
std::vector<std::uint8_t> QueueBody(std::uint8_t count, const std::vector<std::pair<std::u16string, std::u16string>>& jobs) {
  std::vector<std::uint8_t> body(net::kQueueEntriesOffset + jobs.size() * net::kQueueEntrySize, 0);
  body[0] = count;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const std::size_t at = net::kQueueEntriesOffset + j * net::kQueueEntrySize;
    for (std::size_t i = 0; i < jobs[j].first.size(); ++i) le::Store<std::uint16_t>(body, at + 2 * i, jobs[j].first[i]);
    for (std::size_t i = 0; i < jobs[j].second.size(); ++i) {
      le::Store<std::uint16_t>(body, at + net::kQueueDocumentOffset + 2 * i, jobs[j].second[i]);
    }
  }
  return body;
}

// A count of 3 with only two entries gives three names per list, the third empty. Each later call
// replaces the lists entirely. The full-length case fills a 16-unit user field and a 32-unit
// document field.
TEST(QueueReplyTest, EntriesTheReplyDoesNotCarryGetEmptyNames) {
  JobLists jobs;
  ApplyQueueReply(QueueBody(3, {{u"sato", u"会員証"}, {u"suzuki", u"社員証"}}), jobs);
  EXPECT_EQ(jobs.count, 3);
  EXPECT_EQ(jobs.userNames, (std::vector<std::u16string>{u"sato", u"suzuki", u""}));
  EXPECT_EQ(jobs.documentNames, (std::vector<std::u16string>{u"会員証", u"社員証", u""}));

  // A full-length name has no zero unit; it ends with its field.
  const std::u16string full(32, u'D');
  ApplyQueueReply(QueueBody(1, {{std::u16string(16, u'U'), full}}), jobs);
  EXPECT_EQ(jobs.count, 1);
  EXPECT_EQ(jobs.userNames, std::vector<std::u16string>{std::u16string(16, u'U')});
  EXPECT_EQ(jobs.documentNames, std::vector<std::u16string>{full});

  ApplyQueueReply(QueueBody(0, {}), jobs);
  EXPECT_EQ(jobs, JobLists{});
  ApplyQueueReply({}, jobs);
  EXPECT_EQ(jobs, JobLists{});
}

class NetStatusReadTest : public NetPrinterTest {
 protected:
  // Each call builds a new Transfer over the fixture's access, state and values_, so the results
  // land in values_.
  Transfer Values() { return {access_, state_, values_}; }
  PrinterValues values_;
};

// One NetStatusRead fills the ribbon, levels, counters, film kind and all three queued jobs.
TEST_F(NetStatusReadTest, RibbonLevelsCountersFilmKindAndTheQueueComeFromThePrinter) {
  emu::PrinterOptions options;
  options.setup = StatusSetup();
  options.setup.queue = {{u"sato", u"会員証"}, {u"suzuki", u"社員証"}, {u"tanaka", u"入館証"}};
  Start(std::move(options));
  EXPECT_EQ(NetStatusRead(Values()), 0);
  const SettingsRecord& r = values_.record;
  EXPECT_EQ(r.ribbonType, 4);
  EXPECT_EQ(r.ribbonRemaining, 321);
  EXPECT_EQ(r.cardLevel, 1);
  EXPECT_EQ(r.inkLevel, 25);
  EXPECT_EQ(r.filmLevel, 5);
  EXPECT_EQ(r.cardCount, 17);
  EXPECT_EQ(r.cleaningCount, 999);
  EXPECT_EQ(r.filmKind, 2);
  EXPECT_EQ(values_.jobs.count, 3);
  EXPECT_EQ(values_.jobs.userNames, (std::vector<std::u16string>{u"sato", u"suzuki", u"tanaka"}));
  EXPECT_EQ(values_.jobs.documentNames, (std::vector<std::u16string>{u"会員証", u"社員証", u"入館証"}));
  // The tab's read over the network is this one.
  values_ = {};
  EXPECT_EQ(TabRead(Values(), form::kStatusTab), 0);
  EXPECT_EQ(values_.record.cardCount, 17);
}

// The replacement status reply carries ribbon type 3 under request number 0x1234. The read still
// returns 0 but changes neither the record nor the jobs. A second read then gets the real ribbon
// type 0 and the single queued job.
TEST_F(NetStatusReadTest, AReplyWithAnotherRequestNumberChangesNothing) {
  const emu::FaultTrigger onStatus{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestStatus};
  // A status reply carrying the ribbon type, numbered 0x1234.
  const std::vector<std::uint8_t> foreign{net::kPrinterReply, 0, net::kReplyStatus, 0, 0, 0, 0, 1,
                                          0, 0, 0, 0, 0, 0, 0x12, 0x34, item::kRibbonKind, 2, 1, 3};
  emu::PrinterOptions options;
  options.setup.ribbonKind = 0;
  options.setup.queue = {{u"sato", u"会員証"}};
  options.faults.push_back({onStatus, 1, emu::FaultAction::kReplaceReply, 0, foreign});
  Start(std::move(options));
  values_.record.ribbonType = 2;
  values_.record.filmKind = 2;
  const PrinterValues before = values_;
  EXPECT_EQ(NetStatusRead(Values()), 0);
  EXPECT_EQ(values_.record, before.record);
  EXPECT_EQ(values_.jobs, before.jobs);
  // The exchange was closed: the next read has the port to itself and gets everything.
  EXPECT_EQ(NetStatusRead(Values()), 0);
  EXPECT_EQ(values_.record.ribbonType, 0);
  EXPECT_EQ(values_.jobs.count, 1);
}

// The silent queue query makes the read return kNetTimeout. Ribbon type 3 from the earlier
// exchange stays in the record, and the preset job lists are left untouched.
TEST_F(NetStatusReadTest, ASilentQueueLeavesTheJobListsAsTheyWereAndKeepsWhatWasRead) {
  const emu::FaultTrigger onQueue{emu::FaultTrigger::On::kMessage, net::kSessionRequest, net::kQueueStatusQuery};
  emu::PrinterOptions options;
  options.setup.ribbonKind = 3;
  options.setup.queue = {{u"sato", u"会員証"}};
  options.faults.push_back({onQueue, 1, emu::FaultAction::kSilence});
  Start(std::move(options));
  values_.jobs = {2, {u"a", u"b"}, {u"x", u"y"}};
  EXPECT_EQ(NetStatusRead(Values()), kNetTimeout);
  EXPECT_EQ(values_.record.ribbonType, 3);
  EXPECT_EQ(values_.jobs, (JobLists{2, {u"a", u"b"}, {u"x", u"y"}}));
}

// With printerCount 0 the read returns 0 without sending anything, so the record keeps 7 and the
// emulator's log stays empty.
TEST_F(NetStatusReadTest, NothingIsSentWithoutANetworkPrinter) {
  Start();
  state_.printerCount = 0;
  values_.record.ribbonType = 7;
  EXPECT_EQ(NetStatusRead(Values()), 0);
  EXPECT_EQ(values_.record.ribbonType, 7);
  EXPECT_TRUE(printer_->Log().Entries().empty());
}

}  // namespace
}  // namespace zk::statmon
