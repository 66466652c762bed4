// The listener's images: the question dialogs' icon, 32 pixels square
// (images/question.ico).
#include "portmon/optionui/listener_templates.h"
#include "platform/windows/images.h"

namespace zk::embedded {
extern const std::span<const std::uint8_t> kQuestionIconFile;
}  // namespace zk::embedded

namespace zk::optionui {

const BYTE* ListenerImage(UINT type, WORD id, DWORD* size) {
  if (type != IMAGE_ICON || id != kQuestionIcon || size == nullptr) return nullptr;
  *size = static_cast<DWORD>(embedded::kQuestionIconFile.size());
  return embedded::kQuestionIconFile.data();
}

}  // namespace zk::optionui
