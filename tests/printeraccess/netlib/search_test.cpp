// The printer search on the loopback broadcast address against several
// emulated printers, and a flood of answers that the search's caps end.
// Time is a fake clock: the test moves it once the printers have answered.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "platform/codec/little_endian.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/printer_list.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk::net {
namespace {

using emu::Fault;
using emu::FaultAction;
using emu::FaultTrigger;

constexpr FaultTrigger kSearchOnWhoAreYou{FaultTrigger::On::kMessage, kSessionRequest, kWhoAreYou};

std::uint32_t ListWord(void* list, std::size_t offset) {
  return le::Load<std::uint32_t>(std::span(static_cast<const std::uint8_t*>(list), kListRecordsOffset), offset);
}

PrinterRecord ListRecord(void* list, std::uint32_t i) {
  return PrinterRecord::FromBytes(
      std::span(static_cast<const std::uint8_t*>(list) + PrinterListSize(i), kPrinterRecordSize));
}

class SearchTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    test::TempSysrootTest::SetUp();
    ASSERT_EQ(OpenPrinterList(&list_), kNetSuccess);
  }
  void TearDown() override {
    if (list_ != nullptr) FreePrinterList(&list_);
    printers_.clear();
  }

  // A printer on 127.0.0.`host`, sharing the first printer's ports.
  emu::NetworkPrinter& AddPrinter(std::uint8_t host, const std::string& name, std::vector<Fault> faults = {}) {
    emu::PrinterOptions options;
    options.address = {127, 0, 0, host};
    options.identity.name = name;
    options.faults = std::move(faults);
    if (!printers_.empty()) {
      options.tcpPort = printers_.front()->TcpPort();
      options.udpPort = printers_.front()->UdpPort();
    }
    std::string problem;
    auto printer = emu::NetworkPrinter::Start(std::move(options), problem);
    if (!printer) throw std::runtime_error(problem);
    printers_.push_back(std::move(printer));
    if (printers_.size() == 1) {
      NetSettings settings;
      settings.printerTcpPort = printers_.front()->TcpPort();
      settings.printerUdpPort = printers_.front()->UdpPort();
      settings.localUdpPort = test::FreeUdpPort();
      settings.broadcast = {127, 255, 255, 255};
      EXPECT_TRUE(SetNetSettings(settings));
    }
    return *printers_.back();
  }

  // Runs one search with `time`; once every printer has written `writes`
  // answers, moves the time on whenever the search waits, until it ends.
  NetResult SearchOnce(std::uint32_t time, const std::vector<std::size_t>& writes) {
    FakeClock clock;
    ScopedClock scoped(clock);
    std::atomic<NetResult> result{0};
    std::atomic<bool> done{false};
    std::thread search([&] {
      result = RefreshPrinterList(&list_, &error_, time);
      done = true;
    });
    for (std::size_t i = 0; i < printers_.size(); ++i) {
      printers_[i]->Log().WaitUntil([&](const std::vector<emu::LogEntry>& entries) {
        return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const emu::LogEntry& e) {
                 return e.direction == emu::LogEntry::Direction::kOut;
               })) >= writes[i];
      });
    }
    const std::uint64_t start = FakeClock::kDefaultStartTick;
    // Every answer is in; each time the search waits, time moves past a wait.
    while (!done) {
      if (clock.AwaitBlockedWaits(1, std::chrono::milliseconds(100))) clock.Advance(500);
    }
    search.join();
    elapsed_ = clock.TickMs() - start;
    return result;
  }

  std::vector<std::unique_ptr<emu::NetworkPrinter>> printers_;
  void* list_ = nullptr;
  std::int32_t error_ = 0;
  std::uint64_t elapsed_ = 0;
};

TEST_F(SearchTest, FindsEveryPrinterOnceSkipsShortAnswersAndGrowsTheList) {
  // Twelve printers: one answers twice, one answers 40 bytes.
  std::vector<std::size_t> writes;
  for (std::uint8_t host = 2; host <= 13; ++host) {
    std::vector<Fault> faults;
    if (host == 3) faults.push_back(Fault{kSearchOnWhoAreYou, 1, FaultAction::kTwice, 0, {}});
    if (host == 4) faults.push_back(Fault{kSearchOnWhoAreYou, 1, FaultAction::kReplyLength, 40, {}});
    AddPrinter(host, "P-" + std::to_string(host), std::move(faults));
    writes.push_back(host == 3 ? 2 : 1);
  }
  ASSERT_EQ(SearchOnce(300, writes), 11);
  EXPECT_GE(elapsed_, 1'500u);  // at least 1500 ms, whatever the caller asked
  EXPECT_EQ(ListWord(list_, kListCapacityOffset), 20u);
  EXPECT_EQ(ListWord(list_, kListCountOffset), 11u);
  std::set<std::string> names;
  for (std::uint32_t i = 0; i < 11; ++i) {
    const PrinterRecord record = ListRecord(list_, i);
    names.insert(std::string(record.Name()));
    EXPECT_EQ(record.Address()[0], 127);
  }
  EXPECT_EQ(names.size(), 11u);
  EXPECT_FALSE(names.contains("P-4"));
  // The size and copy calls see the grown block.
  std::uint32_t size = 0;
  ASSERT_EQ(GetPrinterListSize(&list_, &size), kNetSuccess);
  EXPECT_EQ(size, PrinterListSize(20));
  std::vector<std::uint8_t> copy(size);
  ASSERT_EQ(GetPrinterListData(&list_, copy.data(), size), kNetSuccess);
  EXPECT_EQ(std::memcmp(copy.data(), list_, size), 0);
  EXPECT_EQ(GetPrinterListData(&list_, copy.data(), size + 1), kLibraryInvalidArgument);
}

TEST_F(SearchTest, PrintersAlreadyListedAreNotAddedAgain) {
  AddPrinter(2, "FIRST");
  ASSERT_EQ(SearchOnce(3000, {1}), 1);
  EXPECT_GE(elapsed_, 3'000u);
  AddPrinter(3, "SECOND");
  ASSERT_EQ(SearchOnce(300, {2, 1}), 1);
  EXPECT_EQ(ListRecord(list_, 0).Name(), "FIRST");
  EXPECT_EQ(ListRecord(list_, 1).Name(), "SECOND");
  EXPECT_EQ(ListWord(list_, kListCountOffset), 2u);
}

// A clock on which time moves only as the search takes answers: each wait
// that finds one costs 10 ms. A flood then never falls silent, and the
// search can end only at its caps, the same way on every run.
class TakenAnswersClock final : public Clock {
 public:
  std::uint64_t TickMs() override { return tick_; }
  std::int64_t WallMs() override { return static_cast<std::int64_t>(tick_.load()); }
  void Sleep(std::uint32_t ms) override { tick_ += ms; }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> /*deadline*/) override {
    int n = 0;
    do {
      n = ::poll(fds.data(), fds.size(), -1);
    } while (n < 0 && errno == EINTR);
    tick_ += 10;
    return n;
  }
  static constexpr std::uint64_t kStart = 1'000'000;

 private:
  std::atomic<std::uint64_t> tick_{kStart};
};

TEST_F(SearchTest, AFloodOfAnswersEndsAtTheCaps) {
  TakenAnswersClock clock;
  ScopedClock scoped(clock);
  NetSettings settings;
  settings.localUdpPort = test::FreeUdpPort();
  settings.printerUdpPort = test::FreeUdpPort();
  settings.broadcast = {127, 255, 255, 255};
  ASSERT_TRUE(SetNetSettings(settings));

  SocketErrorCode socketError = 0;
  Socket flooder = Socket::Create(SocketKind::kDatagram, socketError);
  ASSERT_EQ(flooder.Bind({{127, 0, 0, 9}, 0}), 0);
  const Ipv4Endpoint searcher{{127, 0, 0, 1}, settings.localUdpPort};
  std::uint32_t serial = 0;
  const auto answer = [&] {
    std::array<std::uint8_t, kIdentityReplySize> m{};
    WriteHeader(m, {kSessionReply, kIdentityReply, WordCountFor(m.size()), 0, kSearchRequestId});
    PrinterRecord record;
    record.SetName("F" + std::to_string(serial));
    record.SetAddress({10, static_cast<std::uint8_t>(serial >> 16), static_cast<std::uint8_t>(serial >> 8),
                       static_cast<std::uint8_t>(serial)});
    record.WriteTo(std::span(m).subspan(kConnectReplyRecordOffset));
    ++serial;
    return m;
  };

  std::atomic<bool> done{false};
  NetResult result = 0;
  std::thread search([&] {
    result = RefreshPrinterList(&list_, &error_, 300);
    done = true;
  });
  // Answers sent before the search has bound its port are lost; the flood
  // goes on until the search ends.
  while (!done) flooder.SendTo(answer(), searcher);
  search.join();
  EXPECT_EQ(result, 1000);
  EXPECT_EQ(ListWord(list_, kListCountOffset), 1000u);
  EXPECT_EQ(ListWord(list_, kListCapacityOffset), 1000u);
  const std::uint64_t elapsed = clock.TickMs() - TakenAnswersClock::kStart;
  EXPECT_GE(elapsed, 1'500u + 10'000u);
  EXPECT_LE(elapsed, 1'500u + 10'000u + 10u);
}

TEST_F(SearchTest, ListCallsCheckTheirArguments) {
  std::uint32_t size = 0;
  void* none = nullptr;
  EXPECT_EQ(OpenPrinterList(nullptr), kLibraryInvalidArgument);
  EXPECT_EQ(FreePrinterList(&none), kLibraryInvalidArgument);
  EXPECT_EQ(FreePrinterList(nullptr), kLibraryInvalidArgument);
  EXPECT_EQ(GetPrinterListSize(&none, &size), kLibraryInvalidArgument);
  EXPECT_EQ(RefreshPrinterList(&none, &error_, 300), kLibraryInvalidArgument);
  EXPECT_EQ(RefreshPrinterList(&list_, nullptr, 300), kLibraryInvalidArgument);
  ASSERT_EQ(GetPrinterListSize(&list_, &size), kNetSuccess);
  EXPECT_EQ(size, 568u);
  EXPECT_EQ(ListWord(list_, kListCapacityOffset), 10u);
  EXPECT_EQ(ListWord(list_, kListCountOffset), 0u);
  ASSERT_EQ(FreePrinterList(&list_), kNetSuccess);
  EXPECT_EQ(list_, nullptr);
}

}  // namespace
}  // namespace zk::net
