// Every printer value the tabs show or edit, filled from the printer and
// written back to it by the transfer layer. The tabs keep no printer
// values of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "statusmonitor/monitor_state.h"

namespace zk::statmon {

using MacBytes = std::array<std::uint8_t, 6>;

// Longest printer name the network page carries (no NUL when it is full).
inline constexpr std::size_t kPrinterNameMax = printer::kNetworkNameSize;
// Longest ribbon lot text.
inline constexpr std::size_t kRibbonLotMax = printer::kRibbonBatchSize;

// The network page's bytes after the printer name, which this program does
// not set: a write sends them as the last successful read of the page had
// them.
using NetworkPageKept = std::array<std::uint8_t, printer::kNetworkPageRestSize>;

struct SettingsRecord {
  // From the INI file at start, not from the printer.
  std::int16_t cardKind = 0;
  // Grid cells the re-transfer and curl tabs remember; not sent.
  std::int16_t retransferFrontCell = 0;
  std::int16_t retransferBackCell = 0;
  std::int16_t curlCell = 0;

  std::int16_t ribbonType = 0;
  // The printer counts prints left in 16 bits without sign: 0..65535.
  std::int32_t ribbonRemaining = 0;
  std::string ribbonLot;  // ANSI, at most kRibbonLotMax characters
  std::int16_t magEncoderKind = 0;
  std::int16_t contactIcEncoder = 0;
  std::int16_t contactlessIcEncoder = 0;
  std::int16_t filmLevel = 0;
  std::int16_t inkLevel = 0;
  std::int16_t cardLevel = 0;
  std::int32_t totalCardCount = 0;
  std::int32_t cardCount = 0;
  std::int32_t headPrintCount = 0;
  std::int32_t cleaningCount = 0;
  std::int16_t filmKind = 0;
  std::int16_t cardThickness = 0;
  std::int16_t retransferTemperature = 0;
  std::int16_t retransferSpeedFront = 0;
  std::int16_t retransferSpeedBack = 0;
  std::int16_t curlRow = 0;
  std::int16_t curlColumn = 0;
  std::int16_t coolingWait = 0;
  std::int16_t resinKDensity = 0;
  std::int16_t resinKMode = 0;
  std::int16_t uvDensity = 0;
  std::int16_t specialInk2Density = 0;
  std::int16_t buzzer = 0;
  std::int16_t powerSaveDelay = 0;
  std::int16_t isoCoercivity = 0;
  std::int16_t magRetries = 0;
  std::int16_t filmPeel = 0;
  std::int16_t laminateStandby = 0;
  std::int16_t kYmcSaving = 0;
  std::int16_t lowTempStandby = 0;
  Ipv4Bytes ipAddress{};
  Ipv4Bytes subnetMask{};
  Ipv4Bytes gateway{};
  std::int16_t sessionTimeout = 0;
  std::int16_t addressMode = 0;
  std::int16_t startupInterface = 0;
  std::string printerName;  // ANSI bytes, at most kPrinterNameMax, no NUL inside
  MacBytes macAddress{};
  std::int16_t ipsecEnabled = 0;
  std::int16_t ipsecAuth = 0;

  friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

// The record as the last successful mode-page read left it; a failed read
// takes its page's fields back from here.
using SettingsBackup = SettingsRecord;

// Owners and document names of the jobs the printer is working on. Both
// lists always hold at least one element (empty texts when there is no
// job) and at least `count` elements.
struct JobLists {
  std::int16_t count = 0;
  std::vector<std::u16string> userNames{std::u16string()};
  std::vector<std::u16string> documentNames{std::u16string()};

  friend bool operator==(const JobLists&, const JobLists&) = default;
};

// Versions of the printer's units, kept beside the record (not in its
// backup). Texts hold at most 4 ANSI characters; a unit that is not fitted
// reports a text beginning with "???".
struct UnitVersions {
  std::string printer;
  std::string magUnit;
  std::string icUnit;
  std::string laminator1;
  std::int16_t config = 0;
  std::int16_t table = 0;
  std::string laminator2;
  std::string flipper;

  friend bool operator==(const UnitVersions&, const UnitVersions&) = default;
};

// What the transfer layer reads and writes: the record, its backup, the
// job lists and the unit versions.
struct PrinterValues {
  SettingsRecord record;
  SettingsBackup backup;
  JobLists jobs;
  UnitVersions versions;
  NetworkPageKept networkPageKept{};
  // Set when a printer was chosen: the first counters read may answer try
  // again while the printer wakes, and is then repeated once.
  bool firstReadPending = false;
  // IPsec was on in the values last shown or read from the printer, so
  // that switching it off writes the printer's mode once.
  bool ipsecOnPrinter = false;
};

}  // namespace zk::statmon
