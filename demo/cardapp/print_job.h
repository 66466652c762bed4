// The member card's print job: one page per side of every card, through GDI
// on the printer with the given settings.
#pragma once

#include <string>

#include "demo/cardapp/card_settings.h"
#include "demo/cardapp/sample_card.h"

namespace zk::cardapp {

inline constexpr char16_t kDocumentName[] = u"Member card";

// The spooler's job id; throws GdiFailure at the first call that fails.
DWORD PrintCards(const std::u16string& printer, const CardSettings& settings, int cards, StripeData stripe);

}  // namespace zk::cardapp
