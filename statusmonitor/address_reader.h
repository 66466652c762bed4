// The dotted IPv4 address a user typed into one of the network tab's boxes,
// read leniently: four pieces split at the first three dots, each taken as
// the number it begins with (blanks skipped, a fraction rounded half to
// even, no digits read as 0). A piece outside 0 to 255 ends the reading.
#pragma once

#include <optional>
#include <string_view>

#include "statusmonitor/monitor_state.h"

namespace zk::statmon {

struct AddressRead {
  // The values read before the reading stopped, 0 for the others.
  Ipv4Bytes octets{};
  // Four pieces were read.
  bool complete = false;
};

AddressRead ReadAddress(std::u16string_view text);

// The number a piece begins with, rounded; nullopt when it lies outside 0
// to 255 (however large).
std::optional<int> AddressPieceValue(std::u16string_view piece);

}  // namespace zk::statmon
