// The USB build of the port monitor in the spooler stand-in: its exports,
// its ports and the printers bound to them, and its job start against the
// emulated printer's USB front, with a real manager service and the scripted
// question server answering its questions.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "emulator/network_printer.h"
#include "platform/codec/little_endian.h"
#include "platform/net/net_settings.h"
#include "platform/system/identity.h"
#include "platform/text/utf.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/monitor/repeat_wait.h"
#include "portmon/monitor/usb_commands.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "spoolstream/spool_writer.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/portmon/monitor/usb_monitor_fixture.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/hex_bytes.h"

namespace zk::portmon::test {
namespace {

std::set<std::string> DefinedExports(const std::string& file) {
  const auto result = zk::test::RunChild("/usr/bin/nm", {"-D", "--defined-only", file});
  std::set<std::string> names;
  if (!result || result->exitCode != 0) return names;
  std::istringstream lines(result->output);
  for (std::string address, type, name; lines >> address >> type >> name;) names.insert(name);
  return names;
}

TEST(MonitorExportsTest, NmListsExactlyEachBuildsExports) {
  const auto& files = product::CurrentBuild().files;
  for (const std::u16string_view build : {files.usbMonitor, files.tcpIpMonitor}) {
    const std::string file = std::string(ZK_MONITOR_DIR) + "/lib" + std::string(build.begin(), build.end()) + ".so";
    SCOPED_TRACE(file);
    EXPECT_EQ(DefinedExports(file), (std::set<std::string>{"DllMain", "InitializePrintMonitor2", "ZkStringTable"}));
  }
}

std::u16string UiFile(const XcvAnswer& answer) {
  std::u16string file;
  for (std::size_t at = 0; at + 1 < answer.output.size(); at += 2) {
    const auto unit = static_cast<char16_t>(le::Load<std::uint16_t>(answer.output, at));
    if (unit == 0) break;
    file.push_back(unit);
  }
  return file;
}

TEST_F(UsbMonitorTest, APrinterIsBoundToAUsbPortKeptWithItsAddress) {
  ASSERT_EQ(AddUsbPort(u"USB001", 1, 3), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");

  const auto ports = spooler::ListPorts();
  ASSERT_TRUE(ports);
  ASSERT_EQ(ports->size(), 1u);
  EXPECT_EQ((*ports)[0], (spooler::PortEntry{u"USB001", kUsbMonitorName,
                                             std::u16string(product::CurrentBuild().usb.portDescription),
                                             PORT_TYPE_WRITE | PORT_TYPE_READ}));
  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE,
                     std::u16string(spooler::kMonitorsKey) + u"\\" + kUsbMonitorName + u"\\Ports\\USB001",
                     KEY_READ),
            0);
  std::vector<BYTE> scsi;
  ASSERT_EQ(registry::GetBinary(key.Get(), u"ScsiId", scsi), 0);
  EXPECT_EQ(scsi, std::vector<BYTE>{0x13});

  const auto ui = UsbMonitorXcv(u"MonitorUI", {}, 512);
  ASSERT_EQ(ui.status, ERROR_SUCCESS);
  EXPECT_EQ(UiFile(ui), std::u16string(product::CurrentBuild().files.usbMonitorUi) + u".dll");
}

// The job start with a real manager service and the scripted question
// server registered under the USB monitor's server name.
class UsbJobStartTest : public UsbMonitorTest {
 protected:
  void SetUp() override {
    UsbMonitorTest::SetUp();
    log_ = (sysroot_.Path() / "questions.log").string();
    spooler::ClearMonitorEvents();
  }
  void StartPeers(std::int32_t answer) {
    auto manager = zk::test::StartManager();
    ASSERT_TRUE(manager) << "the manager service did not start";
    manager_.emplace(std::move(*manager));
    const std::string server(text::Narrow(product::CurrentBuild().usb.optionUiServer));
    auto started = zk::test::StartServing(
        ZK_QUESTION_SERVER_PATH, {"--name", server, "--answer", std::to_string(answer), "--after", "1", "--log", log_},
        "ready");
    ASSERT_TRUE(started) << "the question server did not start";
    server_.emplace(std::move(*started));
  }
  std::vector<std::string> Shown() const {
    std::ifstream in(log_);
    std::vector<std::string> shown;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("show ", 0) == 0) shown.push_back(line);
    }
    return shown;
  }
  static bool Logged(const std::string& prefix) {
    for (const auto& line : spooler::ReadMonitorEvents()) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  // One job of a card with nothing to print, under the document name.
  static void PrintDocument(std::u16string name) {
    StreamBuilder stream;
    stream.Job(16).EndJob();
    const auto bytes = stream.Bytes();
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    EXPECT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)), 0u);
    DWORD written = 0;
    std::vector<std::uint8_t> data = bytes;
    EXPECT_TRUE(WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written));
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    spooler::WaitForDespool();
  }

  std::string log_;
  std::optional<zk::test::ChildProcess> manager_;
  std::optional<zk::test::ChildProcess> server_;
};

constexpr char kNotFoundMessage[] = "message=プリンタが見つかりません";

TEST_F(UsbJobStartTest, NoPrinterAtThePortsAddressIsAskedAboutBeforeAnyJobData) {
  StartUsbPrinter();  // at host adapter 0, target 0
  ASSERT_EQ(AddUsbPort(u"USB001", 0, 3), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  PrintDocument(u"Card");

  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(" ip=00000000 usb=0/3 printer=Printer : Card Printer status=Status  : 0x10002000 "),
            std::string::npos)
      << shown[0];
  EXPECT_NE(shown[0].find(kNotFoundMessage), std::string::npos) << shown[0];
  EXPECT_TRUE(Logged("StartDocPort job=1 ok=0"));
  EXPECT_FALSE(Logged("WritePort"));
  // The answer Cancel deleted the job: nothing is left queued in error.
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  // Only the presence test's INQUIRY went out: no identity read, no job data.
  for (const std::uint8_t opcode : {0x3B, 0x3C, 0x15, 0x2A, 0x31}) {
    EXPECT_EQ(printer_->Commands(opcode), 0u) << int{opcode};
  }
  EXPECT_GT(printer_->Commands(emu::kOpInquiry), 0u);
}

struct IdentityCase {
  const char* name;
  std::uint32_t failures;
  bool asked;
};

class UsbIdentityTest : public UsbJobStartTest, public testing::WithParamInterface<IdentityCase> {};

TEST_P(UsbIdentityTest, FailedIdentityReadsAreTriedFourTimesBeforeAsking) {
  std::vector<emu::UsbFault> faults;
  for (std::uint32_t n = 1; n <= GetParam().failures; ++n) {
    faults.push_back({0x3C, n, emu::UsbFaultAction::kSense, 0x052400});
  }
  StartUsbPrinter({.faults = faults});
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  PrintDocument(u"Card");

  const auto shown = Shown();
  if (GetParam().asked) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(kNotFoundMessage), std::string::npos) << shown[0];
    EXPECT_TRUE(Logged("StartDocPort job=1 ok=0"));
    EXPECT_EQ(printer_->Commands(0x3B), 0u);  // no job information
  } else {
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Logged("StartDocPort job=1 ok=1"));
    EXPECT_EQ(printer_->Commands(0x3B), 2u);  // job information at the start and at the end
  }
  EXPECT_EQ(printer_->Commands(0x3C), std::min<std::uint32_t>(GetParam().failures + 1, kIdentityTries));
}

INSTANTIATE_TEST_SUITE_P(Reads, UsbIdentityTest,
                         testing::Values(IdentityCase{"three_failures_then_accepted", 3, false},
                                         IdentityCase{"four_failures_asked", 4, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The quick clock of the fixture that also acts once the monitor has waited
// `after` repeat waits (never at 0): another process's work ends then.
class ActingClock final : public Clock {
 public:
  ActingClock(unsigned after, std::function<void()> act) : after_(after), act_(std::move(act)) {}
  std::uint64_t TickMs() override { return quick_.TickMs(); }
  std::int64_t WallMs() override { return quick_.WallMs(); }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override { return quick_.Poll(fds, deadline); }
  void Sleep(std::uint32_t ms) override {
    quick_.Sleep(ms);
    if (ms == kRepeatWaitMs && ++repeatWaits_ == after_) act_();
  }
  unsigned RepeatWaits() const { return repeatWaits_; }

 private:
  zk::test::QuickClock quick_;
  unsigned after_;
  std::function<void()> act_;
  unsigned repeatWaits_ = 0;
};

struct BusyCase {
  const char* name;
  unsigned releaseAfter;  // repeat waits before the other work ends; 0: never
  bool asked;
};

class UsbBusyTest : public UsbJobStartTest, public testing::WithParamInterface<BusyCase> {};

// Another process's card command holds the printer's busy mark while the job
// starts, the first USB work of this process: the identity read that answers
// try again is read again every 100 ms, and the printer is found once the
// mark is free, also when that takes longer than the step's bound of other
// try-again answers: the printer is busy with another job, not missing.
TEST_P(UsbBusyTest, TheIdentityIsReadAgainWhileAnotherCommandHoldsThePrinter) {
  StartUsbPrinter();
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  ActingClock clock(GetParam().releaseAfter, [] { usb::ReleaseTargetSlot(0); });
  const ScopedClock useClock(clock);
  ASSERT_EQ(usb::TakeTargetSlot(0, usbcmd::kMediumControl), kResultSuccess);
  PrintDocument(u"Card");
  usb::ReleaseTargetSlot(0);

  const auto shown = Shown();
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_TRUE(Logged("StartDocPort job=1 ok=1"));
  EXPECT_GE(clock.RepeatWaits(), GetParam().releaseAfter);
  EXPECT_EQ(printer_->Commands(usbcmd::kReadBuffer), 1u);  // the identity, once the mark was free
  EXPECT_EQ(printer_->Commands(usbcmd::kWriteBuffer), 2u);  // job information at the start and at the end
}

INSTANTIATE_TEST_SUITE_P(Marks, UsbBusyTest,
                         testing::Values(BusyCase{"freed_after_three_waits", 3, false},
                                         BusyCase{"held_200_s_past_the_steps_bound", 2000, false}),
                         [](const auto& row) { return std::string(row.param.name); });

struct TurnCase {
  const char* name;
  unsigned actAfter;  // repeat waits before the other job ends or this one is deleted
  bool deleted;       // this job is deleted from the queue while it waits
};

class UsbTurnTest : public UsbJobStartTest, public testing::WithParamInterface<TurnCase> {};

// Another job holds the printer when the job starts (a job of the other
// transport, which takes tens of seconds a card): the printer answers its
// job information busy until that job ends, and the job waits without
// asking, however long, and prints then. A job deleted while it waits ends
// its wait and leaves the printer's line of jobs.
TEST_P(UsbTurnTest, TheJobWaitsForThePrintersJobBeforeItUntilItEndsOrTheJobIsDeleted) {
  StartUsbPrinter();
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  const printer::JobInfo other{u"other", u"their card"};
  const auto otherBytes = printer::EncodeJobInfo(other);
  ASSERT_EQ(printer_->State().WriteBuffer(printer::kBufferModeData, printer::buffer::kJobInfo, otherBytes), 0u);
  const auto deleteJob = [] {
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &user, nullptr));
    const auto jobs = spooler::PrinterJobs(kPrinter);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(SetJobW(user, jobs.front(), 0, nullptr, JOB_CONTROL_DELETE));
    ClosePrinter(user);
  };
  ActingClock clock(GetParam().actAfter, [&] {
    if (GetParam().deleted) {
      deleteJob();
    } else {
      printer_->State().EndJob(emu::kPanelJobOwner);
    }
  });
  const ScopedClock useClock(clock);
  PrintDocument(u"Card");

  const auto shown = Shown();
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_GE(clock.RepeatWaits(), GetParam().actAfter);
  if (GetParam().deleted) {
    EXPECT_TRUE(Logged("StartDocPort job=1 ok=0"));
    EXPECT_EQ(printer_->State().Queue(), (std::vector<emu::QueuedJob>{{other.userName, other.documentName}}));
    EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  } else {
    EXPECT_TRUE(Logged("StartDocPort job=1 ok=1"));
    EXPECT_EQ(printer_->Commands(usbcmd::kWriteBuffer), static_cast<std::uint32_t>(GetParam().actAfter + 2));
    EXPECT_TRUE(printer_->State().Queue().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, UsbTurnTest,
                         testing::Values(TurnCase{"other_job_ends_after_three_waits", 3, false},
                                         TurnCase{"other_job_holds_it_200_s", 2000, false},
                                         TurnCase{"deleted_while_it_waits", 2000, true}),
                         [](const auto& row) { return std::string(row.param.name); });

std::array<std::uint8_t, printer::kJobInfoSize> ReadJobInfo() {
  std::array<std::uint8_t, printer::kJobInfoSize> bytes{};
  bytes.fill(0xCC);
  EXPECT_EQ(ZKCMD_ReadBuffer(0, 0, printer::kBufferModeData, printer::buffer::kJobInfo, bytes.data(), 0,
                             static_cast<INT>(bytes.size())),
            0);
  return bytes;
}

TEST_F(UsbJobStartTest, TheJobInformationHoldsTheNamesWhileTheDocumentRunsAndIsClearedAtItsEnd) {
  StartUsbPrinter();
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  // 20 and 40 characters: the first 16 and 32 fill their fields without a
  // terminator.
  const std::u16string user = u"abcdefghijklmnopqrst";
  const std::u16string document = u"Quarterly membership cards, second batch";
  ASSERT_EQ(document.size(), 40u);
  std::optional<std::array<std::uint8_t, printer::kJobInfoSize>> during;
  spooler::SetDespoolOptions({.beforeWrite = [&](DWORD, std::uint64_t offset) {
    if (offset == 0) during = ReadJobInfo();
  }});
  system::SetUserName(user);
  PrintDocument(document);
  system::SetUserName(std::nullopt);

  ASSERT_TRUE(during);
  EXPECT_EQ(printer::DecodeJobInfo(*during), (printer::JobInfo{u"abcdefghijklmnop", document.substr(0, 32)}));
  EXPECT_EQ(le::Load<std::uint16_t>(*during, 2 * (printer::kJobInfoUserUnits - 1)), u'p');
  EXPECT_EQ(le::Load<std::uint16_t>(*during, printer::kJobInfoSize - 2), document[31]);
  const auto after = ReadJobInfo();
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0; }));
}

std::vector<std::uint8_t> SettingsRecord(std::span<const spool::PrinterSettingItem> items) {
  std::vector<std::uint8_t> bytes;
  spool::SpoolWriter writer([&](std::span<const std::uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  EXPECT_TRUE(writer.WritePrinterSettings(items));
  return bytes;
}

// A job start that finds no temporary files fails and leaves the printer's
// job information empty again.
TEST_F(UsbJobStartTest, AStartWithoutTemporaryFilesClearsTheJobInformationAgain) {
  StartUsbPrinter();
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  const auto temp = sysroot::HostPath(sysroot::TempDirectory());
  ASSERT_TRUE(temp);
  std::filesystem::remove_all(*temp);
  std::ofstream(*temp) << "not a folder";
  PrintDocument(u"Card");

  EXPECT_TRUE(Logged("StartDocPort job=1 ok=0"));
  EXPECT_EQ(printer_->Commands(usbcmd::kWriteBuffer), 2u);
  const auto after = ReadJobInfo();
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0; }));
  std::filesystem::remove(*temp);
}

struct SettingsCase {
  const char* name;
  std::vector<spool::PrinterSettingItem> items;
  std::vector<std::string> pages;  // the MODE SELECT data sent, in order
  std::size_t questions;
};

class UsbSettingsTest : public UsbJobStartTest, public testing::WithParamInterface<SettingsCase> {};

// The card's printer settings as MODE SELECT pages 0x28, 0x2A and 0x2C, in
// that order and unsaved: each item at its byte, every other byte 0xFF. The
// first page the printer refuses ends the step and is asked about.
TEST_P(UsbSettingsTest, TheCardsSettingsGoAsModePagesWithEveryOtherByte0xFF) {
  StartUsbPrinter({.keepReceived = true});
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  StartPeers(optui::kAnswerCancel);
  StreamBuilder stream;
  stream.Job(16);
  if (!GetParam().items.empty()) stream.Raw(SettingsRecord(GetParam().items));  // else no record at all
  stream.Plane(spool::SpoolRecordType::REC_PLANE_K).EndSide().EndJob();
  const auto bytes = stream.Bytes();
  PrintJob(std::string(bytes.begin(), bytes.end()));

  std::vector<std::vector<std::uint8_t>> pages;
  for (const auto& command : printer_->Received()) {
    if (command.cdb.empty() || command.cdb[0] != usbcmd::kModeSelect) continue;
    const std::uint8_t page = command.dataOut.empty() ? 0 : command.dataOut[0];
    // Page format, save bit clear, the page's length.
    EXPECT_EQ(command.cdb, (std::vector<std::uint8_t>{usbcmd::kModeSelect, usbcmd::kModeSelectPageFormat, page, 0,
                                                      static_cast<std::uint8_t>(command.dataOut.size()), 0}));
    pages.push_back(command.dataOut);
  }
  std::vector<std::vector<std::uint8_t>> expected;
  for (const auto& page : GetParam().pages) expected.push_back(zk::test::HexBytes(page));
  EXPECT_EQ(pages, expected);
  EXPECT_EQ(Shown().size(), GetParam().questions);
  EXPECT_EQ(printer_->State().PrintedSides().size(), GetParam().questions == 0 ? 1u : 0u);
}

constexpr char kNoPrintSettings[] = "28 15 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
constexpr char kNoMagnetic[] = "2A 08 FF FF FF FF FF FF FF FF";
constexpr char kNoLaminator[] = "2C 16 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";

INSTANTIATE_TEST_SUITE_P(
    Pages, UsbSettingsTest,
    testing::Values(
        SettingsCase{"no_record_all_ff", {}, {kNoPrintSettings, kNoMagnetic, kNoLaminator}, 0},
        SettingsCase{"items_at_their_bytes",
                     {{91, 1}, {70, 1}, {42, 2}, {200, 0}, {201, 5}, {206, 6}},
                     {"28 15 FF FF FF FF FF FF FF 01 FF FF FF 01 FF FF FF FF FF FF FF FF FF", "2A 08 02 FF FF FF FF FF FF FF",
                      "2C 16 00 FF 05 FF FF FF FF FF FF FF FF FF FF 06 FF FF FF FF FF FF FF FF"},
                     0},
        SettingsCase{"kymc_saving_3_in_byte_9",
                     {{91, 3}},
                     {"28 15 FF FF FF FF FF FF FF 03 FF FF FF FF FF FF FF FF FF FF FF FF FF", kNoMagnetic, kNoLaminator},
                     0},
        // The printer takes resin K levels 0 to 8 only.
        SettingsCase{"refused_page_ends_the_step",
                     {{70, 9}},
                     {"28 15 FF FF FF FF FF FF FF FF FF FF FF 09 FF FF FF FF FF FF FF FF FF"},
                     1}),
    [](const auto& row) { return std::string(row.param.name); });

// One printer with a TCP/IP port and a USB port: a card printed over one,
// then over the other, lands on the same emulated printer.
TEST_F(UsbJobStartTest, APrinterIsPrintedToOverEitherTransport) {
  std::string problem;
  auto network = emu::NetworkPrinter::Start({}, problem);
  ASSERT_TRUE(network) << problem;
  net::NetSettings settings;
  settings.printerTcpPort = network->TcpPort();
  settings.printerUdpPort = network->UdpPort();
  settings.localUdpPort = zk::test::FreeUdpPort();
  ASSERT_TRUE(net::SetNetSettings(settings));
  StartUsbPrinter({.state = network->SharedState()});

  PortProperty networkPort;
  networkPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
  networkPort.SetIpv4(0x7F000001);
  ASSERT_EQ(AddPort(u"ZKNET1", networkPort), ERROR_SUCCESS);
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"ZKNET1");
  StartPeers(optui::kAnswerCancel);

  StreamBuilder stream;
  stream.Job(16).Plane(spool::SpoolRecordType::REC_PLANE_K).EndSide().EndJob();
  const auto bytes = stream.Bytes();
  const std::string job(bytes.begin(), bytes.end());
  PrintJob(job);
  ASSERT_EQ(network->State().PrintedSides().size(), 1u);
  ASSERT_EQ(spooler::SetPrinterPort(kPrinter, u"USB001"), ERROR_SUCCESS);
  PrintJob(job);
  EXPECT_EQ(network->State().PrintedSides().size(), 2u);
  EXPECT_TRUE(Shown().empty());
  network->Stop();
}

}  // namespace
}  // namespace zk::portmon::test
