// Escape 9200 against the emulated printer on the USB device layer: the
// driver loads the USB library for each call, finds the port's printer and
// moves the card or switches an IC station. Repeats and the ready wait pause
// on a fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "driver/graphics/core/card_control.h"
#include "emulator/usb_printer.h"
#include "escape_fixture.h"
#include "platform/clock/fake_clock.h"
#include "platform/text/utf.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/common/usb_commands.h"
#include "tests/support/child_process.h"
#include "tests/support/hex_bytes.h"

namespace zk::graphics::test {
namespace {

using zk::test::HexBytes;

constexpr std::uint8_t kBusyStatus = 8;        // target status BUSY: the library's result 1
constexpr std::uint32_t kNotReadyD3 = 0x02D300;  // the library's result 2

class CardControl : public EscapeTest {
 protected:
  void SetUp() override {
    EscapeTest::SetUp();
    scopedClock_ = std::make_unique<ScopedClock>(clock_);
  }
  void TearDown() override {
    if (printer_) printer_->Stop();
    EscapeTest::TearDown();
    scopedClock_.reset();
  }

  // The emulated printer at (0, target) and the card printer on a USB port
  // with this "ScsiId".
  void Start(emu::UsbOptions options, std::uint8_t scsiId) {
    options.keepReceived = true;
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    OpenDc(UsbPort(scsiId));
  }

  EscapeAnswer Control(std::uint8_t operation, std::uint8_t parameter, std::uint8_t option) const {
    return Escape(ESC_CARD_CONTROL, Bytes{operation, parameter, option}, kCardControlReplySize);
  }

  // Command blocks of one operation code the printer took.
  std::vector<Bytes> Taken(std::uint8_t opcode) const {
    std::vector<Bytes> cdbs;
    for (const auto& c : printer_->Received()) {
      if (!c.cdb.empty() && c.cdb[0] == opcode) cdbs.push_back(c.cdb);
    }
    return cdbs;
  }

  FakeClock clock_;
  std::unique_ptr<ScopedClock> scopedClock_;
  std::unique_ptr<emu::UsbPrinter> printer_;
};

TEST_F(CardControl, LoadsACardIntoTheEmptyPrinterAndMovesIt) {
  Start({.target = 3}, 3);
  auto a = Control(kCardLoad, 2, 1);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, HexBytes("00 00 00 00 00"));
  // LOAD CARD at the port's address: position 2, turned, final.
  EXPECT_EQ(Taken(usbcmd::kMediumControl), std::vector<Bytes>{HexBytes("31 01 01 00 02 00 00 02 00 00")});
  EXPECT_FALSE(printer_->State().Position().noCard);
  EXPECT_EQ(printer_->State().Position().positionCode, 2);

  a = Control(kCardMove, 1, 0);
  EXPECT_EQ(a.output, HexBytes("00 00 00 00 00"));
  EXPECT_EQ(printer_->State().Position().positionCode, 1);
  a = Control(kCardMoveFromFour, 4, 1);
  EXPECT_EQ(a.output, HexBytes("00 00 00 00 00"));
  const auto medium = Taken(usbcmd::kMediumControl);
  ASSERT_EQ(medium.size(), 3u);
  EXPECT_EQ(medium[1], HexBytes("31 0B 01 00 00 00 00 01 00 00"));
  EXPECT_EQ(medium[2], HexBytes("31 0B 01 00 04 00 00 04 00 00"));  // option flag, from position 4
  EXPECT_EQ(clock_.TickMs(), FakeClock::kDefaultStartTick);  // nothing waited
}

// Bit 0x04 of the position tells that no card is inside; with a card in,
// none can be loaded and no load is sent.
TEST_F(CardControl, ALoadWhileACardIsInsideAnswersFourAndLoadsNothing) {
  Start({}, 0);
  ASSERT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("00 00 00 00 00"));
  const auto a = Control(kCardLoad, 1, 0);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, HexBytes("04 00 00 00 04"));
  EXPECT_EQ(Taken(usbcmd::kMediumControl).size(), 1u);
  EXPECT_EQ(printer_->State().Position().positionCode, 0);
  EXPECT_EQ(clock_.TickMs(), FakeClock::kDefaultStartTick + kCardRetryPauseMs);
}

TEST_F(CardControl, SwitchesTheIcStationGivenByTheParameter) {
  Start({.target = 1}, 1);
  EXPECT_EQ(Control(kIcStationOn, 2, 7).output, HexBytes("00 00 00 00 00"));
  EXPECT_EQ(Control(kIcStationOff, 1, 0).output, HexBytes("00 00 00 00 00"));
  EXPECT_EQ(Taken(usbcmd::kIcControl),
            (std::vector<Bytes>{HexBytes("32 05 00 00 00 00 00 00 00 00"), HexBytes("32 00 00 00 00 00 00 00 00 00")}));
}

// A busy printer is asked again 100 ms later; the ready wait goes on over
// not-ready answers until the printer is ready.
TEST_F(CardControl, BusyCommandsAndTheReadyWaitPauseOnTheClock) {
  Start({.faults = {{usbcmd::kMediumControl, 1, emu::UsbFaultAction::kTargetStatus, kBusyStatus},
                    {usbcmd::kMediumControl, 2, emu::UsbFaultAction::kTargetStatus, kBusyStatus},
                    {usbcmd::kMediumControl, 3, emu::UsbFaultAction::kTargetStatus, kBusyStatus},
                    // The first TEST UNIT READY comes before the position is read.
                    {usbcmd::kTestUnitReady, 2, emu::UsbFaultAction::kSense, kNotReadyD3},
                    {usbcmd::kTestUnitReady, 3, emu::UsbFaultAction::kSense, kNotReadyD3}}},
        0);
  EXPECT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("00 00 00 00 00"));
  EXPECT_EQ(Taken(usbcmd::kMediumControl).size(), 4u);
  EXPECT_EQ(Taken(usbcmd::kTestUnitReady).size(), 4u);
  EXPECT_EQ(clock_.TickMs(), FakeClock::kDefaultStartTick + 5 * kCardRetryPauseMs);
}

TEST_F(CardControl, APrinterThatStaysBusyIsReportedAsBusy) {
  std::vector<emu::UsbFault> faults;
  for (std::uint32_t n = 1; n <= kCardCommandTries; ++n) {
    faults.push_back({usbcmd::kIcControl, n, emu::UsbFaultAction::kTargetStatus, kBusyStatus});
  }
  Start({.faults = std::move(faults)}, 0);
  EXPECT_EQ(Control(kIcStationOn, 1, 0).output, HexBytes("02 00 00 00 02"));
  EXPECT_EQ(Taken(usbcmd::kIcControl).size(), static_cast<std::size_t>(kCardCommandTries));
  EXPECT_EQ(clock_.TickMs(), FakeClock::kDefaultStartTick + (kCardCommandTries - 1) * kCardRetryPauseMs);
}

// The ready wait ends when the printer answers busy.
TEST_F(CardControl, AReadyWaitAnsweredBusyEndsAsBusy) {
  // Loading asks TEST UNIT READY twice (before the position and once ready);
  // the move's ready wait is the third.
  Start({.faults = {{usbcmd::kTestUnitReady, 3, emu::UsbFaultAction::kTargetStatus, kBusyStatus}}}, 0);
  ASSERT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("00 00 00 00 00"));
  EXPECT_EQ(Control(kCardMove, 3, 0).output, HexBytes("02 00 00 00 02"));
  EXPECT_EQ(Taken(usbcmd::kTestUnitReady).size(), 3u);
  EXPECT_EQ(printer_->State().Position().positionCode, 3);
}

TEST_F(CardControl, ALibraryFailureIsReportedWithItsMagnitude) {
  Start({.faults = {{usbcmd::kMediumControl, 1, emu::UsbFaultAction::kSense, 0x053A00}}}, 0);
  const auto a = Control(kCardLoad, 0, 0);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, HexBytes("01 01 05 3A 00"));  // SenseError -0x01053A00
}

// The only device answering is no printer of this family.
TEST_F(CardControl, AScanThatFindsNoPrinterIsReportedAsNoPrinterFound) {
  Start({.name = "LX-200"}, 0);
  EXPECT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("01 09 00 00 02"));
  EXPECT_TRUE(Taken(usbcmd::kMediumControl).empty());
}

// Without an adapter the port manager reports that it is not ready.
TEST_F(CardControl, NoAdapterIsReportedAsThePortManagersFailure) {
  Start({.adapters = 0}, 0);
  EXPECT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("01 02 00 00 06"));
}

// The port names target 3; the only printer is at target 2.
TEST_F(CardControl, APrinterOtherThanThePortsIsNotUsed) {
  Start({.target = 2}, 3);
  EXPECT_EQ(Control(kCardLoad, 0, 0).output, HexBytes("01 09 00 00 02"));
  EXPECT_TRUE(Taken(usbcmd::kMediumControl).empty());
  EXPECT_TRUE(printer_->State().Position().noCard);
}

// --- Without the USB library, in a process whose library folder lacks it ---------------------

class CardControlWithoutLibrary : public EscapeTest {
 protected:
  // The probe's output for a load on a USB port, run with a library folder
  // holding the project's libraries but the USB library `replacement`
  // (nothing when empty) in place of the real one.
  std::string ProbeLoad(const std::string& replacement) {
    const std::filesystem::path folder = sysroot_.Path() / "libraries";
    std::filesystem::create_directories(folder);
    const std::string usbLibrary = "lib" + text::Narrow(product::CurrentBuild().files.usbLibraryX64) + ".so";
    for (const auto& entry : std::filesystem::directory_iterator(sysroot::LibraryDirectory())) {
      if (entry.path().filename() == usbLibrary) continue;
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    }
    if (!replacement.empty()) std::filesystem::create_symlink(sysroot::LibraryDirectory() / replacement, folder / usbLibrary);
    OpenDc(UsbPort(0));
    const auto result = zk::test::RunChild(ZK_ESCAPE_PROBE_PATH, {text::Narrow(kPrinterName), "9200", "010000", "5"},
                                           {.environment = {"ZK_LIBDIR=" + folder.string()}});
    EXPECT_TRUE(result.has_value());
    return result ? result->output : std::string();
  }
};

TEST_F(CardControlWithoutLibrary, AMissingLibraryIsReportedAsThree) {
  EXPECT_EQ(ProbeLoad(""), "result=1 output=0300000003\n");
}

// A file of that name that lacks the library's calls counts as missing.
TEST_F(CardControlWithoutLibrary, ALibraryWithoutTheCallsIsReportedAsThree) {
  const std::string other = "lib" + text::Narrow(product::CurrentBuild().files.usbPortManagerX64) + ".so";
  EXPECT_EQ(ProbeLoad(other), "result=1 output=0300000003\n");
}

}  // namespace
}  // namespace zk::graphics::test
