// The member card the sample application prints: what goes on each side.
#pragma once

#include <string_view>

#include "platform/gdi/dc.h"

namespace zk::cardapp {

// The card's magnetic stripe, track 1, as a data text: the tilde and the
// form "?1" tell the driver to encode the rest instead of printing it.
inline constexpr std::u16string_view kTrack1Text = u"~?1M0007310042^OSTLUND/MIRA^2912LARKFIELD RC";

// The stripe's data in the other variant: JIS II data handed to the driver
// with its magnetic-data escape instead of as text.
inline constexpr std::string_view kJisStripe = "LARKFIELD ROWING CLUB 0731-0042 OSTLUND MIRA";

// How the front hands the magnetic stripe's data to the driver.
enum class StripeData { kText, kEscape };

// The drawing surface of one side, from GetDeviceCaps.
struct Page {
  int width = 0;
  int height = 0;
  int dotsPerInch = 0;
};

// Draw one side into the DC's open page; a failing call throws GdiFailure.
// The front's text in `overlayTextColour` forms the overlay panel.
void DrawFront(HDC dc, const Page& page, COLORREF overlayTextColour, StripeData stripe);
void DrawBack(HDC dc, const Page& page);

}  // namespace zk::cardapp
