// Drawing on a printer DC: which driver function each call reaches when the
// surface hooks it, that the engine draws the same pixels when it does not,
// and what text, shapes and pictures put on the surface.
#include "tests/platform/gdi/dc_fixture.h"

#include "platform/gdi/fonts.h"

#include <functional>
#include <sstream>

namespace zk::gdi::test {
namespace {

using ::testing::ElementsAre;

// Each is a COLORREF, 0x00BBGGRR with red in the low byte, the same layout Pixel and Pixels read
// from the surface, so results compare directly.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// First words of the driver log lines that DrawingCalls keeps; every other line in the log is
// skipped there.
const std::vector<std::string> kDrawingCalls = {
    "BitBlt",     "CopyBits", "StretchBlt",        "StretchBltROP", "TextOut",
    "StrokePath", "FillPath", "StrokeAndFillPath", "LineTo",        "Paint"};

// A 24-bit picture, rows as given (top row first) stored bottom-up unless
// `topDown`.
struct Picture {
  // Header only: a 24-bit BI_RGB picture carries no colour table, and the sign of biHeight tells
  // the row order.
  BITMAPINFO info{};
  // Rows padded to a multiple of four bytes, stored in the order the header's height sign says.
  std::vector<BYTE> bits;
};

// Width comes from the first row, so there must be at least one row and all rows must be equally
// long; every byte, padding included, starts at zero.
Picture Picture24(const std::vector<std::vector<COLORREF>>& rows, bool topDown = false) {
  Picture p;
  const auto height = static_cast<LONG>(rows.size());
  const auto width = static_cast<LONG>(rows[0].size());
  p.info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Worked: width 3 gives 9 bytes rounded up to 12, width 2 gives 6 rounded to 8, width 1 gives 3
  // rounded to 4.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  p.bits.assign(stride * rows.size(), 0);
  for (LONG y = 0; y < height; ++y) {
    // Bottom-up storage puts the given top row last: with height 2, row y 0 lands in stored row 1.
    const LONG row = topDown ? y : height - 1 - y;
    for (LONG x = 0; x < width; ++x) {
      const COLORREF c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      BYTE* px =
          p.bits.data() + static_cast<std::size_t>(row) * stride + 3 * static_cast<std::size_t>(x);
      // A COLORREF keeps red lowest and blue in bits 16 to 23, while a DIB pixel is stored blue,
      // green, red; the BYTE casts drop the higher bits, so RGB(255,0,0) is stored as 00 00 FF.
      px[0] = static_cast<BYTE>(c >> 16);  // blue
      px[1] = static_cast<BYTE>(c >> 8);
      px[2] = static_cast<BYTE>(c);  // red
    }
  }
  return p;
}

class DrawingTest : public PrinterDcTest {
 protected:
  // A DC on a page, hooked as asked.
  HDC OpenPage(FLONG hooks) {
    // The driver is configured before the DC is made, with the fixture's default 120 x 80 surface.
    Configure(hooks);
    const HDC dc = Printer();
    EXPECT_NE(dc, nullptr) << GetLastError();
    const DOCINFOW doc = Doc(u"Drawing");
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    // Taken after StartDoc and StartPage so their own log lines never reach PageCalls or
    // DrawingCalls.
    mark_ = Log().size();
    return dc;
  }

  // The driver's lines of a kind since the page began.
  std::vector<std::string> PageCalls(const std::string& kind) const {
    std::vector<std::string> out;
    const auto log = Log();
    for (std::size_t i = mark_; i < log.size(); ++i) {
      // Matches the kind followed by a space at the very start of the line, so StretchBlt does not
      // also pick up StretchBltROP lines.
      if (log[i].rfind(kind + " ", 0) == 0) out.push_back(log[i]);
    }
    return out;
  }

  // The drawing calls the driver got since the page began.
  std::vector<std::string> DrawingCalls() const {
    std::vector<std::string> out;
    const auto log = Log();
    for (std::size_t i = mark_; i < log.size(); ++i) {
      // A line without a space is its own kind: find gives npos and substr then takes the whole
      // line.
      const std::string kind = log[i].substr(0, log[i].find(' '));
      // Only the kind is kept, in log order, so tests can compare sequences such as FillPath then
      // StrokePath.
      if (std::ranges::find(kDrawingCalls, kind) != kDrawingCalls.end()) out.push_back(kind);
    }
    return out;
  }

  // Ends the document, then deletes the DC; tests delete the objects they selected into it only
  // after this.
  static void Close(HDC dc) {
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
  }

  // Index into Log() of the first line written after StartPage; each OpenPage sets it again.
  std::size_t mark_ = 0;
};

// One drawing operation, run by the comparison test once with every hook and once with none.
struct DrawCase {
  const char* name;
  std::vector<std::string> hooked;  // the driver's calls when everything is hooked
  // Draws on the given DC and returns true only when the API calls it checks report success.
  std::function<bool(HDC)> draw;
};

// Selects a fresh solid brush just for draw, then reselects the old one before deleting it, so the
// deleted brush is never left selected.
bool WithBrush(HDC dc, COLORREF color, const std::function<bool()>& draw) {
  const HBRUSH brush = CreateSolidBrush(color);
  const HGDIOBJ old = SelectObject(dc, brush);
  const bool ok = draw();
  SelectObject(dc, old);
  DeleteObject(brush);
  return ok;
}

// The same pattern for a pen; nested with WithBrush, a case can set both.
bool WithPen(HDC dc, INT style, INT width, COLORREF color, const std::function<bool()>& draw) {
  const HPEN pen = CreatePen(style, width, color);
  const HGDIOBJ old = SelectObject(dc, pen);
  const bool ok = draw();
  SelectObject(dc, old);
  DeleteObject(pen);
  return ok;
}

bool BlitPicture(HDC dc, DWORD rop) {
  // A 3 x 2 picture: rows of 9 bytes padded to 12, 24 bytes in all.
  const Picture p = Picture24({{kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}});
  void* bits = nullptr;
  // The DIB section takes the picture's own header, so its bits have the same layout and size and
  // one memcpy fills them.
  const HBITMAP bitmap = CreateDIBSection(dc, &p.info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return false;
  std::memcpy(bits, p.bits.data(), p.bits.size());
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  // The raster operation picks the driver call: SRCCOPY reaches CopyBits, NOTSRCCOPY reaches
  // BitBlt, as the cases below expect.
  const bool ok = BitBlt(dc, 30, 20, 3, 2, memory, 0, 0, rop) != FALSE;
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return ok;
}

const std::vector<DrawCase>& DrawCases() {
  // Built once on first use; each case's draw runs on a fresh DC from OpenPage, so a selection it
  // leaves behind does not carry over.
  static const std::vector<DrawCase> cases = {
      {"FillRect",
       {"BitBlt"},
       [](HDC dc) {
         const RECT r{5, 5, 40, 30};
         const HBRUSH brush = CreateSolidBrush(kRed);
         const bool ok = FillRect(dc, &r, brush) != 0;
         DeleteObject(brush);
         return ok;
       }},
      {"Rectangle",
       {"StrokeAndFillPath"},
       [](HDC dc) {
         // The DC's default pen outlines and the green brush fills, so one StrokeAndFillPath
         // carries both.
         return WithBrush(dc, kGreen, [dc] { return Rectangle(dc, 10, 10, 50, 40) != 0; });
       }},
      {"RectangleWithoutPen",
       {"FillPath"},
       [](HDC dc) {
         // A null pen leaves only the fill, which arrives as FillPath.
         return WithPen(dc, PS_NULL, 0, 0, [dc] {
           return WithBrush(dc, kRed, [dc] { return Rectangle(dc, 10, 10, 50, 40) != 0; });
         });
       }},
      {"EllipseWithoutBrush",
       {"StrokePath"},
       [](HDC dc) {
         // The null brush stays selected; this DC is closed at the end of the case.
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         return Ellipse(dc, 10, 10, 70, 50) != 0;
       }},
      {"Polygon",
       {"StrokeAndFillPath"},
       [](HDC dc) {
         const POINT points[] = {{10, 10}, {60, 20}, {30, 50}};
         return WithBrush(dc, kBlue, [&] { return Polygon(dc, points, 3) != 0; });
       }},
      {"ThinLine",
       {"LineTo"},
       [](HDC dc) { return MoveToEx(dc, 5, 5, nullptr) && LineTo(dc, 70, 40); }},
      {"WideLine",
       {"StrokePath"},
       [](HDC dc) {
         // The same segment as ThinLine, but a 5-wide pen sends it to StrokePath instead of
         // LineTo.
         return WithPen(dc, PS_SOLID, 5, kRed,
                        [dc] { return MoveToEx(dc, 5, 5, nullptr) && LineTo(dc, 70, 40); });
       }},
      {"TextOutW",
       {"TextOut"},
       [](HDC dc) {
         // A new DC's background mode is opaque, so the green cell behind the glyphs is drawn
         // along with the red text.
         SetTextColor(dc, kRed);
         SetBkColor(dc, kGreen);
         return TextOutW(dc, 5, 5, u"Card", 4) != 0;
       }},
      {"OpaqueRectangleWithoutText",
       {"BitBlt"},
       [](HDC dc) {
         SetBkColor(dc, kBlue);
         const RECT r{20, 20, 60, 50};
         // ETO_OPAQUE with no characters only fills the rectangle with the background colour; the
         // driver gets that as BitBlt, not TextOut.
         return ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr) != 0;
       }},
      {"BitBltCopy", {"CopyBits"}, [](HDC dc) { return BlitPicture(dc, SRCCOPY); }},
      {"BitBltInvert", {"BitBlt"}, [](HDC dc) { return BlitPicture(dc, NOTSRCCOPY); }},
      {"StretchDIBitsLarger",
       {"StretchBlt"},
       [](HDC dc) {
         const Picture p = Picture24({{kRed, kGreen}, {kBlue, kWhite}});
         // Scaling 2 x 2 up to 20 x 20 needs StretchBlt; the returned 2 is the number of scan
         // lines drawn.
         return StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, p.bits.data(), &p.info,
                              DIB_RGB_COLORS, SRCCOPY) == 2;
       }},
      {"StretchDIBitsSameSize",
       {"CopyBits"},
       [](HDC dc) {
         const Picture p = Picture24({{kRed, kGreen}, {kBlue, kBlack}});
         // Source and destination are both 2 x 2, so there is nothing to scale and the call
         // reaches CopyBits.
         return StretchDIBits(dc, 10, 10, 2, 2, 0, 0, 2, 2, p.bits.data(), &p.info, DIB_RGB_COLORS,
                              SRCCOPY) == 2;
       }},
      {"SetDIBitsToDevice",
       {"CopyBits"},
       [](HDC dc) {
         const Picture p = Picture24({{kRed, kGreen}, {kBlue, kBlack}});
         return SetDIBitsToDevice(dc, 10, 10, 2, 2, 0, 0, 0, 2, p.bits.data(), &p.info, DIB_RGB_COLORS) == 2;
       }},
      {"StretchDIBitsInverted",
       {"StretchBltROP"},
       [](HDC dc) {
         const Picture p = Picture24({{kRed, kGreen}, {kBlue, kWhite}});
         // Scaling with NOTSRCCOPY goes to StretchBltROP rather than StretchBlt.
         return StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, p.bits.data(), &p.info,
                              DIB_RGB_COLORS, NOTSRCCOPY) == 2;
       }},
  };
  return cases;
}

TEST_F(DrawingTest, AHookedCallReachesTheDriverAnUnhookedOneTheEngine) {
  // A white page of the fixture's default 120 x 80 size, in the row-by-row order Pixels returns.
  const std::vector<COLORREF> blank(120 * 80, kWhite);
  for (const DrawCase& c : DrawCases()) {
    SCOPED_TRACE(c.name);
    // First pass, every hook on: the driver must see exactly the calls listed in hooked.
    HDC dc = OpenPage(kAllHooks);
    ASSERT_TRUE(c.draw(dc)) << GetLastError();
    EXPECT_EQ(DrawingCalls(), c.hooked);
    const auto hooked = Pixels();
    Close(dc);

    // Second pass, no hooks: the engine draws and no drawing line may reach the driver's log.
    dc = OpenPage(0);
    ASSERT_TRUE(c.draw(dc)) << GetLastError();
    EXPECT_TRUE(DrawingCalls().empty());
    const auto unhooked = Pixels();
    Close(dc);

    // Without this check, two blank pages would make the equality below pass for a case that drew
    // nothing.
    EXPECT_NE(unhooked, blank) << "the engine drew nothing";
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two vectors of 9600 pixels.
    EXPECT_TRUE(hooked == unhooked) << "the driver and the engine drew different pixels";
  }
}

// A band of a bottom-up picture lands on its own rows of the rectangle; the
// rows outside the band keep what was there.
TEST_F(DrawingTest, SetDIBitsToDeviceDrawsABandOnItsOwnRows) {
  // 1 wide and 4 high, bottom-up: from the start of bits the stored rows are black, blue, green,
  // red, 4 bytes each.
  const Picture p = Picture24({{kRed}, {kGreen}, {kBlue}, {kBlack}});
  const std::size_t stride = 4;
  HDC dc = OpenPage(0);
  ASSERT_EQ(SetDIBitsToDevice(dc, 10, 10, 1, 4, 0, 0, 1, 2, p.bits.data() + stride, &p.info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Pixel(10, 10), kWhite);
  EXPECT_EQ(Pixel(10, 11), kGreen);
  EXPECT_EQ(Pixel(10, 12), kBlue);
  EXPECT_EQ(Pixel(10, 13), kWhite);
  Close(dc);
}

TEST_F(DrawingTest, PartsOfAFigureGoToTheHooksThereAre) {
  // Only the two path hooks: a Rectangle's pen outline and brush fill then arrive as two calls,
  // FillPath before StrokePath, instead of one StrokeAndFillPath.
  HDC dc = OpenPage(HOOK_FILLPATH | HOOK_STROKEPATH);
  const HBRUSH brush = CreateSolidBrush(kGreen);
  SelectObject(dc, brush);
  ASSERT_TRUE(Rectangle(dc, 10, 10, 20, 20));
  EXPECT_EQ(DrawingCalls(), (std::vector<std::string>{"FillPath", "StrokePath"}));
  // A thin line goes as a path when only paths are hooked.
  ASSERT_TRUE(MoveToEx(dc, 0, 0, nullptr));
  ASSERT_TRUE(LineTo(dc, 30, 0));
  EXPECT_EQ(DrawingCalls(), (std::vector<std::string>{"FillPath", "StrokePath", "StrokePath"}));
  // The default pen's black ends at x 29: the end point of a LineTo is not drawn.
  EXPECT_EQ(Pixel(29, 0), kBlack);
  EXPECT_EQ(Pixel(30, 0), kWhite);
  Close(dc);
  // Deleted after Close, so the brush is no longer selected into a live DC.
  DeleteObject(brush);
}

TEST_F(DrawingTest, RectanglesLeaveOutTheirRightAndBottomEdges) {
  HDC dc = OpenPage(kAllHooks);
  const HBRUSH brush = CreateSolidBrush(kGreen);
  SelectObject(dc, brush);
  // With the default black pen the outline takes columns 10 to 19 and rows 10 to 14, with the
  // green fill inside it.
  ASSERT_TRUE(Rectangle(dc, 10, 10, 20, 15));
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(19, 10), kBlack);
  EXPECT_EQ(Pixel(19, 14), kBlack);
  EXPECT_EQ(Pixel(20, 12), kWhite);
  EXPECT_EQ(Pixel(15, 15), kWhite);
  EXPECT_EQ(Pixel(15, 12), kGreen);
  // Without a pen the fill is a pixel smaller on the right and bottom.
  SelectObject(dc, GetStockObject(NULL_PEN));
  // Fill only: columns 30 to 38 and rows 10 to 13.
  ASSERT_TRUE(Rectangle(dc, 30, 10, 40, 15));
  EXPECT_EQ(Pixel(30, 10), kGreen);
  EXPECT_EQ(Pixel(38, 13), kGreen);
  EXPECT_EQ(Pixel(39, 13), kWhite);
  EXPECT_EQ(Pixel(38, 14), kWhite);
  // FillRect covers left and top, not right and bottom.
  const RECT r{50, 10, 55, 12};
  // Columns 50 to 54 and rows 10 to 11.
  ASSERT_TRUE(FillRect(dc, &r, brush));
  EXPECT_EQ(Pixel(50, 10), kGreen);
  EXPECT_EQ(Pixel(54, 11), kGreen);
  EXPECT_EQ(Pixel(55, 11), kWhite);
  EXPECT_EQ(Pixel(54, 12), kWhite);
  Close(dc);
  DeleteObject(brush);
}

// The glyph positions of the latest DrvTextOut, and the rest of its line.
struct TextCall {
  // The characters, cut from a fixed offset up to the glyphs field, so unlike the other fields
  // they may contain spaces.
  std::string text;
  int glyphs = 0;
  // One origin per glyph, parsed from the at field's x,y pairs separated by semicolons.
  std::vector<POINTL> at;
  std::string fore;
  // The opaque rectangle as left,top,right,bottom, or a dash when none was filled.
  std::string opaque;
};

// Each TextOut line resets call, so the last one wins; with no TextOut in the log the result stays
// empty.
TextCall LastTextOut(const std::vector<std::string>& log) {
  TextCall call;
  for (const std::string& line : log) {
    if (line.rfind("TextOut ", 0) != 0) continue;
    call = {};
    const auto field = [&](const std::string& name) {
      // Finds a field by a space, its name and an equals sign; the value runs to the next space,
      // so field values cannot hold spaces.
      const auto at = line.find(" " + name + "=");
      const auto start = at + name.size() + 2;
      return line.substr(start, line.find(' ', start) - start);
    };
    call.text = line.substr(13, line.find(" glyphs=") - 13);
    call.glyphs = std::stoi(field("glyphs"));
    std::istringstream points(field("at"));
    for (std::string p; std::getline(points, p, ';');) {
      call.at.push_back(
          {std::stoi(p.substr(0, p.find(','))), std::stoi(p.substr(p.find(',') + 1))});
    }
    call.fore = field("fore");
    call.opaque = field("opaque");
  }
  return call;
}

TEST_F(DrawingTest, OneTextOutIsOneDriverCallWithTheWholeString) {
  // Opened only for its ascent, which the y checks below use.
  const auto font = Font::Open({u"Arial", -20, FW_NORMAL, false, GlyphDepth::Mono});
  ASSERT_NE(font, nullptr);
  const LONG ascent = font->Ascent();
  HDC dc = OpenPage(kAllHooks);
  SetTextColor(dc, kRed);
  // Default alignment is left and top, so the glyph origins lie on the baseline, one ascent below
  // y 10.
  ASSERT_TRUE(TextOutW(dc, 5, 10, u"Card 123", 8));
  // Calls reads the whole log, not only this page; this DC's document holds only this page.
  EXPECT_EQ(Calls({"TextOut"}).size(), 1u);
  TextCall call = LastTextOut(Log());
  EXPECT_EQ(call.text, "Card 123");
  EXPECT_EQ(call.glyphs, 8);
  ASSERT_EQ(call.at.size(), 8u);
  EXPECT_EQ(call.at[0].x, 5);
  for (std::size_t i = 0; i < call.at.size(); ++i) {
    EXPECT_EQ(call.at[i].y, 10 + ascent);
    if (i > 0) {
      // Advances must be positive; their sizes are not checked here.
      EXPECT_GT(call.at[i].x, call.at[i - 1].x);
    }
  }
  EXPECT_EQ(call.fore, "ff");   // red as the device's RGB palette has it
  EXPECT_NE(call.opaque, "-");  // the opaque background mode fills the cell
  // Span from the first glyph origin to the last, compared again after the alignment changes.
  const LONG width = call.at[7].x - call.at[0].x;

  // The reference point on the baseline at the right end.
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  // With TA_RIGHT the string ends at x 100, so its last glyph starts left of it; TA_BASELINE puts
  // the origins' y on 40 itself.
  ASSERT_TRUE(TextOutW(dc, 100, 40, u"Card 123", 8));
  call = LastTextOut(Log());
  EXPECT_EQ(call.at[0].y, 40);
  EXPECT_LT(call.at[7].x, 100);
  EXPECT_EQ(call.at[7].x - call.at[0].x, width);
  EXPECT_EQ(call.opaque, "-");

  // The caller's advances and an opaque rectangle.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const INT dx[] = {10, 11, 12};
  const RECT box{0, 50, 60, 70};
  // Each glyph starts at the previous one plus its dx: 2, then 2 + 10 = 12, then 12 + 11 = 23.
  ASSERT_TRUE(ExtTextOutW(dc, 2, 50, ETO_OPAQUE, &box, u"ABC", 3, dx));
  call = LastTextOut(Log());
  ASSERT_EQ(call.at.size(), 3u);
  EXPECT_EQ(call.at[0].x, 2);
  EXPECT_EQ(call.at[1].x, 12);
  EXPECT_EQ(call.at[2].x, 23);
  EXPECT_EQ(call.opaque, "0,50,60,70");

  // Updating the current position: the next text starts where this one ended.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 3, 0, nullptr);
  // The x and y arguments are ignored: the text starts at the current position 3, and its advances
  // of 33 move it to 36.
  ASSERT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, u"ABC", 3, dx));
  ASSERT_TRUE(TextOutW(dc, 0, 0, u"D", 1));
  EXPECT_EQ(LastTextOut(Log()).at[0].x, 3 + 33);
  // Five TextOut lines: the two plain strings, the boxed ExtTextOutW and the two calls just made.
  EXPECT_EQ(Calls({"TextOut"}).size(), 5u);
  Close(dc);
}

TEST_F(DrawingTest, PicturesKeepTheirColoursAndOrientation) {
  const std::vector<std::vector<COLORREF>> rows = {{kRed, kGreen}, {kBlue, kWhite}};
  // The same rows stored both ways must put the same colours on the page.
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    HDC dc = OpenPage(kAllHooks);
    const Picture p = Picture24(rows, topDown);
    ASSERT_EQ(StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, p.bits.data(), &p.info, DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    // The logged destination runs from 10,10 to 30,30, right and bottom exclusive; each source
    // pixel becomes a 10 x 10 block.
    EXPECT_THAT(PageCalls("StretchBlt"), ElementsAre("StretchBlt 10,10,30,30 from 0,0,2,2"));
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(29, 10), kGreen);
    EXPECT_EQ(Pixel(10, 29), kBlue);
    EXPECT_EQ(Pixel(29, 29), kWhite);
    EXPECT_EQ(Pixel(30, 30), kWhite);
    EXPECT_EQ(Pixel(9, 9), kWhite);
    // One source row, counted from the picture's own origin: its bottom row
    // when it is bottom-up.
    ASSERT_EQ(StretchDIBits(dc, 40, 10, 4, 2, 0, 0, 2, 1, p.bits.data(), &p.info, DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    // Worked: bottom-up storage holds the blue-white row first, so source row 0 starts with blue;
    // top-down it starts with red.
    EXPECT_EQ(Pixel(40, 10), topDown ? kRed : kBlue);
    // A negative width mirrors.
    ASSERT_EQ(StretchDIBits(dc, 60, 10, -4, 4, 0, 0, 2, 2, p.bits.data(), &p.info, DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    // The destination runs from x 56 to 59, mirrored: the picture's left red pixel lands on the
    // right at x 59, green on the left.
    EXPECT_EQ(Pixel(56, 10), kGreen);
    EXPECT_EQ(Pixel(59, 10), kRed);
    Close(dc);
  }
}

TEST_F(DrawingTest, IndexedAndBlackAndWhitePicturesTakeTheirColours) {
  HDC dc = OpenPage(kAllHooks);
  // Two colours of a 1-bit picture's table: bit 1 is red.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 8, -1, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
         {{255, 0, 0, 0}, {0, 0, 255, 0}}};
  // One byte holds the row's 8 pixels, padded to 4; 0xF0 sets the first four bits, so x 0 to 3
  // take colour 1 and x 4 to 7 colour 0; RGBQUAD stores blue first, so colour 0 is blue and colour
  // 1 red, and the negative height makes the single row top-down.
  const BYTE bits[4] = {0xF0, 0, 0, 0};
  ASSERT_EQ(StretchDIBits(dc, 0, 0, 8, 1, 0, 0, 8, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(4, 0), kBlue);

  // A black-and-white device bitmap takes the DC's text and background
  // colours: 0 bits the text colour.
  const BYTE mono[2] = {0x0F, 0};
  // Device bitmap rows are padded to two bytes; 0x0F clears the first four bits and sets the last
  // four.
  const HBITMAP bitmap = CreateBitmap(8, 1, 1, 1, mono);
  ASSERT_NE(bitmap, nullptr);
  const HDC memory = CreateCompatibleDC(dc);
  SelectObject(memory, bitmap);
  SetTextColor(dc, kGreen);
  SetBkColor(dc, kBlue);
  // The colours come from the destination DC: x 0 to 3 are 0 bits and turn green, x 4 to 7 are 1
  // bits and turn blue.
  ASSERT_TRUE(BitBlt(dc, 0, 5, 8, 1, memory, 0, 0, SRCCOPY));
  EXPECT_EQ(Pixel(0, 5), kGreen);
  EXPECT_EQ(Pixel(7, 5), kBlue);
  DeleteDC(memory);
  DeleteObject(bitmap);
  Close(dc);
}

}  // namespace
}  // namespace zk::gdi::test
