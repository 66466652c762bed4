// The port user interface's resources: its strings, the two page templates
// and the ids of their controls.
#pragma once

#include "platform/windows/dialogs.h"

#include <string>

namespace zk::portui {

// Images: the Version page's icon, 32 pixels square (images/port.ico).
// The bytes of image `id` of `type`; null for one the library lacks.
const BYTE* UiImage(UINT type, WORD id, DWORD* size);

// Strings.
inline constexpr unsigned kStringNameEmpty = 7;
inline constexpr unsigned kStringNameInvalid = 8;
inline constexpr unsigned kStringPropertyTitle = 9;
inline constexpr unsigned kStringVersionTitle = 10;
inline constexpr unsigned kStringAddressInvalid = 11;
inline constexpr unsigned kStringPortBusy = 12;
// The text of `id`; empty for a string the library lacks.
std::u16string UiString(unsigned id);

// Templates.
inline constexpr int kPrinterPageTemplate = 101;
inline constexpr int kVersionPageTemplate = 102;
// The template of the build's printer page, and the version page's.
const DialogTemplate& PrinterPageTemplate(bool usb);
const DialogTemplate& VersionPageTemplate();

// Printer page controls.
inline constexpr int kNameEdit = 1004;
inline constexpr int kPrinterCombo = 1005;
inline constexpr int kFindButton = 1006;
inline constexpr int kAddressEdit = 1007;
// Version page controls.
inline constexpr int kVersionText = 1002;
inline constexpr int kNoticeText = 1003;
inline constexpr int kVersionIcon = 121;

// What the boxes take.
inline constexpr int kNewNameLimit = 24;
inline constexpr int kNameReadLimit = 128;
inline constexpr int kAddressTextLimit = 15;

inline constexpr char16_t kVersion[] = u"8.0.0.0";

}  // namespace zk::portui
