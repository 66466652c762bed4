// Planes through the emulator's USB front over its real device socket: each
// lands whole in the side printed, and a long job's planes reuse the
// buffers of the sides the printer no longer keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/posix/unique_fd.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/request_messages.h"
#include "tests/emulator/usb_layer_client.h"
#include "tests/support/temp_sysroot.h"

namespace zk::emu {
namespace {

namespace cmd = usbcmd;

// More than one packet's worth, so that data messages follow the execute.
constexpr std::size_t kPlaneSize = usb::wire::kMaxChunk + 4000;

std::vector<std::uint8_t> MediumControl(std::uint8_t function, std::uint8_t option, std::uint8_t value) {
  std::vector<std::uint8_t> cdb(10, 0);
  cdb[0] = cmd::kMediumControl;
  cdb[cmd::kMediumFunctionByte] = function;
  cdb[cmd::kMediumOptionByte] = option;
  cdb[cmd::kMediumValueByte] = value;
  return cdb;
}

std::vector<std::uint8_t> ImageOut(std::uint8_t plane, std::size_t length) {
  std::vector<std::uint8_t> cdb(10, 0);
  cdb[0] = cmd::kImageOut;
  cdb[2] = plane;
  cdb[cmd::kLongLengthByte] = static_cast<std::uint8_t>(length >> 16);
  cdb[cmd::kLongLengthByte + 1] = static_cast<std::uint8_t>(length >> 8);
  cdb[cmd::kLongLengthByte + 2] = static_cast<std::uint8_t>(length);
  return cdb;
}

// A plane no other card or plane has: its first bytes name both.
std::vector<std::uint8_t> PlaneOf(std::uint32_t card, std::uint8_t plane) {
  std::vector<std::uint8_t> bytes(kPlaneSize, static_cast<std::uint8_t>(card * 7 + plane));
  bytes[0] = static_cast<std::uint8_t>(card);
  bytes[1] = static_cast<std::uint8_t>(card >> 8);
  bytes[2] = plane;
  bytes.back() = static_cast<std::uint8_t>(card ^ plane);
  return bytes;
}

class UsbPlaneReceiptTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    TempSysrootTest::SetUp();
    UsbOptions options;
    options.socket = sysroot_.Path() / "usb.sock";
    std::string problem;
    printer_ = UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    layer_ = test::ConnectUsbLayer(sysroot_.Path() / "usb.sock");
    ASSERT_TRUE(layer_);
  }

  // One card: four planes, the film print of them, the transfer and eject.
  void PrintCard(std::uint32_t card) {
    const auto run = [&](const std::vector<std::uint8_t>& cdb, std::vector<std::uint8_t> data) {
      const auto done = test::RunUsbCommand(layer_.Get(), cdb, std::move(data), ++id_);
      ASSERT_TRUE(done);
      ASSERT_EQ(done->status, usb::kStatusCompleted);
      ASSERT_EQ(done->targetStatus, usb::kTargetGood);
    };
    run(MediumControl(cmd::medium::kLoadCard, 0, 1), {});
    for (const std::uint8_t plane : {cmd::plane::kYellow, cmd::plane::kMagenta, cmd::plane::kCyan, cmd::plane::kBlack}) {
      run(ImageOut(plane, kPlaneSize), PlaneOf(card, plane));
    }
    run(MediumControl(cmd::medium::kPrint, cmd::kPanelBits << 1, 0), {});
    run(MediumControl(cmd::medium::kRetransferAndEject, 0, 0), {});
  }

  std::unique_ptr<UsbPrinter> printer_;
  posix::UniqueFd layer_;
  std::uint32_t id_ = 0;
};

TEST_F(UsbPlaneReceiptTest, ALongJobKeepsItsPlanesWholeInBuffersItAlreadyHas) {
  constexpr std::uint32_t kCards = 999;
  constexpr std::uint32_t kSettled = kKeptSides + 4;  // every kept side and spare is in use by then
  PlaneBufferUse settled;
  for (std::uint32_t card = 1; card <= kCards; ++card) {
    PrintCard(card);
    if (HasFatalFailure()) return;
    if (card == kSettled) settled = printer_->State().PlaneBuffers();
  }
  const PlaneBufferUse end = printer_->State().PlaneBuffers();
  EXPECT_EQ(end.buffersMade, settled.buffersMade);
  EXPECT_EQ(end.bytesHeld, settled.bytesHeld);
  // Each kept side's 4 planes, the last card's planes still held as
  // received, and the spares.
  EXPECT_LE(end.bytesHeld, (kKeptSides * 4 + kSparePlaneBuffers) * kPlaneSize);
  // The records of the job's commands are bounded too.
  EXPECT_LT(printer_->Log().Entries().size(), 2 * kKeptLogEntries);
  EXPECT_LT(printer_->Received().size(), 2 * kKeptLogEntries);
  EXPECT_EQ(printer_->Commands(cmd::kImageOut), 4 * kCards);

  // Reused buffers hold nothing of the planes they held before.
  const auto sides = printer_->State().PrintedSides();
  ASSERT_EQ(sides.size(), kKeptSides);
  const std::pair<std::uint8_t, std::uint8_t> planes[] = {{net::kPlaneYellow, cmd::plane::kYellow},
                                                          {net::kPlaneMagenta, cmd::plane::kMagenta},
                                                          {net::kPlaneCyan, cmd::plane::kCyan},
                                                          {net::kPlaneBlack, cmd::plane::kBlack}};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const std::uint32_t card = kCards - static_cast<std::uint32_t>(sides.size() - 1 - i);
    EXPECT_EQ(sides[i].card, card);
    for (const auto& [bit, number] : planes) {
      ASSERT_TRUE(sides[i].planes.contains(bit));
      EXPECT_TRUE(sides[i].planes.at(bit) == PlaneOf(card, number)) << "card " << card << ", plane " << int{number};
    }
  }
}

}  // namespace
}  // namespace zk::emu
