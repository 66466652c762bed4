// The command exports against the emulated printer, through the port
// manager and the device layer of the same build (this file is built for
// both): what reaches the printer for every export, the argument checks,
// the guards and the combined operations.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/request_messages.h"
#include "printeraccess/usblib/printer_search.h"
#include "printeraccess/usblib/repeat_bounds.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "tests/printeraccess/usblib/usb_emulator_fixture.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/hex_bytes.h"

namespace zk::usb {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::HexBytes;

struct Sent {
  Bytes cdb;
  Bytes data;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// gtest finds this by argument-dependent lookup and uses it to print Sent values in failure
// messages. Each byte is printed as two hex digits, and data longer than 32 bytes shows only its
// length.
void PrintTo(const Sent& s, std::ostream* os) {
  const auto hex = [&](const Bytes& b) {
    for (const std::uint8_t v : b) *os << std::hex << (v < 16 ? "0" : "") << int{v} << ' ';
  };
  *os << "cdb ";
  hex(s.cdb);
  *os << "data(" << std::dec << s.data.size() << ") ";
  if (s.data.size() <= 32) hex(s.data);
}

// An omitted data string gives an empty data vector, meaning the command had no outgoing data
// phase.
Sent S(std::string_view cdb, std::string_view data = {}) { return {HexBytes(cdb), HexBytes(data)}; }

// The x86 export takes one more trailing argument, always passed as 0 here, so tests can call a
// single signature in both builds.
INT UpdateFirmware(const char16_t* path, INT hostAdapter = 0) {
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
  return ZKCMD_UpdateFirmware(hostAdapter, 0, path, 0);
#else
  return ZKCMD_UpdateFirmware(hostAdapter, 0, path);
#endif
}

class UsbCommands : public test::UsbEmulatorTest {
 protected:
  void Start(emu::UsbOptions options = {}) {
    // Forced on so that Taken can read what the printer received.
    options.keepReceived = true;
    StartPrinter(std::move(options));
    // A process learns its adapters from the port manager before its first
    // command (a scan or presence test does it).
    ASSERT_TRUE(AdapterCount().has_value());
  }

  // What the printer received since the last call.
  std::vector<Sent> Taken() {
    const auto all = printer_->Received();
    std::vector<Sent> out;
    // seen_ marks how much of the log was already returned. For example, with 3 entries received
    // and seen_ at 1, entries 1 and 2 are returned and seen_ becomes 3. Calling Taken just to
    // discard the backlog is also used below.
    for (std::size_t i = seen_; i < all.size(); ++i) out.push_back({all[i].cdb, all[i].dataOut});
    seen_ = all.size();
    return out;
  }

  std::filesystem::path WriteFile(const std::u16string& name, const Bytes& bytes) {
    const auto path = *sysroot::HostPath(u"C:\\" + name);
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::size_t seen_ = 0;
};

// The rows run in order, and each row consumes its own share of the log through Taken, so a row's
// expectations include only that call's commands. Later rows read back what earlier ones wrote.
TEST_F(UsbCommands, EveryExportSendsItsCommandBlockAndData) {
  Start();
  WriteFile(u"fw.bin", {0xAA, 0xBB, 0xCC});
  const Bytes magnetic = [] {
    // Ten bytes, matching the length 0x0A in the mode select command block.
    Bytes page = HexBytes("2A 08 02 FF FF FF FF 01 FF FF");
    return page;
  }();
  std::string eighty;
  // Eighty digits with the top bit set. The expected write carries a 6-byte header followed by
  // only 69 digits with the top bit cleared, and 6 + 69 = 75 = 0x4B, the length in its command
  // block.
  for (int i = 0; i < 80; ++i) eighty += static_cast<char>(0x80 | ('0' + i % 10));
  Bytes magHeader = HexBytes("00 00 00 00 07 45");
  for (int i = 0; i < 69; ++i) magHeader.push_back(static_cast<std::uint8_t>('0' + i % 10));
  const Bytes jobInfo = [] {
    // Values 1 to 96. The count of 96 (0x60) is the length the WriteBuffer command block carries.
    Bytes b(96);
    std::iota(b.begin(), b.end(), std::uint8_t{1});
    return b;
  }();
  std::array<BYTE, 96> in{};
  std::array<char, 104> t1{}, t2{}, t3{};
  // Outputs start at -1 so that an output the library never writes stays detectable, as c3 is
  // below.
  INT c1 = -1, c2 = -1, c3 = -1, count = -1, error = -1, condition = -1;
  INT host = 0, target = 0;
  const std::array<BYTE, 8> short8{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<BYTE, 16> long16{};
  std::iota(long16.begin(), long16.end(), BYTE{0x11});
  const std::array<BYTE, 10> status{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::array<BYTE, 10> statusRead{};
  const std::array<BYTE, 4> plane{1, 2, 3, 4};
  const std::array<BYTE, 3> lut{9, 8, 7};

  struct Row {
    const char* what;
    std::function<INT()> call;
    INT result;
    std::vector<Sent> sent;
  };
  const std::vector<Row> rows{
      {"TestUnitReady", [] { return ZKCMD_TestUnitReady(0, 0); }, 0, {S("00 00 00 00 00 00")}},
      {"RezeroUnit", [] { return ZKCMD_RezeroUnit(0, 0); }, 0, {S("01 00 00 00 00 00")}},
      {"StandardInquiry", [&] { return ZKCMD_StandardInquiry(0, 0, in.data()); }, 0, {S("12 00 00 00 60 00")}},
      {"ModeSense saved 0x28", [&] { return ZKCMD_ModeSense(0, 0, 1, 0x28, in.data()); }, 0, {S("1A 00 68 00 36 00")}},
      {"ModeSelect saved 0x2A", [&] { return ZKCMD_ModeSelect(0, 0, 1, 0x2A, magnetic.data()); }, 0,
       {S("15 11 2A 00 0A 00", "2A 08 02 FF FF FF FF 01 FF FF")}},
      {"LogSense 0x38", [&] { return ZKCMD_LogSense(0, 0, 0x38, in.data()); }, 0,
       {S("4D 00 78 00 00 00 00 00 24 00")}},
      {"LogSelect 0", [] { return ZKCMD_LogSelect(0, 0, 0); }, 0, {S("4C 03 C0 00 00 00 00 00 00 00")}},
      {"SendDiagnostic pattern 31", [] { return ZKCMD_SendDiagnostic(0, 0, 1, 31, 1); }, 0,
       {S("1D 01 00 00 05 00", "00 01 0F 00 01")}},
      {"LoadCard", [] { return ZKCMD_LoadCard(0, 0, 2, 1, 0, 1); }, 0, {S("31 01 01 00 02 00 00 02 00 00")}},
      {"MoveCard", [] { return ZKCMD_MoveCard(0, 0, 3, 0, 1, 0); }, 0, {S("31 0B 00 00 04 00 00 03 00 00")}},
      {"ReadPosition", [&] { return ZKCMD_ReadPosition(0, 0, in.data()); }, 0, {S("34 00 00 00 00 00 00 00 00 00")}},
      {"ImageOut", [&] { return ZKCMD_ImageOut(0, 0, plane.data(), 4, 3, 1); }, 0,
       {S("2A 00 0B 00 00 00 00 00 04 00", "01 02 03 04")}},
      {"DefineLUT", [&] { return ZKCMD_DefineLUT(0, 0, 4, 3, lut.data()); }, 0,
       {S("24 01 00 00 00 00 00 00 08 00", "00 80 00 00 03 09 08 07")}},
      {"Print", [] { return ZKCMD_Print(0, 0, 0x13, 1, 1); }, 0, {S("31 08 27 00 01 00 00 00 00 00")}},
      {"SecurityPrint", [] { return ZKCMD_SecurityPrint(0, 0, 2, 0, 1); }, 0, {S("31 0C 05 00 00 00 00 00 00 00")}},
      {"RetransferAndTurn", [] { return ZKCMD_RetransferAndTurn(0, 0, 1); }, 0, {S("31 0A 01 00 00 00 00 00 00 00")}},
      {"Retransfer", [] { return ZKCMD_Retransfer(0, 0, 0); }, 0, {S("31 0D 00 00 00 00 00 00 00 00")}},
      {"WriteMagData, 80 characters", [&] { return ZKCMD_WriteMagData(0, 0, eighty.data(), 80, 7); }, 0,
       {{HexBytes("2F 00 00 00 00 07 00 00 4B 00"), magHeader}}},
      {"ReadMagData", [&] { return ZKCMD_ReadMagData(0, 0, t1.data(), &count, 7); }, 0,
       {S("2E 00 00 00 00 07 00 00 45 00")}},
      {"WriteISO3TrackMagData",
       [] { return ZKCMD_WriteISO3TrackMagData(0, 0, 166, "ABC", 3, 180, "123", 3, 0, nullptr, 0); }, 0,
       {S("2D 00 00 A6 B4 00 00 00 0A 00", "A6 03 21 22 23 B4 03 01 02 03")}},
      {"ReadISO3TrackMagData",
       [&] { return ZKCMD_ReadISO3TrackMagData(0, 0, 166, t2.data(), &c1, 180, t3.data(), &c2, 0, nullptr, &c3); }, 0,
       {S("2C 00 00 A6 B4 00 4C 25 00 00")}},
      {"ICControl", [] { return ZKCMD_ICControl(0, 0, 1, 2); }, 0, {S("32 05 00 00 00 00 00 00 00 00")}},
      {"PasswordSet", [&] { return ZKCMD_PasswordSet(0, 0, 3, short8.data(), long16.data()); }, 0,
       {S("3D 00 00 00 00 03 00 00 1C 00",
          "00 0102030405060708 0000 1112131415161718191A1B1C1D1E1F20 00")}},
      {"SetPrintingStatus", [&] { return ZKCMD_SetPrintingStatus(0, 0, status.data()); }, 0,
       {S("3F 00 00 00 00 00 00 00 0C 00", "00 0102030405060708090A 00")}},
      {"GetPrintingStatus", [&] { return ZKCMD_GetPrintingStatus(0, 0, statusRead.data()); }, 0,
       {S("3E 00 00 00 00 00 00 00 0C 00")}},
      {"WriteProjectCode", [] { return ZKCMD_WriteProjectCode(0, 0, 0x12345678); }, 0,
       {S("3B 02 30 00 00 00 00 00 04 00", "12 34 56 78")}},
      {"WriteBuffer job information", [&] { return ZKCMD_WriteBuffer(0, 0, 0x0A, 0x60, jobInfo.data(), 99, 96); }, 0,
       {{HexBytes("3B 02 60 00 00 00 00 00 60 00"), jobInfo}}},
      {"ReadBuffer identity", [&] { return ZKCMD_ReadBuffer(0, 0, 2, 0xB0, in.data(), 99, 8); }, 0,
       {S("3C 02 B0 00 00 00 00 00 08 00")}},
      {"RetransferAndEject", [] { return ZKCMD_RetransferAndEject(0, 0, 1); }, 0, {S("31 09 01 00 00 00 00 00 00 00")}},
      {"UpdateFirmware, one short block", [] { return UpdateFirmware(u"C:\\fw.bin"); }, 0,
       {S("3B 05 00 00 00 00 00 00 05 00", "00 00 AA BB CC")}},
      {"GetPrinterStatus", [&] { return ZKCMD_GetPrinterStatus(0, 0, &error, &condition); }, 1,
       {S("12 00 00 00 60 00"), S("4D 00 79 00 00 00 00 00 2C 00")}},
      {"CheckIfConnected", [&] { return ZKCMD_CheckIfConnected(&host, &target); }, 1, {S("12 00 00 00 60 00")}},
      {"ScanPrinter", [&] { return ZKCMD_ScanPrinter(&host, &target); }, 0, {S("12 00 00 00 60 00")}},
      {"ScanPrinterNext, none after", [&] { return ZKCMD_ScanPrinterNext(&host, &target); }, kLibraryNoPrinter,
       std::vector<Sent>(6, S("12 00 00 00 60 00"))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // SCOPED_TRACE tags any failure with the row's name. Both the return value and the exact
    // commands sent must match.
    EXPECT_EQ(row.call(), row.result);
    EXPECT_EQ(Taken(), row.sent);
  }
  // What came back on the way.
  EXPECT_EQ(count, 69);
  EXPECT_EQ(std::string(t1.data(), 5), "01234");
  EXPECT_EQ(c1, 3);
  // The shifted bytes written earlier read back as the original text.
  EXPECT_EQ(std::string(t2.data(), 3), "ABC");
  EXPECT_EQ(c2, 3);
  EXPECT_EQ(std::string(t3.data(), 3), "123");
  EXPECT_EQ(c3, -1);  // an absent track's count is not touched
  EXPECT_EQ(statusRead, status);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(condition, 0);
  EXPECT_EQ(host, 0);
  EXPECT_EQ(target, 0);
  // The printer took the data as the commands meant it.
  emu::PrinterState& state = printer_->State();
  EXPECT_EQ(state.Setting(printer::setting::kMagneticRetries, emu::SettingSet::kSaved), Bytes{1});
  EXPECT_EQ(state.ReadBuffer(2, printer::buffer::kJobInfo), jobInfo);
  EXPECT_EQ(state.Firmware(), HexBytes("AA BB CC"));
  EXPECT_EQ(state.PasswordOperations(), 1u);
  EXPECT_EQ(state.DiagnosticRuns(), 1u);
  // The table given as 4 is kept under key 0x84.
  EXPECT_EQ(state.Tables().at(0x84), HexBytes("09 08 07"));
}

// Every case must return the invalid-argument code, and one check at the end shows that none of
// them sent anything.
TEST_F(UsbCommands, InvalidArgumentsAreRefusedBeforeAnythingIsSent) {
  Start();
  BYTE buffer[256] = {};
  char text[128] = {};
  INT count = 0;
  const struct {
    const char* what;
    std::function<INT()> call;
  } cases[] = {
      {"inquiry without buffer", [] { return ZKCMD_StandardInquiry(0, 0, nullptr); }},
      {"mode sense of page 0x24", [&] { return ZKCMD_ModeSense(0, 0, 0, 0x24, buffer); }},
      {"mode sense without buffer", [] { return ZKCMD_ModeSense(0, 0, 0, 0x28, nullptr); }},
      {"mode select of the ribbon page", [&] { return ZKCMD_ModeSelect(0, 0, 0, 0x23, buffer); }},
      {"mode select of page 0x3F", [&] { return ZKCMD_ModeSelect(0, 0, 0, 0x3F, buffer); }},
      {"log sense of page 0x37", [&] { return ZKCMD_LogSense(0, 0, 0x37, buffer); }},
      {"log select type 5", [] { return ZKCMD_LogSelect(0, 0, 5); }},
      {"log select type 252", [] { return ZKCMD_LogSelect(0, 0, 252); }},
      {"diagnostic type 0", [] { return ZKCMD_SendDiagnostic(0, 0, 0, 15, 1); }},
      {"diagnostic type 6", [] { return ZKCMD_SendDiagnostic(0, 0, 6, 15, 1); }},
      {"diagnostic pattern 8", [] { return ZKCMD_SendDiagnostic(0, 0, 1, 8, 1); }},
      {"diagnostic pattern 30", [] { return ZKCMD_SendDiagnostic(0, 0, 1, 30, 1); }},
      {"diagnostic count 501", [] { return ZKCMD_SendDiagnostic(0, 0, 1, 15, 501); }},
      {"diagnostic count -1", [] { return ZKCMD_SendDiagnostic(0, 0, 1, 15, -1); }},
      {"image plane 6", [&] { return ZKCMD_ImageOut(0, 0, buffer, 4, 6, 0); }},
      {"image without data", [] { return ZKCMD_ImageOut(0, 0, nullptr, 4, 0, 0); }},
      {"image longer than 24 bits", [&] { return ZKCMD_ImageOut(0, 0, buffer, 0x1000000, 0, 0); }},
      {"image of negative length", [&] { return ZKCMD_ImageOut(0, 0, buffer, -1, 0, 0); }},
      {"table 1", [&] { return ZKCMD_DefineLUT(0, 0, 1, 4, buffer); }},
      {"table too long for its block", [&] { return ZKCMD_DefineLUT(0, 0, 0, 0xFFFB, buffer); }},
      {"print without panels", [] { return ZKCMD_Print(0, 0, 0x30, 0, 1); }},
      {"security print panel 1", [] { return ZKCMD_SecurityPrint(0, 0, 1, 0, 1); }},
      {"load to position 5", [] { return ZKCMD_LoadCard(0, 0, 5, 0, 0, 1); }},
      {"move to position -1", [] { return ZKCMD_MoveCard(0, 0, -1, 0, 0, 1); }},
      {"magnetic data format 6", [&] { return ZKCMD_WriteMagData(0, 0, text, 3, 6); }},
      {"magnetic data empty", [&] { return ZKCMD_WriteMagData(0, 0, text, 0, 7); }},
      {"magnetic read without count", [&] { return ZKCMD_ReadMagData(0, 0, text, nullptr, 7); }},
      {"tracks all absent", [&] { return ZKCMD_WriteISO3TrackMagData(0, 0, 0, text, 3, 0, text, 3, 0, text, 3); }},
      {"track 2 code on track 1", [&] { return ZKCMD_WriteISO3TrackMagData(0, 0, 180, text, 3, 0, nullptr, 0, 0, nullptr, 0); }},
      {"track with length but no data", [] { return ZKCMD_WriteISO3TrackMagData(0, 0, 166, nullptr, 3, 0, nullptr, 0, 0, nullptr, 0); }},
      {"track with data but no length", [&] { return ZKCMD_WriteISO3TrackMagData(0, 0, 166, text, 0, 0, nullptr, 0, 0, nullptr, 0); }},
      {"track read without count", [&] { return ZKCMD_ReadISO3TrackMagData(0, 0, 0, nullptr, nullptr, 180, text, nullptr, 0, nullptr, nullptr); }},
      {"password type 2", [&] { return ZKCMD_PasswordSet(0, 0, 2, buffer, buffer); }},
      {"password without its long value", [&] { return ZKCMD_PasswordSet(0, 0, 3, buffer, nullptr); }},
      {"printing status without record", [] { return ZKCMD_GetPrintingStatus(0, 0, nullptr); }},
      {"buffer write without data", [] { return ZKCMD_WriteBuffer(0, 0, 2, 0x60, nullptr, 0, 96); }},
      {"buffer read longer than 24 bits", [&] { return ZKCMD_ReadBuffer(0, 0, 2, 0x60, buffer, 0, 0x1000000); }},
      {"firmware without path", [] { return UpdateFirmware(nullptr); }},
      // Addresses and buffer ids are one byte each; cut to it, these would
      // reach the printer at adapter 0, target 0 or buffer 0x60.
      {"host adapter 256", [&] { return ZKCMD_StandardInquiry(256, 0, buffer); }},
      {"host adapter -256", [] { return ZKCMD_ICControl(-256, 0, 0, 0); }},
      {"target 256", [&] { return ZKCMD_StandardInquiry(0, 256, buffer); }},
      {"target -1 of a taking command", [] { return ZKCMD_RezeroUnit(0, -1); }},
      {"target 0x10000 of a testing command", [] { return ZKCMD_TestUnitReady(0, 0x10000); }},
      {"project code to host adapter 0x100", [] { return ZKCMD_WriteProjectCode(0x100, 0, 1); }},
      {"magnetic data to target 0x100", [] { return ZKCMD_WriteMagData(0, 0x100, "A", 1, 7); }},
      {"buffer write to id 0x160", [&] { return ZKCMD_WriteBuffer(0, 0, 2, 0x160, buffer, 0, 96); }},
      {"buffer read of id -0xA0", [&] { return ZKCMD_ReadBuffer(0, 0, 2, -0xA0, buffer, 0, 96); }},
      {"firmware to host adapter 256", [&] {
         // The file exists and is valid, so the only reason left for refusal is the adapter
         // number.
         WriteFile(u"fw256.bin", Bytes(10, 1));
         return UpdateFirmware(u"C:\\fw256.bin", 256);
       }},
      {"scan without outputs", [&] { return ZKCMD_ScanPrinter(nullptr, &count); }},
      {"presence at target 7", [&] {
         // Targets run from 0 to 6, so 7 is out of range.
         INT host = 0, target = 7;
         return ZKCMD_CheckIfConnected(&host, &target);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), kLibraryInvalidArgument);
  }
  EXPECT_TRUE(Taken().empty());
  // The scan refused with a null host output must not have written to count either.
  EXPECT_EQ(count, 0);
}

TEST_F(UsbCommands, GuardsOfEachClassAgainstAHeldTarget) {
  Start();
  // Holding target 0 under the medium-control class is what the guards below run into.
  ASSERT_EQ(TakeTargetSlot(0, usbcmd::kMediumControl), kResultSuccess);
  BYTE buffer[96] = {};
  INT host = 0, target = 0, error = 0, condition = 0;
  // Take and test classes answer 3 without sending; the others go out.
  EXPECT_EQ(ZKCMD_ImageOut(0, 0, buffer, 4, 0, 0), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_LoadCard(0, 0, 0, 0, 0, 1), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_WriteMagData(0, 0, "A", 1, 7), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_TestUnitReady(0, 0), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_ModeSense(0, 0, 0, 0x23, buffer), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_GetPrintingStatus(0, 0, buffer), kResultTargetHeld);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(ZKCMD_StandardInquiry(0, 0, buffer), kResultSuccess);
  EXPECT_EQ(ZKCMD_ICControl(0, 0, 0, 0), kResultSuccess);
  // The inquiry and IC control commands passed the guard, so they are the only two commands the
  // printer received.
  EXPECT_EQ(Taken().size(), 2u);
  // The presence test and the search count a held target as a printer.
  EXPECT_EQ(ZKCMD_CheckIfConnected(&host, &target), 1);
  EXPECT_EQ(ZKCMD_ScanPrinter(&host, &target), kResultSuccess);
  EXPECT_EQ(target, 0);
  // The status poll skips the presence test and reports the held target.
  FakeClock clock;
  ScopedClock scoped(clock);
  EXPECT_EQ(ZKCMD_GetPrinterStatus(0, 0, &error, &condition), 1);
  EXPECT_EQ(error, kResultTargetHeld);
  EXPECT_TRUE(Taken().empty());
  // The slot is released first, so the held answers below come from the target number alone.
  ReleaseTargetSlot(0);
  // A target above 6 counts as held for both classes.
  EXPECT_EQ(ZKCMD_RezeroUnit(0, 7), kResultTargetHeld);
  EXPECT_EQ(ZKCMD_ReadPosition(0, 7, buffer), kResultTargetHeld);
  // A command that took the mark gives it back, also when it fails.
  printer_->State().SetDoorOpen(true);
  EXPECT_EQ(ZKCMD_LoadCard(0, 0, 0, 0, 0, 1), SenseError(emu::condition::kDoorOpen));
  // Success here means target 0 is no longer marked busy after the failed LoadCard.
  EXPECT_EQ(IsTargetBusy(0), kResultSuccess);
}

TEST_F(UsbCommands, ScanGoesOnToTheNextAdapterAndEndsAfterTheLast) {
  Start({.adapters = 2, .hostAdapter = 1, .target = 0});
  INT host = 0, target = 6;
  // Searching from (0, 6) moves straight to adapter 1, target 0, where the printer is.
  EXPECT_EQ(ZKCMD_ScanPrinterNext(&host, &target), kResultSuccess);
  EXPECT_EQ(host, 1);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(Taken().size(), 1u);  // (1, 0) straight away
  host = 0;
  target = 0;
  ASSERT_EQ(ZKCMD_ScanPrinter(&host, &target), kResultSuccess);
  EXPECT_EQ(host, 1);
  EXPECT_EQ(target, 0);
  // Targets 0 to 6 on adapter 0 take seven inquiries, and (1, 0) takes the eighth.
  EXPECT_EQ(Taken().size(), 8u);  // targets 0..6 of adapter 0, then (1, 0)
  host = 1;
  target = 6;
  // Starting after the last target of the last adapter sends nothing and leaves both outputs as
  // they were.
  EXPECT_EQ(ZKCMD_ScanPrinterNext(&host, &target), kLibraryNoPrinter);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(host, 1);
  EXPECT_EQ(target, 6);
}

TEST_F(UsbCommands, ADeviceOfAnotherFamilyIsNoPrinter) {
  Start({.adapters = 1, .name = "OTHER PRINTER"});
  INT host = 0, target = 0;
  EXPECT_EQ(ZKCMD_ScanPrinter(&host, &target), kLibraryNoPrinter);
  // All seven targets of adapter 0 are asked, and none answers with a name of the printer family.
  EXPECT_EQ(Taken().size(), 7u);
  INT zero = 0, zeroTarget = 0;
  EXPECT_EQ(ZKCMD_CheckIfConnected(&zero, &zeroTarget), 0);
}

TEST_F(UsbCommands, ModelCheckAsksAgainWhileTheUnitAttentionLasts) {
  // Faults fall on inquiries 1, 2 and 5 to 8. The first check sees inquiries 1 and 2 fail and
  // succeeds on 3, the second succeeds on 4, and the third meets four unit attentions in a row, 5
  // to 8.
  Start({.faults = {{usbcmd::kInquiry, 1, emu::UsbFaultAction::kSense, 0x062900},
                    {usbcmd::kInquiry, 2, emu::UsbFaultAction::kSense, 0x062800},
                    {usbcmd::kInquiry, 5, emu::UsbFaultAction::kSense, 0x062900},
                    {usbcmd::kInquiry, 6, emu::UsbFaultAction::kSense, 0x062900},
                    {usbcmd::kInquiry, 7, emu::UsbFaultAction::kSense, 0x062900},
                    {usbcmd::kInquiry, 8, emu::UsbFaultAction::kSense, 0x062900}}});
  EXPECT_EQ(CheckPrinterModel(0, 0), 1);
  EXPECT_EQ(Taken().size(), 3u);
  EXPECT_EQ(CheckPrinterModel(0, 0), 1);  // the 4th inquiry
  EXPECT_EQ(Taken().size(), 1u);
  // Four unit attentions in a row: the last is the answer; the printer did
  // answer, so it is present.
  EXPECT_EQ(CheckPrinterModel(0, 0), kSenseUnitAttention2900);
  EXPECT_EQ(Taken().size(), static_cast<std::size_t>(kModelCheckInquiries));
  INT host = 0, target = 0;
  EXPECT_EQ(ZKCMD_CheckIfConnected(&host, &target), 1);
}

TEST_F(UsbCommands, StatusPollRepeatsABoundedNumberOfReadsOnTheClock) {
  std::vector<emu::UsbFault> faults;
  // Log sense reads 1 to 5 get target status 8, and read 6 gets a unit attention.
  for (std::uint32_t n = 1; n <= 5; ++n) faults.push_back({usbcmd::kLogSense, n, emu::UsbFaultAction::kTargetStatus, 8});
  faults.push_back({usbcmd::kLogSense, 6, emu::UsbFaultAction::kSense, 0x062800});
  Start({.faults = faults});
  FakeClock clock;
  ScopedClock scoped(clock);
  INT error = 7, condition = 7;
  const std::uint64_t start = clock.TickMs();
  EXPECT_EQ(ZKCMD_GetPrinterStatus(0, 0, &error, &condition), 1);
  EXPECT_EQ(error, kResultBusy);  // the last try-again result
  EXPECT_EQ(condition, 0);
  // Pauses fall only between reads, so N reads advance the fake clock by N − 1 pauses.
  EXPECT_EQ(clock.TickMs() - start, (kStatusPollReads - 1) * kStatusPollPauseMs);
  EXPECT_EQ(printer_->Commands(usbcmd::kLogSense), static_cast<std::uint32_t>(kStatusPollReads));
  // A unit attention is read again too; then the condition comes.
  EXPECT_EQ(ZKCMD_GetPrinterStatus(0, 0, &error, &condition), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(condition, 0);
  // The printer's error, from the sense bytes after condition 255.
  printer_->State().SetErrorSense(0x028000);
  // A null condition output is accepted.
  EXPECT_EQ(ZKCMD_GetPrinterStatus(0, 0, &error, nullptr), 1);
  EXPECT_EQ(error, SenseError(0x028000));
  // No printer at the address: the outputs are cleared and the poll says so.
  condition = 9;
  // Adapter 1 has no printer in this setup; the condition output is cleared from 9 to 0.
  EXPECT_EQ(ZKCMD_GetPrinterStatus(1, 0, &error, &condition), 0);
  EXPECT_EQ(error, kTransportTimeout);
  EXPECT_EQ(condition, 0);
}

TEST_F(UsbCommands, FailedPrintingStatusReadLeavesTheRecordAlone) {
  // Only the first printing-status read fails; the second read succeeds.
  Start({.faults = {{usbcmd::kReadPrintingStatus, 1, emu::UsbFaultAction::kSense, 0x052400}}});
  const std::array<BYTE, 10> status{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(ZKCMD_SetPrintingStatus(0, 0, status.data()), kResultSuccess);
  std::array<BYTE, 10> record;
  record.fill(0xEE);
  EXPECT_EQ(ZKCMD_GetPrintingStatus(0, 0, record.data()), SenseError(0x052400));
  // The 0xEE fill shows that the failed read wrote nothing into the record.
  EXPECT_EQ(record, (std::array<BYTE, 10>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(ZKCMD_GetPrintingStatus(0, 0, record.data()), kResultSuccess);
  EXPECT_EQ(record, status);
}

TEST_F(UsbCommands, FirmwareGoesInNumberedBlocksWithTheLastNumberedZero) {
  Start();
  const auto file = [&](std::size_t size) {
    Bytes bytes(size);
    // Bytes i*7 truncated to 8 bits, so misplaced or shifted data does not go unnoticed.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    WriteFile(u"fw.bin", bytes);
    return bytes;
  };
  struct Case {
    std::size_t size;
    std::vector<std::uint8_t> numbers;
    std::vector<std::size_t> lengths;
  };
  std::size_t blocksBefore = 0;
  // Each block's data carries two header bytes, the first being its number. A file of one full
  // block goes out as 64,512 bytes, and one extra file byte goes out as a 3-byte last block.
  for (const Case& c : {Case{usbcmd::kFirmwareBlockData, {0}, {64'512}},
                        Case{usbcmd::kFirmwareBlockData + 1, {1, 0}, {64'512, 3}},
                        Case{3 * usbcmd::kFirmwareBlockData, {1, 2, 0}, {64'512, 64'512, 64'512}}}) {
    SCOPED_TRACE(c.size);
    const Bytes bytes = file(c.size);
    ASSERT_EQ(UpdateFirmware(u"C:\\fw.bin"), kResultSuccess);
    const auto sent = Taken();
    ASSERT_EQ(sent.size(), c.numbers.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].data.size(), c.lengths[i]);
      EXPECT_EQ(sent[i].data[0], c.numbers[i]);
      // Byte 1 of every firmware command block is 5.
      EXPECT_EQ(sent[i].cdb[1], 5);
    }
    // The printer keeps the block numbers of every download in this test, so only those after
    // blocksBefore belong to this case.
    const auto numbers = printer_->State().FirmwareBlockNumbers();
    EXPECT_EQ(std::vector<std::uint8_t>(numbers.begin() + static_cast<std::ptrdiff_t>(blocksBefore), numbers.end()),
              c.numbers);
    blocksBefore = numbers.size();
    EXPECT_EQ(printer_->State().Firmware(), bytes);
  }
  // 255 blocks at most, numbered 1 to 254 and 0; a file that would need
  // more is unusable and refused whole.
  std::filesystem::resize_file(WriteFile(u"fw.bin", {1}), 255 * usbcmd::kFirmwareBlockData);
  ASSERT_EQ(UpdateFirmware(u"C:\\fw.bin"), kResultSuccess);
  const auto sent = Taken();
  ASSERT_EQ(sent.size(), 255u);
  EXPECT_EQ(sent[253].data[0], 254);
  EXPECT_EQ(sent[254].data[0], 0);
  std::filesystem::resize_file(WriteFile(u"fw.bin", {1}), 255 * usbcmd::kFirmwareBlockData + 1);
  // One byte more would need a 256th block, so the file is refused before any block is sent.
  EXPECT_EQ(UpdateFirmware(u"C:\\fw.bin"), kLibraryFirmwareFile);
  // Empty and missing files.
  WriteFile(u"empty.bin", {});
  EXPECT_EQ(UpdateFirmware(u"C:\\empty.bin"), kLibraryFirmwareFile);
  EXPECT_EQ(UpdateFirmware(u"C:\\missing.bin"), kLibraryFirmwareFile);
  // None of the three refused files sent anything.
  EXPECT_TRUE(Taken().empty());
}

TEST_F(UsbCommands, AFifoOrAFolderIsAnUnusableFirmwareFileAndIsNeverWaitedFor) {
  Start();
  const auto fifo = *sysroot::HostPath(u"C:\\fw.prf");
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_TRUE(test::MakeFifo(fifo));
  std::filesystem::create_directories(*sysroot::HostPath(u"C:\\dir.prf"));
  INT fromFifo = kResultSuccess;
  // The download must return even though no writer ever opens the fifo.
  ASSERT_TRUE(test::EndsWithoutAWriter(fifo, [&] { fromFifo = UpdateFirmware(u"C:\\fw.prf"); }));
  EXPECT_EQ(fromFifo, kLibraryFirmwareFile);
  EXPECT_EQ(UpdateFirmware(u"C:\\dir.prf"), kLibraryFirmwareFile);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(UsbCommands, FirmwareBlockAnsweredBusyIsSentAgainABoundedNumberOfTimes) {
  std::vector<emu::UsbFault> faults;
  // With the first block taking WriteBuffer command 1, commands 2 to 2 + N all hit the second
  // block, its first send and N resends.
  for (std::uint32_t n = 2; n <= 2 + kFirmwareBlockResends; ++n) {
    faults.push_back({usbcmd::kWriteBuffer, n, emu::UsbFaultAction::kTargetStatus, 8});
  }
  // The second download's last block fails.
  faults.push_back({usbcmd::kWriteBuffer, 4 + kFirmwareBlockResends, emu::UsbFaultAction::kSense, 0x044400});
  Start({.faults = faults});
  FakeClock clock;
  ScopedClock scoped(clock);
  WriteFile(u"fw.bin", Bytes(usbcmd::kFirmwareBlockData + 1, 0x5A));
  // The first block goes at once, the second is answered busy on every try.
  EXPECT_EQ(UpdateFirmware(u"C:\\fw.bin"), kResultBusy);
  EXPECT_EQ(Taken().size(), 2u + kFirmwareBlockResends);
  // The second block went out N + 1 times with one pause before each of the N resends.
  EXPECT_EQ(clock.TickMs() - FakeClock::kDefaultStartTick, kFirmwareBlockResends * kFirmwareResendPauseMs);
  // A failure ends the download with its code.
  EXPECT_EQ(UpdateFirmware(u"C:\\fw.bin"), SenseError(0x044400));
  // The first block succeeded and the second failed, so exactly two blocks were sent.
  EXPECT_EQ(Taken().size(), 2u);
}

TEST_F(UsbCommands, MagneticTracksRoundTripInTheirCodings) {
  Start();
  ASSERT_EQ(ZKCMD_LoadCard(0, 0, 1, 0, 0, 1), kResultSuccess);
  const std::string track1 = "%HELLO?", track2 = "0123456789012345678901234567890123456789",
                    track3(120, '7');
  // Track codes 168, 180 and 196 are written together in one call and read back in one call.
  ASSERT_EQ(ZKCMD_WriteISO3TrackMagData(0, 0, 168, track1.data(), static_cast<INT>(track1.size()), 180,
                                        track2.data(), static_cast<INT>(track2.size()), 196, track3.data(),
                                        static_cast<INT>(track3.size())),
            kResultSuccess);
  std::array<char, 104> d1{}, d2{}, d3{};
  INT c1 = -1, c2 = -1, c3 = -1;
  ASSERT_EQ(ZKCMD_ReadISO3TrackMagData(0, 0, 168, d1.data(), &c1, 180, d2.data(), &c2, 196, d3.data(), &c3),
            kResultSuccess);
  EXPECT_EQ(std::string(d1.data(), static_cast<std::size_t>(c1)), track1);
  // The 40 written characters read back as 37, and the 120 on track 3 as 104.
  EXPECT_EQ(std::string(d2.data(), static_cast<std::size_t>(c2)), track2.substr(0, 37));   // cut to the limit
  EXPECT_EQ(std::string(d3.data(), static_cast<std::size_t>(c3)), track3.substr(0, 104));
  // Only absent tracks: nothing to write, nothing sent.
  Taken();
  EXPECT_EQ(ZKCMD_WriteISO3TrackMagData(0, 0, 166, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0), kResultSuccess);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(UsbCommands, OnePlaneOfACardGoesOutWhole) {
  Start();
  // A whole plane goes out as one ImageOut call. Its length stays below the 24-bit limit checked
  // among the invalid arguments, and the i % 251 pattern makes misplaced chunks show in the
  // comparison.
  Bytes plane(687'904);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<std::uint8_t>(i % 251);
  ASSERT_EQ(ZKCMD_ImageOut(0, 0, plane.data(), static_cast<INT>(plane.size()), usbcmd::plane::kMask, 0),
            kResultSuccess);
  ASSERT_EQ(ZKCMD_Print(0, 0, usbcmd::kPanelMask, 0, 1), kResultSuccess);
  const auto film = printer_->State().PlanesOnFilm(false);
  // The printed film holds exactly one plane under the mask, byte for byte the plane sent.
  ASSERT_EQ(film.count(net::kPlaneMask), 1u);
  EXPECT_EQ(film.at(net::kPlaneMask), plane);
}

}  // namespace
}  // namespace zk::usb
