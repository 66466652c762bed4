// What an emulated printer starts with: the media in it, the units fitted,
// its counters and state. Read from a small start-up file by zkemu
// (key = value lines) or filled in by a test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/firmware_download.h"
#include "emulator/printer_conditions.h"
#include "printeraccess/common/mode_pages.h"

namespace zk::emu {

// Ribbon kinds the printer reports (status item 13).
namespace ribbon {
inline constexpr std::uint8_t kYmck = 0;
inline constexpr std::uint8_t kYmckPo = 2;
inline constexpr std::uint8_t kK = 3;
inline constexpr std::uint8_t kYmckk = 4;
inline constexpr std::uint8_t kYmckUv = 5;
inline constexpr std::uint8_t kTagDataBad = 252;
inline constexpr std::uint8_t kTagFaulty = 253;
inline constexpr std::uint8_t kNoTag = 254;
inline constexpr std::uint8_t kReaderFault = 255;
}  // namespace ribbon

// Magnetic encoder kind bits (property item 50).
inline constexpr std::uint8_t kMagneticIso = 1;
inline constexpr std::uint8_t kMagneticJis = 2;

struct QueuedJob {
  std::u16string user;
  std::u16string document;
  friend bool operator==(const QueuedJob&, const QueuedJob&) = default;
};

struct PrinterSetup {
  std::uint8_t ribbonKind = ribbon::kYmck;
  std::uint16_t ribbonRemaining = 500;
  std::string ribbonBatch = "R00001";
  std::uint8_t filmKind = 0;              // 0: 1,000 frames, 2: 750 frames
  std::uint8_t cardKind = 0;              // 0 standard, 2 thin
  std::uint8_t magneticEncoder = kMagneticIso;
  std::uint8_t contactIcEncoder = 0;      // 0 none, 1 built in, 2 external unit
  std::uint8_t contactlessIcEncoder = 0;  // 0 none, 2 small encoder, 3 external unit
  bool laminator1 = false;
  bool laminator2 = false;
  bool flipper = true;
  std::string firmwareVersion = "1.00";  // at most 4 characters reach the printer's answers
  std::uint8_t configNumber = 1;
  std::uint8_t tableNumber = 1;
  bool doorOpen = false;                 // commands answer condition::kDoorOpen
  std::uint8_t condition = 0;        // PrinterCondition when the door is shut
  std::uint32_t errorSense = 0;      // with condition 255
  std::uint8_t supplyState = 0;      // 0 sufficient, 1 low, 2 none
  std::uint8_t cardLevel = 50;       // 0..50
  std::array<std::uint32_t, 4> counters{};  // total, since reset, head, cleaning
  std::array<std::uint8_t, 6> mac{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01};
  std::array<std::uint8_t, 8> identity{'Z', 'K', '7', '1', '0', 0, 0, 1};
  std::vector<QueuedJob> queue;
  std::vector<ScriptedCondition> conditions;  // in the order they may come
  std::vector<FirmwareRefusal> firmwareRefusals;
  // The network page's bytes after the printer name, which no item names:
  // reported by MODE SENSE and kept from MODE SELECT.
  std::array<std::uint8_t, printer::kNetworkPageRestSize> networkPageRest{};
};

// Reads a start-up file's text: one "key = value" a line, '#' starts a
// comment. Keys: ribbon, ribbon_remaining, ribbon_batch, film, card_kind,
// magnetic, contact_ic, contactless_ic, laminator1, laminator2, flipper,
// firmware, config, table,
// door (open/closed), condition, sense (hex), supply, card_level, counter_total,
// counter_since_reset, counter_head, counter_cleaning, queue (user/document,
// UTF-8),
// at (a scripted condition, ParseCondition's form), firmware_refuse (a
// refused firmware block, ParseFirmwareRefusal's form).
// nullopt with `problem` naming the first bad line.
std::optional<PrinterSetup> ParsePrinterSetup(std::string_view text, std::string& problem);

// The help text's description of the keys.
std::string_view PrinterSetupHelp();

}  // namespace zk::emu
