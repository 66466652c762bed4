// The listener's images, listed for the window model by id (see
// platform/windows/images.h): the question dialogs' icon, a printer that
// needs the user, 32 pixels square (images/question.ico).
#include "portmon/optionui/listener_templates.h"
#include "platform/windows/images.h"

namespace zk::embedded {
extern const std::span<const std::uint8_t> kQuestionIconFile;
}  // namespace zk::embedded

extern "C" __attribute__((visibility("default"))) const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size) {
  if (type != IMAGE_ICON || id != zk::optionui::kQuestionIcon || size == nullptr) return nullptr;
  *size = static_cast<DWORD>(zk::embedded::kQuestionIconFile.size());
  return zk::embedded::kQuestionIconFile.data();
}
