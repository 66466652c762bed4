// The transfer tests' fixture: one emulated printer selected (printer
// fixtures), the values the transfer works on, and a clock whose waits
// pass at once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/settings_transfer.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/quick_clock.h"

namespace zk::statmon {

// A wait for an idle printer that always goes ahead.
inline bool IdleAtOnce() { return true; }

// PrinterItems one after the other, as a reply or request body holds them.
inline std::vector<std::uint8_t> JoinItems(std::initializer_list<std::vector<std::uint8_t>> items) {
  std::vector<std::uint8_t> all;
  for (const auto& item : items) all.insert(all.end(), item.begin(), item.end());
  return all;
}

// The setting-values requests a network printer took (it keeps what it
// receives), whole.
inline std::vector<std::vector<std::uint8_t>> SettingWrites(const emu::NetworkPrinter& printer) {
  std::vector<std::vector<std::uint8_t>> writes;
  for (const auto& m : printer.Received()) {
    if (m.size() >= net::kHeaderSize && m[net::kClassOffset] == net::kPrinterRequest &&
        net::ReadHeader(m).code == net::kRequestSettingValues) {
      writes.push_back(m);
    }
  }
  return writes;
}

// A message's items, after its header.
inline std::vector<std::uint8_t> ItemsOf(const std::vector<std::uint8_t>& message) {
  return {message.begin() + net::kHeaderSize, message.end()};
}

// The local time is Japan's while the guard lives.
class JapanTime {
 public:
  JapanTime() {
    if (const char* tz = std::getenv("TZ")) previous_ = tz;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  ~JapanTime() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  JapanTime(const JapanTime&) = delete;
  JapanTime& operator=(const JapanTime&) = delete;

 private:
  std::optional<std::string> previous_;
};

template <typename Base, typename TestClock = test::QuickClock>
class TransferTest : public Base {
 protected:
  Transfer Transferring() { return {this->access_, this->state_, values_}; }
  SettingsRecord& Record() { return values_.record; }

  PrinterValues values_;
  TestClock clock_;
  ScopedClock scoped_{clock_};
};

}  // namespace zk::statmon
