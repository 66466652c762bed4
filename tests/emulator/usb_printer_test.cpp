// The emulator's USB front over its real device socket: every command it
// takes and completes reaches the command log and its file, as the network
// front's messages do, without the command's data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "emulator/usb_command_names.h"
#include "emulator/usb_printer.h"
#include "platform/posix/unique_fd.h"
#include "tests/emulator/usb_layer_client.h"
#include "tests/support/temp_sysroot.h"

namespace zk::emu {
namespace {

// Before each test, starts a UsbPrinter on a socket in the temporary sysroot with a log file, then
// connects a device-layer client to it.
class UsbPrinterTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    TempSysrootTest::SetUp();
    UsbOptions options;
    options.socket = sysroot_.Path() / "usb.sock";
    options.logFile = sysroot_.Path() / "usb.log";
    // The door starts open, so TEST UNIT READY completes with sense 02D100 in its log note.
    options.setup.doorOpen = true;
    std::string problem;
    // On failure Start fills `problem`, which the assertion prints.
    printer_ = UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    layer_ = test::ConnectUsbLayer(sysroot_.Path() / "usb.sock");
    ASSERT_TRUE(layer_);
  }

  std::unique_ptr<UsbPrinter> printer_;
  posix::UniqueFd layer_;
};

TEST_F(UsbPrinterTest, CommandsAndTheirCompletionsAreLoggedWithoutTheirData) {
  // Waits until the printer has its one client before commands are sent.
  ASSERT_TRUE(printer_->WaitForConnections(1));
  // TEST UNIT READY with the door open; a WRITE BUFFER of key material.
  ASSERT_TRUE(test::RunUsbCommand(layer_.Get(), {0x00, 0, 0, 0, 0, 0}, {}, 7));
  const std::vector<std::uint8_t> secret{'s', 'e', 'c', 'r', 'e', 't', 0x5A, 0xA5};
  // The 0x3B CDB carries length 8 in its byte 8, matching the eight data bytes sent out; ids 7 and
  // 8 are what the log's requestId must show.
  ASSERT_TRUE(test::RunUsbCommand(layer_.Get(), {0x3B, 0x02, 0x70, 0, 0, 0, 0, 0, 8, 0}, secret, 8));
  // Stopping first means no further command can change the log or its file while they are read.
  printer_->Stop();

  const auto entries = printer_->Log().Entries();
  // Each command gives two entries: its arrival and its completion.
  ASSERT_EQ(entries.size(), 4u);
  const LogEntry::Direction in = LogEntry::Direction::kIn, out = LogEntry::Direction::kOut;
  const struct {
    LogEntry::Direction direction;
    std::uint16_t opcode;
    std::size_t length;
    std::uint32_t id;
  } expected[] = {{in, 0x00, 0, 7}, {out, 0x00, 0, 7}, {in, 0x3B, 8, 8}, {out, 0x3B, 0, 8}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].transport, LogEntry::Transport::kUsb);
    EXPECT_EQ(entries[i].direction, expected[i].direction);
    EXPECT_EQ(entries[i].code, expected[i].opcode);
    EXPECT_EQ(entries[i].length, expected[i].length);
    EXPECT_EQ(entries[i].requestId, expected[i].id);
  }
  // The open door shows up in the completion's note as its sense value.
  EXPECT_NE(entries[1].note.find("sense=02D100"), std::string::npos) << entries[1].note;

  std::ifstream file(sysroot_.Path() / "usb.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  // The file holds one JSON object per log entry, with the opcode written as a hex string.
  EXPECT_NE(lines[0].find(R"("dir":"in","transport":"usb","opcode":"0x00")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find(R"("opcode":"0x3B","length":8)"), std::string::npos) << lines[2];
  // No line of the file may contain the text of the key material.
  for (const std::string& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// Every command the printer serves has a name in its log, the magnetic
// tracks' too; only a code it does not serve is "Unknown".
TEST_F(UsbPrinterTest, EveryServedCommandIsLoggedByItsName) {
  ASSERT_TRUE(printer_->WaitForConnections(1));
  const struct {
    std::uint8_t code;
    const char* name;
  } served[] = {
      {usbcmd::kTestUnitReady, "TestUnitReady"},   {usbcmd::kRezeroUnit, "RezeroUnit"},
      {usbcmd::kRequestSense, "RequestSense"},     {usbcmd::kInquiry, "Inquiry"},
      {usbcmd::kModeSelect, "ModeSelect"},         {usbcmd::kModeSense, "ModeSense"},
      {usbcmd::kSendDiagnostic, "SendDiagnostic"}, {usbcmd::kDefineLut, "DefinePrintFormat"},
      {usbcmd::kImageOut, "ImageOut"},             {usbcmd::kReadTracks, "MagTracksRead"},
      {usbcmd::kWriteTracks, "MagTracksWrite"},    {usbcmd::kReadMagData, "MagDataRead"},
      {usbcmd::kWriteMagData, "MagDataWrite"},     {usbcmd::kMediumControl, "MediumControl"},
      {usbcmd::kIcControl, "ICCardControl"},       {usbcmd::kReadPosition, "ReadPosition"},
      {usbcmd::kWriteBuffer, "WriteBuffer"},       {usbcmd::kReadBuffer, "ReadBuffer"},
      {usbcmd::kPasswordControl, "PasswordControl"}, {usbcmd::kReadPrintingStatus, "ReadVendorID"},
      {usbcmd::kWritePrintingStatus, "WriteVendorID"}, {usbcmd::kLogSelect, "LogSelect"},
      {usbcmd::kLogSense, "LogSense"},
  };
  std::uint32_t id = 1;
  for (const auto& command : served) {
    // Codes below 0x20 get a 6-byte CDB and all others a 10-byte one; every byte but the opcode is
    // zero.
    std::vector<std::uint8_t> cdb(command.code < 0x20 ? 6 : 10, 0);
    cdb[0] = command.code;
    ASSERT_TRUE(test::RunUsbCommand(layer_.Get(), cdb, {}, id++)) << command.name;
  }
  // 0x99 is not in the served table, so it must be logged as "Unknown".
  ASSERT_TRUE(test::RunUsbCommand(layer_.Get(), {0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, id++));
  printer_->Stop();

  std::vector<std::string> names;
  for (const LogEntry& entry : printer_->Log().Entries()) {
    // Only arrival entries hold the command name in their note.
    if (entry.direction == LogEntry::Direction::kIn) names.push_back(entry.note);
  }
  // There is one name per served command plus the unknown one, in the order sent.
  ASSERT_EQ(names.size(), std::size(served) + 1);
  for (std::size_t i = 0; i < std::size(served); ++i) {
    EXPECT_EQ(names[i], served[i].name);
    // The logged name must equal UsbCommandLogName's name for the same code.
    EXPECT_EQ(std::string(UsbCommandLogName(served[i].code)), served[i].name);
  }
  EXPECT_EQ(names.back(), "Unknown");
}

}  // namespace
}  // namespace zk::emu
