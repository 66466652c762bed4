// One printer served over both transports: a setting written over USB reads
// back the same over the network, and the reverse; a USB job and a network
// job take turns at it, and both read who prints what.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "emulator/printer_setup.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/job_mode_pages.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/queue_status.h"
#include "printeraccess/netlib/request_messages.h"
#include "printeraccess/netlib/request_buffer.h"
#include "printeraccess/netlib/requests.h"
#include "printeraccess/netlib/session.h"
#include "printeraccess/usblib/printer_search.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace S = printer::setting;

class CrossTransport : public test::EmulatorTest {
 protected:
  void SetUp() override {
    auto state = std::make_shared<emu::PrinterState>(setup_);
    emu::PrinterOptions network;
    network.state = state;
    // A waiting job hears from the printer when its turn comes, not before.
    network.waitAnswerInterval = std::chrono::hours(1);
    StartPrinter(network);
    std::string problem;
    usb_ = emu::UsbPrinter::Start({.state = state}, problem);
    ASSERT_TRUE(usb_) << problem;
    ASSERT_EQ(usb::AdapterCount(), 1);
    std::array<std::uint8_t, net::kPrinterRecordSize> record{};
    ASSERT_EQ(net::Connect(&session_, net::kModeSession, &error_, Address(), record.data(), 0), kNetSuccess);
  }
  void TearDown() override {
    if (session_ != nullptr) net::Close(session_, &error_);
    if (usb_) usb_->Stop();
  }

  // A setting over the network, from the kept set (selector 1) or the one in use (0).
  Bytes NetworkSetting(std::uint8_t id, std::int32_t selector) {
    net::SetFirstPrinterInfo(id, buffer_.data());
    EXPECT_EQ(net::FlushSettingReq(session_, &error_, &number_, buffer_.data(), selector, 0), kNetSuccess);
    if (Reply() != kNetSuccess) return {};
    const Bytes body(body_.begin(), body_.begin() + std::max(0, length_));
    const auto value = printer::FindItem(body, id);
    return value ? Bytes(value->begin(), value->end()) : Bytes{};
  }
  NetResult WriteNetworkSetting(std::uint8_t id, const Bytes& value) {
    net::SetFirstSettingValue(id, static_cast<std::int32_t>(value.size()), value.data(), buffer_.data());
    EXPECT_EQ(net::FlushSettingValue(session_, &error_, &number_, buffer_.data(), 0, 0), kNetSuccess);
    return Reply();
  }
  NetResult Reply() {
    kind_ = length_ = -1;
    return net::CheckReply(session_, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000);
  }

  emu::PrinterSetup setup_;
  std::unique_ptr<emu::UsbPrinter> usb_;
  net::PrinterConnection* session_ = nullptr;
  std::int32_t error_ = 0, errorWord_ = 0, kind_ = -1, length_ = -1;
  std::uint32_t number_ = 0, requestId_ = 0;
  std::array<std::uint8_t, net::kRequestBufferSize> buffer_{};
  std::array<std::uint8_t, net::kMaxReplyBody> body_{};
};

TEST_F(CrossTransport, SettingsWrittenOverUsbReadBackOverTheNetwork) {
  // The print-settings page kept (save bit): resin K level 5, buzzer 1.
  std::array<BYTE, printer::kPrintSettingsSelectSize> page{};
  page.fill(printer::kKeepPrinterValue);
  page[0] = printer::kPrintSettingsPageCode;
  page[1] = static_cast<BYTE>(page.size() - 2);
  page[13] = 5;
  page[21] = 1;
  ASSERT_EQ(ZKCMD_ModeSelect(0, 0, 1, printer::kPrintSettingsPageCode, page.data()), kResultSuccess);
  EXPECT_EQ(NetworkSetting(S::kResinKLevel, 1), Bytes{5});
  EXPECT_EQ(NetworkSetting(S::kBuzzer, 1), Bytes{1});
  EXPECT_EQ(NetworkSetting(S::kUvLevel, 1), Bytes{3});  // 255 kept the printer's value
  // A job's page (save bit clear) is in use but not kept.
  const printer::JobModePages job = printer::BuildJobModePages(printer::MakeSettingItem(S::kKymcSaving, 1));
  ASSERT_EQ(ZKCMD_ModeSelect(0, 0, 0, printer::kPrintSettingsPageCode, job.printSettings.data()), kResultSuccess);
  EXPECT_EQ(NetworkSetting(S::kKymcSaving, 0), Bytes{1});
  EXPECT_EQ(NetworkSetting(S::kKymcSaving, 1), Bytes{0});
  // The network page: a name of exactly ten characters.
  std::array<BYTE, 80> network{};
  network.fill(0);
  network[0] = printer::kNetworkPageCode;
  network[1] = 78;
  network[2] = 10, network[3] = 1, network[4] = 2, network[5] = 3;
  network[6] = 255, network[7] = 0, network[8] = 0, network[9] = 0;
  network[10] = 10, network[11] = 1, network[12] = 2, network[13] = 1;
  network[14] = 2, network[15] = 1, network[16] = 1;
  const std::string name = "USB-NAME10";
  std::copy(name.begin(), name.end(), network.begin() + 17);
  ASSERT_EQ(ZKCMD_ModeSelect(0, 0, 1, printer::kNetworkPageCode, network.data()), kResultSuccess);
  EXPECT_EQ(NetworkSetting(S::kPrinterName, 1), Bytes(name.begin(), name.end()));
  EXPECT_EQ(NetworkSetting(S::kIpAddress, 1), (Bytes{10, 1, 2, 3}));
  EXPECT_EQ(NetworkSetting(S::kSessionTimeout, 1), Bytes{2});
  // IPsec switched on through its buffer; the clock through its own.
  const std::array<BYTE, 4> ipsec{2, 0, 0, 0};
  ASSERT_EQ(ZKCMD_WriteBuffer(0, 0, 2, printer::buffer::kIpsecMode, ipsec.data(), 0, 4), kResultSuccess);
  EXPECT_EQ(NetworkSetting(S::kIpsecOn, 1), Bytes{1});
  EXPECT_EQ(NetworkSetting(S::kIpsecMode, 1), Bytes{2});
  const auto clock = printer::EncodePrinterClock({2027, 1, 1, 12, 30, 0});
  ASSERT_EQ(ZKCMD_WriteBuffer(0, 0, 2, printer::buffer::kClock, clock.data(), 0, 8), kResultSuccess);
  EXPECT_EQ(NetworkSetting(S::kClock, 1), Bytes(clock.begin(), clock.end()));
}

TEST_F(CrossTransport, SettingsWrittenOverTheNetworkReadBackOverUsb) {
  ASSERT_EQ(WriteNetworkSetting(S::kCoercivity, {1}), kNetSuccess);
  ASSERT_EQ(WriteNetworkSetting(S::kCurlTemperature, {printer::kCurlCorrectionOff}), kNetSuccess);
  ASSERT_EQ(WriteNetworkSetting(S::kPrinterName, Bytes{'N', 'E', 'T'}), kNetSuccess);
  std::array<BYTE, 84> sense{};
  ASSERT_EQ(ZKCMD_ModeSense(0, 0, 1, printer::kMagneticPageCode, sense.data()), kResultSuccess);
  EXPECT_EQ(sense[4], printer::kMagneticPageCode);
  EXPECT_EQ(sense[6], 1);
  ASSERT_EQ(ZKCMD_ModeSense(0, 0, 1, printer::kPrintSettingsPageCode, sense.data()), kResultSuccess);
  EXPECT_EQ(sense[40], printer::kCurlCorrectionOff);
  ASSERT_EQ(ZKCMD_ModeSense(0, 0, 0, printer::kNetworkPageCode, sense.data()), kResultSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sense[21]), 4), std::string("NET\0", 4));
  // The resettable counter, reset over the network, then counted over USB.
  ASSERT_EQ(WriteNetworkSetting(S::kCounterReset, Bytes(4, 0)), kNetSuccess);
  std::array<BYTE, printer::kCounterLogPageSize> counters{};
  ASSERT_EQ(ZKCMD_LogSense(0, 0, printer::kCounterLogPageCode, counters.data()), kResultSuccess);
  EXPECT_EQ(counters[0], printer::kCounterLogPageCode);
  EXPECT_EQ(counters[19], 0);
}

ResultCode WriteUsbJob(const printer::JobInfo& names) {
  const printer::JobInfoBytes bytes = printer::EncodeJobInfo(names);
  return ZKCMD_WriteBuffer(0, 0, printer::kBufferModeData, printer::buffer::kJobInfo, bytes.data(), 0,
                           static_cast<INT>(bytes.size()));
}

printer::JobInfo ReadUsbJob() {
  printer::JobInfoBytes bytes{};
  EXPECT_EQ(ZKCMD_ReadBuffer(0, 0, printer::kBufferModeData, printer::buffer::kJobInfo, bytes.data(), 0,
                             static_cast<INT>(bytes.size())),
            kResultSuccess);
  return printer::DecodeJobInfo(bytes);
}

// A network job and a USB job of one printer take turns: the USB job's job
// information, written while the network job holds the printer, is answered
// busy until that job's session has closed; a job announced while the USB
// job holds the printer goes ahead once the USB job has emptied its job
// information.
TEST_F(CrossTransport, ANetworkJobAndAUsbJobTakeTurns) {
  ASSERT_EQ(net::SendPrintJob(session_, &error_, u"net-user", u"net-card"), kNetSuccess);
  ASSERT_EQ(test::AwaitJobAnswer(session_), kNetGo);
  EXPECT_EQ(WriteUsbJob({u"usb-user", u"usb-card"}), kResultBusy);
  EXPECT_EQ(WriteUsbJob({u"usb-user", u"usb-card"}), kResultBusy);
  EXPECT_EQ(ReadUsbJob(), (printer::JobInfo{u"net-user", u"net-card"}));
  ASSERT_EQ(net::Close(session_, &error_), kNetSuccess);
  session_ = nullptr;
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  EXPECT_EQ(WriteUsbJob({u"usb-user", u"usb-card"}), kResultSuccess);
  EXPECT_EQ(ReadUsbJob(), (printer::JobInfo{u"usb-user", u"usb-card"}));

  std::array<std::uint8_t, net::kPrinterRecordSize> record{};
  ASSERT_EQ(net::Connect(&session_, net::kModeSession, &error_, Address(), record.data(), 0), kNetSuccess);
  ASSERT_EQ(net::SendPrintJob(session_, &error_, u"next", u"card"), kNetSuccess);
  ASSERT_EQ(test::AwaitJobAnswer(session_), kNetWait);
  const std::uint32_t keptAlive = printer_->KeepAlives();
  ASSERT_EQ(net::KeepAlive(session_, &error_), kNetSuccess);
  ASSERT_TRUE(printer_->Log().WaitUntil([&](const auto&) { return printer_->KeepAlives() > keptAlive; }));
  EXPECT_EQ(WriteUsbJob({u"usb-user", u"usb-card, again"}), kResultSuccess);  // still its turn
  EXPECT_EQ(WriteUsbJob({}), kResultSuccess);  // the USB job ends
  EXPECT_EQ(test::AwaitJobAnswer(session_), kNetGo);
  EXPECT_EQ(ReadUsbJob(), (printer::JobInfo{u"next", u"card"}));
}

class CrossTransportJobs : public CrossTransport {
 protected:
  void SetUp() override {
    std::string problem;
    // The start-up file is UTF-8.
    auto setup = emu::ParsePrinterSetup("queue = 佐藤/会員証\n", problem);
    ASSERT_TRUE(setup) << problem;
    setup_ = std::move(*setup);
    CrossTransport::SetUp();
  }

  // The jobs the network's queue status lists.
  std::vector<printer::JobInfo> NetworkQueue() {
    EXPECT_EQ(net::QueryQueueStatus(session_, &error_, &number_), kNetSuccess);
    EXPECT_EQ(Reply(), kNetSuccess);
    EXPECT_EQ(kind_, static_cast<std::int32_t>(net::ReplyKind::kQueueStatus));
    const net::QueueStatus status =
        net::ParseQueueStatus(std::span(body_).first(static_cast<std::size_t>(std::max(0, length_))));
    EXPECT_EQ(status.count, status.entries.size());
    std::vector<printer::JobInfo> jobs;
    for (const net::QueueEntry& entry : status.entries) jobs.push_back({entry.user, entry.document});
    return jobs;
  }
};

// Who prints what reads the same over both fronts, in any script: the
// start-up file's job, a USB job's names and a network job's announcement.
TEST_F(CrossTransportJobs, WhoPrintsWhatReadsTheSameOverUsbAndTheNetwork) {
  const printer::JobInfo fromFile{u"佐藤", u"会員証"};
  const printer::JobInfo usbJob{u"鈴木", u"社員証"};
  const printer::JobInfo networkJob{u"田中", u"入館証"};
  EXPECT_EQ(NetworkQueue(), std::vector{fromFile});
  EXPECT_EQ(ReadUsbJob(), fromFile);

  ASSERT_EQ(WriteUsbJob(usbJob), kResultSuccess);
  EXPECT_EQ(ReadUsbJob(), usbJob);
  net::PrinterConnection* announcing = nullptr;
  std::array<std::uint8_t, net::kPrinterRecordSize> record{};
  ASSERT_EQ(net::Connect(&announcing, net::kModeSession, &error_, Address(), record.data(), 0), kNetSuccess);
  ASSERT_EQ(net::SendPrintJob(announcing, &error_, networkJob.userName.c_str(), networkJob.documentName.c_str()),
            kNetSuccess);
  EXPECT_EQ(test::AwaitJobAnswer(announcing), kNetWait);
  EXPECT_EQ(NetworkQueue(), (std::vector{usbJob, networkJob, fromFile}));
  EXPECT_EQ(ReadUsbJob(), usbJob);
  net::Close(announcing, &error_);
}

}  // namespace
}  // namespace zk
