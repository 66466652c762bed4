#include "demo/cardapp/sample_card.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "demo/cardapp/gdi_calls.h"
#include "demo/cardapp/pictures.h"

namespace zk::cardapp {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kClubBlue = RGB(18, 92, 140);
constexpr COLORREF kGold = RGB(230, 180, 40);
constexpr COLORREF kPanelGrey = RGB(235, 235, 235);

// The driver's escape for JIS II magnetic data.
constexpr INT kMagneticJisEscape = 9020;

// Places on the page as fractions of its width and height, sizes in points.
class Layout {
 public:
  explicit Layout(const Page& page) : page_(page) {}
  int X(double fraction) const { return static_cast<int>(std::lround(fraction * page_.width)); }
  int Y(double fraction) const { return static_cast<int>(std::lround(fraction * page_.height)); }
  int Dots(double points) const { return static_cast<int>(std::lround(points * page_.dotsPerInch / 72.0)); }

 private:
  Page page_;
};

GdiObject<HFONT> Font(const Layout& at, double points, LONG weight) {
  // A negative height asks for the character height, without the leading.
  return {CreateFontW(-at.Dots(points), 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"), "CreateFontW"};
}

GdiObject<HPEN> Pen(COLORREF colour, int width) { return {CreatePen(PS_SOLID, width, colour), "CreatePen"}; }

GdiObject<HBRUSH> Brush(COLORREF colour) { return {CreateSolidBrush(colour), "CreateSolidBrush"}; }

// One TextOutW call: the driver sees the whole string at once, which the
// data text needs.
void Text(HDC dc, const GdiObject<HFONT>& font, COLORREF colour, int x, int y, std::u16string_view text) {
  const Selection selected(dc, font.get());
  Check(SetTextColor(dc, colour) != CLR_INVALID, "SetTextColor");
  Check(TextOutW(dc, x, y, text.data(), static_cast<INT>(text.size())) != FALSE, "TextOutW");
}

void Line(HDC dc, const GdiObject<HPEN>& pen, int x1, int y1, int x2, int y2) {
  const Selection selected(dc, pen.get());
  Check(MoveToEx(dc, x1, y1, nullptr) != FALSE, "MoveToEx");
  Check(LineTo(dc, x2, y2) != FALSE, "LineTo");
}

// A five-pointed star around (cx, cy), its first point upwards.
std::array<POINT, 10> Star(int cx, int cy, double outer, double inner) {
  std::array<POINT, 10> points{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double radius = i % 2 == 0 ? outer : inner;
    const double angle = -std::numbers::pi / 2 + static_cast<double>(i) * std::numbers::pi / 5;
    points[i] = {static_cast<LONG>(std::lround(cx + radius * std::cos(angle))),
                 static_cast<LONG>(std::lround(cy + radius * std::sin(angle)))};
  }
  return points;
}

void DrawPicture(HDC dc, const Picture& picture, int x, int y, int width, int height) {
  Check(StretchDIBits(dc, x, y, width, height, 0, 0, picture.Width(), picture.Height(), picture.bits.data(),
                      &picture.info, DIB_RGB_COLORS, SRCCOPY) != 0,
        "StretchDIBits");
}

// A picture handed over the way many applications do: drawn into a memory DC
// first, then copied onto the page.
void PictureThroughMemory(HDC dc, const Picture& picture, int x, int y) {
  const DeviceContext memory(CreateCompatibleDC(dc), "CreateCompatibleDC");
  void* bits = nullptr;
  const GdiObject<HBITMAP> bitmap(CreateDIBSection(memory.get(), &picture.info, DIB_RGB_COLORS, &bits, nullptr, 0),
                                  "CreateDIBSection");
  Check(bits != nullptr, "CreateDIBSection");
  std::memcpy(bits, picture.bits.data(), picture.bits.size());
  const Selection selected(memory.get(), bitmap.get());
  Check(BitBlt(dc, x, y, picture.Width(), picture.Height(), memory.get(), 0, 0, SRCCOPY) != FALSE, "BitBlt");
}

}  // namespace

void DrawFront(HDC dc, const Page& page, COLORREF overlayTextColour, StripeData stripe) {
  const Layout at(page);
  Check(SetBkMode(dc, TRANSPARENT) != 0, "SetBkMode");

  // The club's band across the top, with a gold edge.
  const int bandBottom = at.Y(0.24);
  {
    const auto band = Brush(kClubBlue);
    const RECT area{0, 0, page.width, bandBottom};
    Check(FillRect(dc, &area, band.get()) != 0, "FillRect");
  }
  Line(dc, Pen(kGold, at.Dots(1.5)), 0, bandBottom, page.width, bandBottom);
  Text(dc, Font(at, 14, FW_BOLD), kWhite, at.X(0.04), at.Y(0.06), u"LARKFIELD ROWING CLUB");

  // The member's photo in a frame.
  const Picture portrait = MakePortrait(120, 150);
  const int photoTop = at.Y(0.31);
  const int photoHeight = at.Y(0.62);
  const int photoWidth = photoHeight * portrait.Width() / portrait.Height();
  const int photoLeft = at.X(0.04);
  DrawPicture(dc, portrait, photoLeft, photoTop, photoWidth, photoHeight);
  {
    const auto frame = Pen(kClubBlue, at.Dots(1));
    const Selection pen(dc, frame.get());
    const Selection hollow(dc, GetStockObject(NULL_BRUSH));
    Check(Rectangle(dc, photoLeft, photoTop, photoLeft + photoWidth, photoTop + photoHeight) != FALSE, "Rectangle");
  }

  // Name and number in black; a rule under them.
  const int textLeft = photoLeft + photoWidth + at.X(0.05);
  Text(dc, Font(at, 15, FW_BOLD), kBlack, textLeft, at.Y(0.32), u"MIRA OSTLUND");
  Text(dc, Font(at, 11, FW_NORMAL), kBlack, textLeft, at.Y(0.47), u"No. 0731-0042");
  Line(dc, Pen(kClubBlue, at.Dots(0.8)), textLeft, at.Y(0.58), at.X(0.96), at.Y(0.58));

  // Printed with the overlay panel, not in colour.
  Text(dc, Font(at, 10, FW_BOLD), overlayTextColour, textLeft, at.Y(0.63), u"MEMBER 2025");

  // The club's seal: a gold disc with a blue star.
  const int seal = at.Y(0.26);
  const int sealLeft = at.X(0.96) - seal;
  const int sealTop = at.Y(0.88) - seal;
  {
    const auto rim = Pen(kClubBlue, at.Dots(0.8));
    const auto gold = Brush(kGold);
    const Selection pen(dc, rim.get());
    const Selection brush(dc, gold.get());
    Check(Ellipse(dc, sealLeft, sealTop, sealLeft + seal, sealTop + seal) != FALSE, "Ellipse");
  }
  {
    const auto blue = Brush(kClubBlue);
    const Selection pen(dc, GetStockObject(NULL_PEN));
    const Selection brush(dc, blue.get());
    const auto star = Star(sealLeft + seal / 2, sealTop + seal / 2, seal * 0.38, seal * 0.16);
    Check(Polygon(dc, star.data(), static_cast<INT>(star.size())) != FALSE, "Polygon");
  }

  // The magnetic stripe's data, handed to the driver as text or by its
  // escape, after the page has begun.
  if (stripe == StripeData::kText) {
    Text(dc, Font(at, 6, FW_NORMAL), kBlack, textLeft, at.Y(0.91), kTrack1Text);
    return;
  }
  const INT asked = kMagneticJisEscape;
  Check(ExtEscape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<const char*>(&asked), 0, nullptr) > 0,
        "ExtEscape(QUERYESCSUPPORT)");
  Check(ExtEscape(dc, kMagneticJisEscape, static_cast<INT>(kJisStripe.size()), kJisStripe.data(), 0, nullptr) > 0,
        "ExtEscape(magnetic JIS II data)");
}

void DrawBack(HDC dc, const Page& page) {
  const Layout at(page);
  Check(SetBkMode(dc, TRANSPARENT) != 0, "SetBkMode");

  const auto body = Font(at, 8, FW_NORMAL);
  const int left = at.X(0.05);
  Text(dc, Font(at, 9, FW_BOLD), kBlack, left, at.Y(0.08), u"If found, please return to:");
  Text(dc, body, kBlack, left, at.Y(0.17), u"Larkfield Rowing Club, 4 Quayside Walk");
  Text(dc, body, kBlack, left, at.Y(0.25), u"This card remains the property of the club.");
  Line(dc, Pen(kClubBlue, at.Dots(0.8)), left, at.Y(0.36), at.X(0.95), at.Y(0.36));

  // The signature panel.
  {
    const auto outline = Pen(kBlack, at.Dots(0.5));
    const auto grey = Brush(kPanelGrey);
    const Selection pen(dc, outline.get());
    const Selection brush(dc, grey.get());
    Check(Rectangle(dc, left, at.Y(0.58), at.X(0.66), at.Y(0.80)) != FALSE, "Rectangle");
  }
  Text(dc, Font(at, 6, FW_NORMAL), kBlack, left, at.Y(0.83), u"Authorised signature");

  // The club's emblem.
  const Picture emblem = MakeEmblem(at.Y(0.36));
  PictureThroughMemory(dc, emblem, at.X(0.95) - emblem.Width(), at.Y(0.50));
}

}  // namespace zk::cardapp
