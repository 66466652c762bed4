// The emulated printer as the network sees it: its identity, where it
// listens, whether it takes sessions, how long it lets a job wait, and its
// script of faults.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/fault_script.h"
#include "emulator/printer_setup.h"
#include "emulator/printer_state.h"
#include "printeraccess/netlib/printer_record.h"

namespace zk::emu {

struct PrinterIdentity {
  std::string name = "ZK-710";     // ANSI, at most 10 bytes reach the record
  std::string serial = "ZK710001";  // at most 14 bytes, at the start of the record
};

struct PrinterOptions {
  net::Ipv4Octets address{127, 0, 0, 1};  // 127.0.0.0/8 only
  std::uint16_t tcpPort = 0;              // 0: a free one
  std::uint16_t udpPort = 0;
  PrinterIdentity identity;
  bool acceptSessions = true;
  std::uint32_t goAheadWaits = 0;  // wait answers before the go-ahead, whoever holds the printer
  // While another job holds the printer, a waiting job's keep-alive is
  // answered with the go-ahead once the printer is free, or with a wait
  // after this long: a waiting peer hears from the printer now and then,
  // without a flood of waits and keep-alives.
  std::chrono::milliseconds waitAnswerInterval{1000};
  std::vector<Fault> faults;
  std::filesystem::path logFile;  // empty: the log stays in memory only
  PrinterSetup setup;             // what the printer starts with
  // The printer's data, shared with another front of the same printer; a
  // new one from `setup` when empty.
  std::shared_ptr<PrinterState> state;
  // The search broadcast is taken on this address and the UDP port.
  net::Ipv4Octets broadcast{127, 255, 255, 255};
  bool answerSearch = true;
  // The search is also answered for this many made-up printers (one
  // answer each, after the printer's own), for tests of long lists.
  std::uint32_t extraSearchRecords = 0;
  // Tests: keep the bytes of every message taken, in memory only (they may
  // hold secrets, so they never reach the log).
  bool keepReceived = false;
  // Each side printed is written as a PNG into this folder (none when empty).
  std::filesystem::path imageFolder;
};

inline constexpr std::size_t kRecordSerialSize = 14;

// The printer's record, as its connect and identity replies carry it.
inline net::PrinterRecord RecordOf(const PrinterIdentity& identity, const net::Ipv4Octets& address) {
  net::PrinterRecord::Bytes bytes{};
  for (std::size_t i = 0; i < identity.serial.size() && i < kRecordSerialSize; ++i) {
    bytes[i] = static_cast<std::uint8_t>(identity.serial[i]);
  }
  net::PrinterRecord record(bytes);
  record.SetName(identity.name);
  record.SetAddress(address);
  return record;
}

}  // namespace zk::emu
