// One card job at a time on the emulated printer: sessions announcing jobs
// through the real network library take their turns in the order of their
// announcements, and a job ends when its session closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/connection.h"
#include "printeraccess/netlib/printer_record.h"
#include "printeraccess/netlib/session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk::emu {
namespace {

using net::PrinterConnection;

class JobTurnsTest : public test::EmulatorTest {
 protected:
  void TearDown() override {
    for (PrinterConnection* c : open_) net::Close(c, &error_);
  }

  // A session that has announced a job under `user`.
  PrinterConnection* Announce(const std::u16string& user) {
    std::array<std::uint8_t, net::kPrinterRecordSize> record{};
    PrinterConnection* c = nullptr;
    EXPECT_EQ(net::Connect(&c, net::kModeSession, &error_, Address(), record.data(), 2000), kNetSuccess);
    if (c == nullptr) return nullptr;
    open_.push_back(c);
    EXPECT_EQ(net::SendPrintJob(c, &error_, user.c_str(), u"card"), kNetSuccess);
    return c;
  }

  // The printer's next answer to the job's announcement or keep-alive.
  NetResult Answer(PrinterConnection* c) { return test::AwaitJobAnswer(c); }

  // Sends a waiting job's keep-alive and waits until the printer has
  // handled it, keeping the answer for the job's turn (the log notes it
  // once the handling is done, before any answer would be written).
  void KeepAlive(PrinterConnection* c) {
    const auto waits = [](const std::vector<LogEntry>& entries) {
      return std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) { return e.note == "waits its turn"; });
    };
    const auto before = waits(printer_->Log().Entries());
    ASSERT_EQ(net::KeepAlive(c, &error_), kNetSuccess);
    ASSERT_TRUE(printer_->Log().WaitUntil([&](const auto& entries) { return waits(entries) > before; }));
  }

  // Whether an answer has arrived without being waited for.
  NetResult Pending(PrinterConnection* c) {
    int reserved = 0;
    return net::CheckGoAhead(c, &error_, &reserved);
  }

  void CloseSession(PrinterConnection* c) {
    std::erase(open_, c);
    EXPECT_EQ(net::Close(c, &error_), kNetSuccess);
  }

  // A printer whose waiting jobs hear nothing until their turn comes.
  void StartPatientPrinter() {
    PrinterOptions options;
    options.waitAnswerInterval = std::chrono::hours(1);
    StartPrinter(options);
  }

  std::vector<PrinterConnection*> open_;
  std::int32_t error_ = 0;
};

TEST_F(JobTurnsTest, JobsAnnouncedWhileThePrinterIsHeldWaitAndGoAheadInTheOrderOfTheirAnnouncements) {
  StartPatientPrinter();
  PrinterConnection* first = Announce(u"first");
  ASSERT_EQ(Answer(first), kNetGo);
  PrinterConnection* second = Announce(u"second");
  ASSERT_EQ(Answer(second), kNetWait);
  PrinterConnection* third = Announce(u"third");
  ASSERT_EQ(Answer(third), kNetWait);
  // The later job keeps itself alive first: the earlier one still goes first.
  KeepAlive(third);
  KeepAlive(second);
  EXPECT_EQ(Pending(second), 0);
  EXPECT_EQ(Pending(third), 0);
  EXPECT_EQ(printer_->JobsAccepted(), 1u);

  CloseSession(first);
  EXPECT_EQ(Answer(second), kNetGo);
  EXPECT_EQ(Pending(third), 0);
  CloseSession(second);
  EXPECT_EQ(Answer(third), kNetGo);
  EXPECT_EQ(printer_->JobsAccepted(), 3u);
}

TEST_F(JobTurnsTest, AWaitingJobThatGoesAwayLeavesTheLineAndTheNextOneGoesAhead) {
  StartPatientPrinter();
  PrinterConnection* holder = Announce(u"holder");
  ASSERT_EQ(Answer(holder), kNetGo);
  PrinterConnection* leaving = Announce(u"leaving");
  ASSERT_EQ(Answer(leaving), kNetWait);
  PrinterConnection* staying = Announce(u"staying");
  ASSERT_EQ(Answer(staying), kNetWait);
  KeepAlive(staying);
  CloseSession(leaving);
  CloseSession(holder);
  EXPECT_EQ(Answer(staying), kNetGo);
  // A job announced once the printer is free goes ahead at once after it.
  CloseSession(staying);
  EXPECT_EQ(Answer(Announce(u"later")), kNetGo);
}

TEST_F(JobTurnsTest, AWaitingJobHearsAWaitWhileThePrinterStaysHeld) {
  PrinterOptions options;
  options.waitAnswerInterval = std::chrono::milliseconds(0);
  StartPrinter(options);
  PrinterConnection* holder = Announce(u"holder");
  ASSERT_EQ(Answer(holder), kNetGo);
  PrinterConnection* waiting = Announce(u"waiting");
  ASSERT_EQ(Answer(waiting), kNetWait);
  for (int i = 0; i < 3; ++i) {
    KeepAlive(waiting);
    EXPECT_EQ(Answer(waiting), kNetWait);
  }
}

}  // namespace
}  // namespace zk::emu
