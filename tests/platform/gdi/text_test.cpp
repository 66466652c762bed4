// Glyphs from the font service drawn through EngTextOut.
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text_objects.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <fstream>

namespace zk::gdi::test {
namespace {

std::uint64_t Digest(const TestSurface& s) {
  std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (LONG y = 0; y < s.height(); ++y) {
    for (LONG x = 0; x < 3 * s.width(); ++x) {
      h = (h ^ s.row(y)[x]) * 0x100000001B3ull;
    }
  }
  return h;
}

// Writes the surface as a PGM of its first channel, for looking at a change.
void Dump(const TestSurface& s, const char* name) {
  std::ofstream out(std::string(::testing::TempDir()) + name, std::ios::binary);
  out << "P5 " << s.width() << ' ' << s.height() << " 255\n";
  for (LONG y = 0; y < s.height(); ++y) {
    for (LONG x = 0; x < s.width(); ++x) out.put(static_cast<char>(s.row(y)[3 * x]));
  }
}

BOOL Draw(const TestSurface& s, const StringObject& str, const FontObject& font,
          RECTL* opaque = nullptr, RECTL* extra = nullptr, CLIPOBJ* clip = nullptr) {
  BRUSHOBJ fore = Solid(kBlack);
  BRUSHOBJ back = Solid(0x00FF00);
  return EngTextOut(s.so(), str.get(), font.get(), clip, extra, opaque, &fore, &back, nullptr,
                    MakeMix(R2_COPYPEN, R2_COPYPEN));
}

std::shared_ptr<const Font> Latin16(GlyphDepth depth = GlyphDepth::Mono) {
  return Font::Open(FontRequest{u"Arial", -16, FW_NORMAL, false, depth});
}

// "Ab" at 16 pixels from DejaVu Sans, 1 bit a pixel, unhinted: the digest
// holds for that font file, whatever the machine.
TEST(TextOutTest, LatinRunMatchesItsDigest) {
  auto font = Latin16();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FilePath(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  FontObject fo(font);
  StringObject str(fo, u"Ab", POINTL{2, 17});
  ASSERT_EQ(str.get()->cGlyphs, 2u);
  EXPECT_EQ(std::u16string(str.get()->pwszOrg, 2), u"Ab");
  TestSurface s(32, 24);
  s.FillAll(kWhite);
  ASSERT_TRUE(Draw(s, str, fo));
  Dump(s, "gdi_text_Ab.pgm");
  // Ink only between the cell's top and the baseline, left of the pen end.
  for (const auto& [x, y] : s.Marked(kWhite)) {
    EXPECT_GE(x, 2);
    EXPECT_LT(x, 2 + 21);
    EXPECT_GE(y, 17 - font->Ascent());
    EXPECT_LT(y, 17);
  }
  EXPECT_GT(s.Marked(kWhite).size(), 40u);
  EXPECT_EQ(Digest(s), 0x9C4DB23A277676B3ull) << std::hex << Digest(s);
}

TEST(TextOutTest, EnumeratedGlyphsDrawTheSame) {
  FontObject fo(Latin16());
  StringObject listed(fo, u"Ab", POINTL{2, 17});
  StringObject enumerated(fo, u"Ab", POINTL{2, 17});
  enumerated.get()->pgp = nullptr;  // drawn through STROBJ_bEnum and FONTOBJ_cGetGlyphs
  TestSurface a(32, 24), b(32, 24);
  a.FillAll(kWhite);
  b.FillAll(kWhite);
  ASSERT_TRUE(Draw(a, listed, fo));
  ASSERT_TRUE(Draw(b, enumerated, fo));
  EXPECT_EQ(Digest(a), Digest(b));
}

TEST(TextOutTest, OpaqueAndExtraRectanglesAndClip) {
  FontObject fo(Latin16());
  StringObject str(fo, u"Ab", POINTL{2, 17});
  TestSurface s(32, 24);
  s.FillAll(kWhite);
  RECTL opaque{0, 0, 32, 20};
  RECTL extra[2] = {{0, 22, 32, 23}, {0, 0, 0, 0}};
  ClipObject clip = ClipObject::Rect({0, 0, 30, 24});
  ASSERT_TRUE(Draw(s, str, fo, &opaque, extra, clip.get()));
  EXPECT_EQ(s.At(31, 0), kWhite);      // outside the clip
  EXPECT_EQ(s.At(29, 0), 0x00FF00u);   // opaque background
  EXPECT_EQ(s.At(5, 22), kBlack);      // underline
  EXPECT_EQ(s.At(31, 22), kWhite);
  EXPECT_EQ(s.At(5, 21), kWhite);
}

TEST(TextOutTest, GrayGlyphsBlendTheirEdges) {
  FontObject fo(Latin16(GlyphDepth::Gray));
  EXPECT_TRUE(fo.get()->flFontType & FO_GRAY16);
  StringObject str(fo, u"Ab", POINTL{2, 17});
  TestSurface s(32, 24);
  s.FillAll(kWhite);
  ASSERT_TRUE(Draw(s, str, fo));
  int partial = 0, full = 0;
  for (const auto& [x, y] : s.Marked(kWhite)) {
    const ULONG v = s.At(x, y);
    EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);  // grey: every channel alike
    (v == kBlack ? full : partial)++;
  }
  EXPECT_GT(partial, 10);
  EXPECT_GT(full, 10);
}

TEST(FontTest, FaceNamesMapToFixedFiles) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const std::string gothic = "/usr/share/fonts/opentype/ipafont-gothic/";
  const std::string mincho = "/usr/share/fonts/opentype/ipafont-mincho/";
  EXPECT_EQ(FontFileFor(u"Arial", FW_NORMAL), dejavu + "DejaVuSans.ttf");
  EXPECT_EQ(FontFileFor(u"arial", FW_BOLD), dejavu + "DejaVuSans-Bold.ttf");
  EXPECT_EQ(FontFileFor(u"Courier New", FW_NORMAL), dejavu + "DejaVuSansMono.ttf");
  EXPECT_EQ(FontFileFor(u"Times New Roman", FW_NORMAL), dejavu + "DejaVuSerif.ttf");
  EXPECT_EQ(FontFileFor(u"MS Gothic", FW_NORMAL), gothic + "ipag.ttf");
  EXPECT_EQ(FontFileFor(u"ＭＳ ゴシック", FW_BOLD), gothic + "ipag.ttf");
  EXPECT_EQ(FontFileFor(u"@ＭＳ Ｐゴシック", FW_NORMAL), gothic + "ipagp.ttf");
  EXPECT_EQ(FontFileFor(u"MS UI Gothic", FW_NORMAL), gothic + "ipagp.ttf");
  EXPECT_EQ(FontFileFor(u"ＭＳ 明朝", FW_NORMAL), mincho + "ipam.ttf");
  EXPECT_EQ(FontFileFor(u"No Such Face", FW_NORMAL), dejavu + "DejaVuSans.ttf");
  const std::string zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  for (const auto face : {u"SimSun", u"NSimSun", u"宋体", u"SimHei", u"黑体", u"Microsoft YaHei", u"KaiTi"}) {
    EXPECT_EQ(FontFileFor(face, FW_NORMAL), zenHei);
  }
}

// Simplified Chinese characters that neither the Latin nor the Japanese
// family has are drawn from the Chinese one, whatever face was asked for.
TEST(FontTest, SimplifiedChineseHasGlyphsInEveryFace) {
  for (const auto face : {u"Arial", u"MS UI Gothic", u"SimSun"}) {
    auto font = Font::Open(FontRequest{face, -16, FW_NORMAL, false, GlyphDepth::Mono});
    ASSERT_NE(font, nullptr);
    for (const auto& placed : font->Layout(u"浏览这应该卸载", POINTL{0, 0})) {
      EXPECT_NE(placed.glyph, 0u);
      const GlyphImage* glyph = font->Glyph(placed.glyph);
      ASSERT_NE(glyph, nullptr);
      EXPECT_TRUE(std::any_of(glyph->bits.begin(), glyph->bits.end(), [](BYTE b) { return b != 0; }));
    }
  }
}

// The Japanese faces stand in for the system's, whose cell is their em: a
// line of them is as tall as their size, where a Latin face's cell is its
// own Windows metrics'.
TEST(FontTest, AJapaneseFacesCellIsItsEm) {
  const struct {
    const char16_t* face;
    LONG em, cell;
  } cases[] = {{u"ＭＳ Ｐゴシック", 12, 12}, {u"MS UI Gothic", 15, 15}, {u"ＭＳ 明朝", 16, 16}, {u"Arial", 12, 15}};
  for (const auto& c : cases) {
    auto font = Font::Open(FontRequest{c.face, -c.em, FW_NORMAL, false, GlyphDepth::Mono});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Ascent() + font->Descent(), c.cell) << c.em;
    EXPECT_GT(font->Descent(), 0) << c.em;
  }
}

TEST(FontTest, HeightsAndMissingCharactersFromTheOtherFamily) {
  auto cell = Font::Open(FontRequest{u"MS Gothic", 40, FW_NORMAL, false, GlyphDepth::Mono});
  ASSERT_NE(cell, nullptr);
  EXPECT_NEAR(cell->Ascent() + cell->Descent(), 40, 1);
  // A kana in a Latin face comes from the Japanese family: it has ink and a
  // full-width advance.
  auto latin = Latin16();
  const auto glyphs = latin->Layout(u"あA", POINTL{0, 0});
  ASSERT_EQ(glyphs.size(), 2u);
  const GlyphImage* kana = latin->Glyph(glyphs[0].glyph);
  ASSERT_NE(kana, nullptr);
  EXPECT_GT(kana->size.cx, 8);
  EXPECT_EQ(glyphs[1].position.x, 16);
  // A surrogate pair is one glyph.
  EXPECT_EQ(latin->Layout(u"\U0001F600", POINTL{0, 0}).size(), 1u);
  // A blank is a single clear pixel.
  const GlyphImage* blank = latin->Glyph(latin->Layout(u" ", POINTL{0, 0})[0].glyph);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->size.cx * blank->size.cy, 1);
  EXPECT_EQ(blank->bits[0], 0);
}

TEST(FontTest, BoldIsWider) {
  auto regular = Latin16();
  auto bold = Font::Open(FontRequest{u"Arial", -16, FW_BOLD, false, GlyphDepth::Mono});
  auto gothic = Font::Open(FontRequest{u"MS Gothic", -16, FW_NORMAL, false, GlyphDepth::Mono});
  auto gothicBold = Font::Open(FontRequest{u"MS Gothic", -16, FW_BOLD, false, GlyphDepth::Mono});
  const auto end = [](const Font& f) { return f.Layout(u"WWWW", POINTL{0, 0}).back().position.x; };
  EXPECT_GT(end(*bold), end(*regular));
  EXPECT_GE(end(*gothicBold), end(*gothic));
  const auto ink = [](const Font& f) {
    const GlyphImage* g = f.Glyph(f.Layout(u"漢", POINTL{0, 0})[0].glyph);
    return std::count_if(g->bits.begin(), g->bits.end(), [](BYTE b) { return b != 0; });
  };
  EXPECT_GT(ink(*gothicBold), ink(*gothic));
}

// Fonts share a file's face but each keeps its own size, also when glyphs
// of several sizes are rendered in turn and from several threads.
TEST(FontTest, FontsOfOneFileKeepTheirOwnSizes) {
  const auto open = [](LONG em) { return Font::Open(FontRequest{u"Arial", -em, FW_NORMAL, false, GlyphDepth::Gray}); };
  const auto heightOf = [](const Font& f, std::u16string_view text) {
    return f.Glyph(f.Layout(text, POINTL{0, 0})[0].glyph)->size.cy;
  };
  auto small = open(12);
  auto large = open(48);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  const LONG largeH = heightOf(*large, u"H");
  const LONG smallH = heightOf(*small, u"H");  // rendered after the large one
  EXPECT_GT(largeH, 3 * smallH);
  EXPECT_EQ(smallH, heightOf(*open(12), u"H"));

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (LONG em : {10, 20, 30, 40}) {
    threads.emplace_back([&, em] {
      auto font = open(em);
      const LONG expected = heightOf(*font, u"E");
      for (char16_t c = u'a'; c <= u'z'; ++c) {
        const std::u16string text{u'E', c};
        if (font->Glyph(font->Layout(text, POINTL{0, 0})[1].glyph) == nullptr) ++wrong;
        if (heightOf(*open(em), u"E") != expected) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zk::gdi::test
