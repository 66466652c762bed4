// Up-down controls: a position in a range stepped by the arrows, shown in
// the buddy window when the control sets its text.
#include "platform/windows/controls/control_table.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>

namespace zk::windows::controls {
namespace {

// One record per up-down control. `lower` may exceed `upper`, which turns the arrows around, and
// `base` is 10 or 16.
struct Spin {
  int lower = 0;
  int upper = 100;
  int position = 0;
  HWND buddy = nullptr;
  int base = 10;

  // An inverted range still clamps correctly: lower 100 with upper 0 clamps into 0..100.
  int Clamp(int value) const { return std::clamp(value, std::min(lower, upper), std::max(lower, upper)); }
};

StateTable<Spin>& Spins() {
  static auto& table = *new StateTable<Spin>;
  return table;
}

// The position as the buddy shows it: decimal with a comma between
// thousands unless `thousands` is off, or hexadecimal.
std::u16string Shown(int value, int base, bool thousands) {
  std::string digits;
  if (base == 16) {
    char hex[16];
    // Only the low 16 bits are printed, as at least four hex digits after "0x". -1 becomes
    // "0xFFFF".
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
    digits = hex;
  } else {
    digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0;
    // Commas go in every three digits counted from the right, and never before a minus sign.
    // -1234567 becomes "-1,234,567", and 1000 becomes "1,000".
    for (std::size_t at = digits.size(); thousands && at > first + 3; at -= 3) digits.insert(at - 3, 1, ',');
  }
  return std::u16string(digits.begin(), digits.end());
}

// The buddy's text read as a number; nullopt when it is none (the user
// typed letters) or when the buddy is not shown the position.
std::optional<int> BuddyNumber(HWND window, HWND buddy) {
  // Gives nullopt when there is no buddy or when UDS_SETBUDDYINT is off.
  if (buddy == nullptr || (StyleOf(window) & UDS_SETBUDDYINT) == 0) return std::nullopt;
  std::string digits;
  for (char16_t c : TextOf(buddy)) {
    // Commas are skipped only while thousands separators are on. Under UDS_NOTHOUSANDS a comma
    // stays in the text and makes the parse below fail.
    if (c == u',' && (StyleOf(window) & UDS_NOTHOUSANDS) == 0) continue;
    if (c > 0x7F) return std::nullopt;
    digits.push_back(static_cast<char>(c));
  }
  int base = Spins().With(window, [](Spin& s) { return s.base; });
  // The "0x" or "0X" prefix is stripped only in base 16, and only when digits follow it.
  if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole text must parse: empty text, "12a" or a value outside int all give nullopt.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The position, taken first from the buddy's text where it shows it.
std::pair<int, bool> Current(HWND window) {
  const Spin spin = Spins().With(window, [](Spin& s) { return s; });
  // When the buddy is not shown the position, the stored position counts as valid.
  if ((StyleOf(window) & UDS_SETBUDDYINT) == 0 || spin.buddy == nullptr) return {spin.position, true};
  const auto typed = BuddyNumber(window, spin.buddy);
  // Unreadable text leaves the stored position unchanged and marks it invalid.
  if (!typed) return {spin.position, false};
  // A readable typed value is clamped and stored, so reading the position can change it. The
  // buddy's text is not rewritten to match.
  const int position = spin.Clamp(*typed);
  Spins().With(window, [&](Spin& s) { s.position = position; });
  return {position, true};
}

void ShowInBuddy(HWND window) {
  const Spin spin = Spins().With(window, [](Spin& s) { return s; });
  if (spin.buddy != nullptr && (StyleOf(window) & UDS_SETBUDDYINT) != 0) {
    SetWindowTextW(spin.buddy, Shown(spin.position, spin.base, (StyleOf(window) & UDS_NOTHOUSANDS) == 0).c_str());
  }
}

// Sets the position within the range and shows it; the former one.
int Place(HWND window, int position) {
  // The new position is clamped, and the buddy's text is updated through ShowInBuddy.
  const int former = Spins().With(window, [&](Spin& s) { return std::exchange(s.position, s.Clamp(position)); });
  ShowInBuddy(window);
  return former;
}

// One click on an arrow: toward the upper end for the up arrow.
void Step(HWND window, bool up) {
  // Current is called first, so a number typed into the buddy becomes the starting point of the
  // step.
  const int position = Current(window).first;
  const Spin spin = Spins().With(window, [](Spin& s) { return s; });
  NMUPDOWN change{};
  change.iPos = position;
  // The delta is +1 for the up arrow on a normal range and reversed on an inverted one: with lower
  // 10 and upper 0, the up arrow gives -1.
  change.iDelta = (up ? 1 : -1) * (spin.upper >= spin.lower ? 1 : -1);
  HWND parent = GetParent(window);
  if (parent != nullptr) {
    const int id = GetDlgCtrlID(window);
    change.hdr = NMHDR{window, static_cast<UINT_PTR>(id), UDN_DELTAPOS};
    // A nonzero reply to UDN_DELTAPOS cancels the step. A control without a parent steps without
    // any notification.
    if (SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change)) != 0) return;
  }
  const int low = std::min(spin.lower, spin.upper), high = std::max(spin.lower, spin.upper);
  // Worked out in 64 bits so that adding the delta to INT_MAX or INT_MIN cannot overflow.
  const std::int64_t wanted = static_cast<std::int64_t>(position) + change.iDelta;
  int next = static_cast<int>(std::clamp<std::int64_t>(wanted, low, high));
  // With UDS_WRAP a step past one end lands on the other: on 0..5, stepping up from 5 wants 6 and
  // gives 0.
  if ((StyleOf(window) & UDS_WRAP) != 0 && wanted > high) next = low;
  if ((StyleOf(window) & UDS_WRAP) != 0 && wanted < low) next = high;
  Place(window, next);
  const bool vertical = (StyleOf(window) & UDS_HORZ) == 0;
  // UDS_HORZ picks WM_HSCROLL and its absence WM_VSCROLL. The new position goes in the high word,
  // then SB_ENDSCROLL follows.
  ScrollParent(window, vertical, SB_THUMBPOSITION, next);
  ScrollParent(window, vertical, SB_ENDSCROLL, 0);
}

// The sibling made just before the control, its buddy with UDS_AUTOBUDDY.
HWND PreviousSibling(HWND window) {
  // The sibling just before the control in ChildrenOf order. Returns nullptr when the control
  // comes first.
  const auto siblings = ChildrenOf(GetParent(window));
  const auto self = std::find(siblings.begin(), siblings.end(), window);
  if (self == siblings.begin()) return nullptr;
  return *std::prev(self);
}

}  // namespace

std::optional<ControlState> UpDownStateOf(HWND window) {
  const auto spin = Spins().Copy(window);
  if (!spin) return std::nullopt;
  ControlState view;
  view.position = spin->position;
  view.rangeMin = spin->lower;
  view.rangeMax = spin->upper;
  view.buddy = spin->buddy;
  return view;
}

LRESULT UpDownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The buddy is chosen once, at creation, and only with UDS_AUTOBUDDY. UDM_SETBUDDY can
      // replace it later.
      HWND buddy = (StyleOf(window) & UDS_AUTOBUDDY) != 0 ? PreviousSibling(window) : nullptr;
      Spins().With(window, [&](Spin& s) { s.buddy = buddy; });
      ShowInBuddy(window);
      return 0;
    }
    case WM_DESTROY:
      Spins().Erase(window);
      return 0;
    case UDM_SETRANGE:
      Spins().With(window, [&](Spin& s) {
        // The low word of lParam is the upper bound and the high word is the lower bound, each
        // sign-extended from 16 bits. 0x0000FFFF gives lower 0 and upper -1.
        s.upper = static_cast<std::int16_t>(lParam & 0xFFFF);
        s.lower = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
        s.position = s.Clamp(s.position);
      });
      return 0;
    case UDM_SETRANGE32:
      Spins().With(window, [&](Spin& s) {
        // The 32-bit form takes lower from wParam and upper from lParam, then clamps the position
        // into the new range.
        s.lower = static_cast<int>(static_cast<LONG_PTR>(wParam));
        s.upper = static_cast<int>(lParam);
        s.position = s.Clamp(s.position);
      });
      return 0;
    case UDM_GETRANGE:
      return Spins().With(window, [](Spin& s) {
        // Packs lower into the high word and upper into the low word, each cut to 16 bits.
        return static_cast<LRESULT>((static_cast<DWORD>(static_cast<WORD>(s.lower)) << 16) | static_cast<WORD>(s.upper));
      });
    case UDM_GETRANGE32:
      Spins().With(window, [&](Spin& s) {
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = s.lower;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = s.upper;
      });
      return 0;
    case UDM_SETPOS:
      // The position is taken as the signed low word of lParam.
      return Place(window, static_cast<std::int16_t>(lParam & 0xFFFF));
    case UDM_SETPOS32:
      return Place(window, static_cast<int>(lParam));
    case UDM_GETPOS: {
      const auto [position, valid] = Current(window);
      // The high word is set when the buddy's text is unreadable. The low word is the position cut
      // to 16 bits.
      return static_cast<LRESULT>((valid ? 0u : 0x10000u) | static_cast<WORD>(position));
    }
    case UDM_GETPOS32: {
      const auto [position, valid] = Current(window);
      // The BOOL that lParam points to is set to TRUE when the buddy's text could not be read.
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = valid ? FALSE : TRUE;
      return position;
    }
    case UDM_SETBUDDY: {
      // The new buddy is stored as given and at once shown the position. The former buddy is
      // returned.
      HWND former = Spins().With(window, [&](Spin& s) { return std::exchange(s.buddy, reinterpret_cast<HWND>(wParam)); });
      ShowInBuddy(window);
      return reinterpret_cast<LRESULT>(former);
    }
    case UDM_SETBASE: {
      // Any base other than 10 or 16 returns 0 and changes nothing.
      if (wParam != 10 && wParam != 16) return 0;
      const int former = Spins().With(window, [&](Spin& s) { return std::exchange(s.base, static_cast<int>(wParam)); });
      ShowInBuddy(window);
      return former;
    }
    case UDM_GETBASE:
      return Spins().With(window, [](Spin& s) { return static_cast<LRESULT>(s.base); });
    case UDM_GETBUDDY:
      return Spins().With(window, [](Spin& s) { return reinterpret_cast<LRESULT>(s.buddy); });
    case kUserKey:
      // An arrow clicked (the driver) or an arrow key in the control.
      if (!IsWindowEnabled(window)) return 0;
      // The up and right keys step toward `upper`, and the down and left keys step away from it.
      if (wParam == VK_UP || wParam == VK_RIGHT) Step(window, true);
      if (wParam == VK_DOWN || wParam == VK_LEFT) Step(window, false);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace zk::windows::controls
