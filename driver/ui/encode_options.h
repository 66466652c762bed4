// The Encode page's check boxes and the record's icOption and
// magneticOption bytes, both ways.
#pragma once

#include "platform/win32/types.h"

namespace zk::ui {

struct IcChoice {
  bool nonContact = false;
  bool contact = false;
  bool turnOver = false;
  friend bool operator==(const IcChoice&, const IcChoice&) = default;
};

struct MagneticChoice {
  bool encode = false;
  bool turnOver = false;
  friend bool operator==(const MagneticChoice&, const MagneticChoice&) = default;
};

// 16 contact, 32 non-contact, 48 both, each plus 1 for turning over; any
// other value chooses nothing.
constexpr IcChoice IcChoiceOf(BYTE icOption) {
  switch (icOption) {
    case 16: return {false, true, false};
    case 17: return {false, true, true};
    case 32: return {true, false, false};
    case 33: return {true, false, true};
    case 48: return {true, true, false};
    case 49: return {true, true, true};
    default: return {};
  }
}

// Turning over counts only with an IC kind chosen.
constexpr BYTE IcOptionOf(const IcChoice& choice) {
  BYTE value = static_cast<BYTE>((choice.nonContact ? 32 : 0) + (choice.contact ? 16 : 0));
  if (choice.turnOver && value != 0) ++value;
  return value;
}

constexpr MagneticChoice MagneticChoiceOf(BYTE magneticOption) {
  switch (magneticOption) {
    case 16: return {true, false};
    case 17: return {true, true};
    default: return {};
  }
}

constexpr BYTE MagneticOptionOf(const MagneticChoice& choice) {
  if (!choice.encode) return 0;
  return choice.turnOver ? 17 : 16;
}

}  // namespace zk::ui
