// The transfer tests' fixture: one emulated printer selected (printer
// fixtures), the values the transfer works on, and a clock whose waits
// pass at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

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
