// The application's print setup: the printer driver's document sheet opened
// on the card's settings, as an application's "Print setup..." does; the
// settings the user chose there are the ones the card is printed with.
#pragma once

#include <optional>
#include <string>

#include "demo/cardapp/card_settings.h"
#include "platform/windows/window_types.h"

namespace zk::cardapp {

enum class SetupOutcome { kChosen, kCancelled, kFailed };

// Shows the sheet, owned by `owner` (may be null), starting from `settings`;
// with kChosen, `settings` holds what the user chose.
SetupOutcome ChoosePrintSettings(HWND owner, const std::u16string& printer, CardSettings& settings);

}  // namespace zk::cardapp
