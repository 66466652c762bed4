// The listener's 32 question slots (OptUiDialogSlot) and their lookup
// rules: a show takes the lowest free slot; a poll or withdrawal finds the
// lowest slot in use with the request's address, printer line and asking
// process (0 for a monitor that does not tell it), so no question ever
// takes another asker's answer.
#pragma once

#include "platform/windows/window_types.h"
#include "portmon/common/opt_ui_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zk::optionui {

inline constexpr std::size_t kSlotCount = 32;

struct OptUiDialogSlot {
  bool inUse = false;
  HWND dialog = nullptr;  // none once answered
  std::uint8_t command = 0;
  std::uint32_t askerProcess = 0;
  std::int32_t usbHostAdapter = 0;
  std::int32_t usbTarget = 0;
  std::uint32_t ipv4 = 0;
  std::int32_t dialogKind = 0;
  std::u16string printerLine;
  std::u16string statusLine;
  std::u16string message;
  bool answered = false;
  std::int32_t answer = 0;
};

class QuestionSlots {
 public:
  void Clear() { slots_ = {}; }
  std::optional<std::size_t> FirstFree() const;
  std::optional<std::size_t> Match(const optui::OptUiRequest& request) const;
  std::optional<std::size_t> OfDialog(HWND dialog) const;
  // Fills slot `index` from a show request.
  void Fill(std::size_t index, HWND dialog, const optui::OptUiRequest& request);
  OptUiDialogSlot& operator[](std::size_t index) { return slots_[index]; }
  const OptUiDialogSlot& operator[](std::size_t index) const { return slots_[index]; }

 private:
  std::array<OptUiDialogSlot, kSlotCount> slots_{};
};

}  // namespace zk::optionui
