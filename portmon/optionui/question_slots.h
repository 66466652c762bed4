// The listener's 32 question slots (OptUiDialogSlot) and their lookup
// rules: a show takes the lowest free slot; a poll or withdrawal finds the
// lowest slot in use with the request's address and printer line that the
// same asker showed, so no question ever takes another asker's answer.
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

// Who asks, as the manager service saw the sender (the kernel's word), with
// the process's start time, so that a later process given the same id is
// not taken for it.
struct Asker {
  std::uint32_t process = 0;
  std::uint32_t user = 0;
  std::uint64_t startTime = 0;
  friend bool operator==(const Asker&, const Asker&) = default;
};

struct OptUiDialogSlot {
  bool inUse = false;
  HWND dialog = nullptr;  // none once answered
  std::uint8_t command = 0;
  Asker asker;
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
  std::optional<std::size_t> Match(const optui::OptUiRequest& request, const Asker& asker) const;
  std::optional<std::size_t> OfDialog(HWND dialog) const;
  // Fills slot `index` from a show request.
  void Fill(std::size_t index, HWND dialog, const optui::OptUiRequest& request, const Asker& asker);
  OptUiDialogSlot& operator[](std::size_t index) { return slots_[index]; }
  const OptUiDialogSlot& operator[](std::size_t index) const { return slots_[index]; }

 private:
  std::array<OptUiDialogSlot, kSlotCount> slots_{};
};

}  // namespace zk::optionui
