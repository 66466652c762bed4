/*
 * Looks up and fills entries of the fixed 32-slot question table. Each search scans from slot 0,
 * so the lowest matching index wins. Match needs the same address, printer line and asker, and
 * OfDialog needs the same window; both skip slots not in use.
 */
#include "portmon/optionui/question_slots.h"

namespace zk::optionui {

std::optional<std::size_t> QuestionSlots::FirstFree() const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (!slots_[i].inUse) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> QuestionSlots::Match(const optui::OptUiRequest& request, const Asker& asker) const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const OptUiDialogSlot& s = slots_[i];
    if (s.inUse && s.ipv4 == request.ipv4 && s.printerLine == request.printerLine && s.asker == asker) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> QuestionSlots::OfDialog(HWND dialog) const {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    // A null dialog never matches, so an answered slot, whose handle is cleared, cannot be found
    // by its window.
    if (slots_[i].inUse && dialog != nullptr && slots_[i].dialog == dialog) return i;
  }
  return std::nullopt;
}

void QuestionSlots::Fill(std::size_t index, HWND dialog, const optui::OptUiRequest& request, const Asker& asker) {
  // The slot starts unanswered with answer 0, and the request's command is narrowed to 8 bits.
  slots_[index] = OptUiDialogSlot{true,
                                  dialog,
                                  static_cast<std::uint8_t>(request.command),
                                  asker,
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
