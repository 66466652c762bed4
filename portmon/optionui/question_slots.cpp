#include "portmon/optionui/question_slots.h"

namespace zk::optionui {

std::optional<std::size_t> QuestionSlots::FirstFree() const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (!slots_[i].inUse) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> QuestionSlots::Match(std::uint32_t ipv4, std::u16string_view printerLine) const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i].inUse && slots_[i].ipv4 == ipv4 && slots_[i].printerLine == printerLine) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> QuestionSlots::OfDialog(HWND dialog) const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i].inUse && dialog != nullptr && slots_[i].dialog == dialog) return i;
  }
  return std::nullopt;
}

void QuestionSlots::Fill(std::size_t index, HWND dialog, const optui::OptUiRequest& request) {
  slots_[index] = OptUiDialogSlot{true,
                                  dialog,
                                  static_cast<std::uint8_t>(request.command),
                                  request.usbHostAdapter,
                                  request.usbTarget,
                                  request.ipv4,
                                  request.dialogKind,
                                  request.printerLine,
                                  request.statusLine,
                                  request.message,
                                  false,
                                  0};
}

}  // namespace zk::optionui
