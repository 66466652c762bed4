/*
 * Prints `cards` cards on the named printer as one document, through a DC built from the settings'
 * device mode. The page's size and resolution are read once and handed to DrawFront and DrawBack.
 */
#include "demo/cardapp/print_job.h"

#include "demo/cardapp/gdi_calls.h"

namespace zk::cardapp {

DWORD PrintCards(const std::u16string& printer, const CardSettings& settings, int cards, StripeData stripe) {
  const DeviceContext dc(CreateDCW(nullptr, printer.c_str(), nullptr, settings.Devmode()), "CreateDCW");
  const Page page{GetDeviceCaps(dc.get(), HORZRES), GetDeviceCaps(dc.get(), VERTRES),
                  GetDeviceCaps(dc.get(), LOGPIXELSY)};
  Check(page.width > 0 && page.height > 0 && page.dotsPerInch > 0, "GetDeviceCaps");

  const DOCINFOW doc{sizeof(DOCINFOW), kDocumentName, nullptr, nullptr, 0};
  const INT job = StartDocW(dc.get(), &doc);
  Check(job > 0, "StartDocW");
  // Each card takes two pages, front then back. With `cards` at zero or below, the document opens
  // and closes with no pages.
  for (int card = 0; card < cards; ++card) {
    Check(StartPage(dc.get()) > 0, "StartPage");
    DrawFront(dc.get(), page, settings.overlayTextColour, stripe);
    Check(EndPage(dc.get()) > 0, "EndPage");
    Check(StartPage(dc.get()) > 0, "StartPage");
    DrawBack(dc.get(), page);
    Check(EndPage(dc.get()) > 0, "EndPage");
  }
  Check(EndDoc(dc.get()) > 0, "EndDoc");
  return static_cast<DWORD>(job);
}

}  // namespace zk::cardapp
