// The listener's dialog templates: the hidden window's (102) and the five
// question dialogs (1000-1004), and which one each dialog kind uses.
#pragma once

#include "platform/windows/dialogs.h"

#include <cstdint>
#include <optional>

namespace zk::optionui {

inline constexpr int kListenerTemplate = 102;
inline constexpr int kListenerIcon = 128;
inline constexpr int kQuestionIcon = 122;

// Controls of the question dialogs.
inline constexpr int kRetryButton = 1000;
inline constexpr int kCancelButton = 1001;
inline constexpr int kIgnoreButton = 1002;
inline constexpr int kMessageText = 1003;
inline constexpr int kPrinterLineText = 1004;
inline constexpr int kStatusLineText = 1005;
inline constexpr int kIconControl = -1;

// The template of a dialog kind; nullopt for a kind outside the table.
std::optional<int> TemplateForKind(std::int32_t kind);
// Templates 102 and 1000-1004; nullptr for any other id.
const DialogTemplate* FindTemplate(int id);

// The listener's images (see platform/windows/images.h): icon 122, a
// printer that needs the user. The module lists them through its export.
const BYTE* ListenerImage(UINT type, WORD id, DWORD* size);

// The module the templates and their icons belong to, kept from its entry
// function; null where the listener is linked into a program.
HINSTANCE ListenerInstance();
void SetListenerInstance(HINSTANCE instance);

}  // namespace zk::optionui
