// Picture statics: GIF files played frame by frame on the clock, each
// frame drawn over what the last one's disposal left.
#include "platform/image/bitmap_headers.h"
#include "platform/clock/fake_clock.h"
#include "platform/windows/bmp_frame.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/picture.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_sysroot.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {


// The id of the picture static that shows the files.
constexpr int kState = 70;

// The palette's entries; kClear is the transparent one of the frames that have one.
constexpr GifPixelType kRed = 0, kGreen = 1, kBlue = 2, kWhite = 3, kClear = 4;
// GifMakeMapObject accepts only a power-of-two count, so the table has 8 entries. The last three
// are zero-filled and never used as pixels.
constexpr std::array<GifColorType, 8> kPalette{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {9, 9, 9}}};

// Each frame is a sub-rectangle at left, top on the 4 by 2 screen. Its pixels are palette indices,
// row by row, width * height of them. delayCs is in hundredths of a second.
struct Frame {
  int left, top, width, height;
  std::vector<GifPixelType> pixels;
  int delayCs;
  int disposal;
  int transparent = NO_TRANSPARENT_COLOR;
};

void WriteGif(const std::filesystem::path& path, int width, int height, const std::vector<Frame>& frames) {
  int error = 0;
  // false lets an existing file of the same name be overwritten, since each call of Gif() rewrites
  // it.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(kPalette.size()), kPalette.data());
  // GIF89 is needed for the graphics control extensions, which carry each frame's delay, disposal
  // and transparent index.
  EGifSetGifVersion(gif, true);
  // Colour resolution 8 and background index 0. The map given here is copied by giflib, so it is
  // freed below.
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  for (const Frame& f : frames) {
    // The fields are disposal, user input (off), delay in hundredths, and transparent index. They
    // are written as a 4-byte extension ahead of each image descriptor.
    const GraphicsControlBlock control{f.disposal, false, f.delayCs, f.transparent};
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr), GIF_OK);
    // The rows are copied because EGifPutLine takes a non-const pointer. Row y starts at index y *
    // width.
    std::vector<GifPixelType> pixels = f.pixels;
    for (int y = 0; y < f.height; ++y) ASSERT_EQ(EGifPutLine(gif, &pixels[static_cast<std::size_t>(y * f.width)], f.width), GIF_OK);
  }
  GifFreeMapObject(map);
  // Closing writes the trailer and frees gif.
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// A 4 by 2 picture of four frames.
const std::vector<Frame> kFrames = {
    {0, 0, 4, 2, {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed}, 20, DISPOSE_DO_NOT},
    // Two green columns, cleared after.
    {1, 0, 2, 2, {kGreen, kGreen, kGreen, kGreen}, 50, DISPOSE_BACKGROUND},
    // The second row: blue, then the transparent colour over what is there; undone after.
    {0, 1, 4, 1, {kBlue, kClear, kClear, kClear}, 0, DISPOSE_PREVIOUS, kClear},
    // One white corner, partly off the screen.
    {3, 0, 2, 1, {kWhite, kWhite}, 10, DISPOSE_DO_NOT},
};

// A frame's pixels as letters: R, G, B, W, and . where nothing is drawn.
std::string Letters(const zk::windows::PictureFrame& frame) {
  // One character per pixel, with '/' between rows. White is tested before the single channels,
  // because white also has red at 255. A 4 by 2 all-red frame gives "RRRR/RRRR".
  std::string out;
  for (int i = 0; i < frame.width * frame.height; ++i) {
    const auto* p = &frame.rgba[static_cast<std::size_t>(i) * 4];
    if (i > 0 && i % frame.width == 0) out += '/';
    if (p[3] == 0) out += '.';
    else if (p[0] == 255 && p[1] == 255) out += 'W';
    else out += p[0] == 255 ? 'R' : p[1] == 255 ? 'G' : p[2] == 255 ? 'B' : '?';
  }
  return out;
}

class PictureTest : public zk::test::TempSysrootTest {
 protected:
  std::filesystem::path Gif() {
    // The process id in the name keeps test processes running in parallel from sharing the file.
    const auto path = std::filesystem::path(::testing::TempDir()) / ("state_" + std::to_string(::getpid()) + ".gif");
    WriteGif(path, 4, 2, kFrames);
    return path;
  }
};

TEST_F(PictureTest, FramesAreComposedWithTheirDisposalsAndDelays) {
  const auto path = Gif();
  const auto frames = zk::windows::DecodeGifFile(path);
  ASSERT_TRUE(frames.has_value());
  struct Expected {
    std::string pixels;
    std::uint32_t delayMs;
  };
  // This traces kFrames. Frame 1's background disposal clears columns 1-2 to nothing. Frame 2 puts
  // blue at (0, 1), and its transparent pixels keep what is there. DISPOSE_PREVIOUS then undoes
  // frame 2, so frame 3 draws its white on R..R/R..R. Only x 3 of frame 3's two columns lies on
  // the screen.
  const std::vector<Expected> expected = {
      {"RRRR/RRRR", 200},
      {"RGGR/RGGR", 500},
      {"R..R/B..R", 100},  // a delay of 0 plays as a tenth of a second
      {"R..W/R..R", 100},
  };
  ASSERT_EQ(frames->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Letters((*frames)[i]), expected[i].pixels);
    EXPECT_EQ((*frames)[i].delayMs, expected[i].delayMs);
  }
  // Any file cut short gives no more frames than the whole, and only whole ones.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto cut = path.parent_path() / ("cut_" + path.filename().string());
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(length));
    const auto some = zk::windows::DecodeGifFile(cut);
    if (!some) continue;
    ASSERT_LE(some->size(), expected.size()) << length;
    for (std::size_t i = 0; i < some->size(); ++i) EXPECT_EQ(Letters((*some)[i]), expected[i].pixels) << length;
  }
  EXPECT_FALSE(zk::windows::DecodeGifFile(path.parent_path() / "none.gif").has_value());
  std::filesystem::remove(cut);
  std::filesystem::remove(path);
}

// The path lives on the sender's stack. That works only because SendMessageW waits for the
// dialog's thread to handle it.
constexpr UINT kShowFile = WM_USER + 1;  // lParam: the path of the file to show

// Shows files on the dialog's own thread, as a program does.
// A bitmap file: the headers, a palette of `entries` (red, green, blue, white
// and on), then the rows as given.
std::vector<std::uint8_t> Bitmap(int width, int height, int bits, std::uint32_t compression, int entries,
                                 const std::vector<std::uint8_t>& rows) {
  zk::image::BitmapInfoHeader info;
  info.headerSize = zk::image::kBitmapInfoHeaderBytes;
  info.width = width;
  info.height = height;
  info.planes = 1;
  info.bitsPerPixel = static_cast<std::uint16_t>(bits);
  info.compression = compression;
  // coloursUsed tells the reader how many 4-byte palette entries follow the headers. pixelOffset
  // counts them, so the rows start right after the palette.
  info.coloursUsed = static_cast<std::uint32_t>(entries);
  zk::image::BitmapFileHeader head;
  head.signature = zk::image::kBitmapSignature;
  head.pixelOffset = static_cast<std::uint32_t>(zk::image::kBitmapHeadersBytes + entries * 4);
  std::vector<std::uint8_t> out;
  const auto h = zk::image::EncodeBitmapFileHeader(head);
  const auto i = zk::image::EncodeBitmapInfoHeader(info);
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), i.begin(), i.end());
  // Entries are stored blue, green, red, then 0, so entry 0 is red, 1 green, 2 blue and 3 white.
  // Larger counts repeat these four.
  const std::uint8_t palette[4][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  for (int e = 0; e < entries; ++e) out.insert(out.end(), palette[e % 4], palette[e % 4] + 4);
  head.fileSize = static_cast<std::uint32_t>(out.size() + rows.size());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

TEST_F(PictureTest, AFifoIsNoPictureAndIsNeverWaitedFor) {
  const auto fifo = std::filesystem::path(::testing::TempDir()) / ("state_" + std::to_string(::getpid()) + ".fifo");
  ASSERT_TRUE(zk::test::MakeFifo(fifo));
  // Both flags start true, so a lambda that never ran fails the checks below.
  bool gif = true;
  bool bmp = true;
  // No process writes the fifo. Both decoders must still return from inside the lambda, and each
  // must yield nothing.
  EXPECT_TRUE(zk::test::EndsWithoutAWriter(fifo, [&] {
    gif = zk::windows::DecodeGifFile(fifo).has_value();
    bmp = zk::windows::DecodeBmpFile(fifo).has_value();
  }));
  EXPECT_FALSE(gif);
  EXPECT_FALSE(bmp);
  std::filesystem::remove(fifo);
}

TEST_F(PictureTest, BitmapFilesAreReadInEveryDepthAndRefusedWhenBroken) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string pixels;  // empty: refused
  };
  // Rows of 24 and 32 bits are blue, green, red; each row padded to 4 bytes.
  const std::vector<std::uint8_t> direct24 = {0, 0, 255, 0, 255, 0, 0, 0,        // bottom row: red, green
                                              255, 0, 0, 255, 255, 255, 0, 0};  // top row: blue, white
  // One byte is dropped from the pixel rows, so the last row is incomplete.
  auto cut = Bitmap(2, 2, 24, 0, 0, direct24);
  cut.resize(cut.size() - 1);
  auto notBitmap = Bitmap(2, 2, 24, 0, 0, direct24);
  notBitmap[0] = 'X';
  // Sample traces. Bottom-up 24 bits stores red, green first, so the top row is "BW". With 3
  // pixels at 4 bits, 0x12 0x30 gives indices 1, 2 and 3, which is G, B and W. 1 bit 101 with two
  // entries gives G, R, G. Index 3 in a two-entry palette is left undrawn, shown as '.'. Rows of 3
  // bytes are padded to 4.
  const Case cases[] = {
      {"24 bits, bottom-up", Bitmap(2, 2, 24, 0, 0, direct24), "BW/RG"},
      {"24 bits, top-down", Bitmap(2, -2, 24, 0, 0, direct24), "RG/BW"},
      {"32 bits", Bitmap(2, 1, 32, 0, 0, {0, 255, 0, 0, 255, 255, 255, 0}), "GW"},
      {"8 bits with a palette", Bitmap(3, 1, 8, 0, 4, {3, 2, 0, 0}), "WBR"},
      {"4 bits", Bitmap(3, 1, 4, 0, 4, {0x12, 0x30, 0, 0}), "GBW"},
      {"1 bit", Bitmap(3, 1, 1, 0, 2, {0b10100000, 0, 0, 0}), "GRG"},
      {"an index past the palette is left undrawn", Bitmap(2, 1, 8, 0, 2, {1, 3, 0, 0}), "G."},
      {"compressed", Bitmap(2, 1, 8, 1, 4, {1, 1, 0, 0}), ""},
      {"pixels cut short", cut, ""},
      {"no bitmap", notBitmap, ""},
      {"headers only", std::vector<std::uint8_t>(cut.begin(), cut.begin() + 54), ""},
  };
  const auto path = std::filesystem::path(::testing::TempDir()) / ("picture_" + std::to_string(::getpid()) + ".bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    const auto frame = zk::windows::DecodeBmpFile(path);
    // A refused file yields no frame, which compares as the empty string.
    EXPECT_EQ(frame ? Letters(*frame) : std::string(), c.pixels);
  }
  std::filesystem::remove(path);
}

INT_PTR PictureProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowFile) {
    // ShowPictureFile runs on the dialog's thread, as the static's owner. Its answer goes into
    // DWLP_MSGRESULT, which SendMessageW hands back because the procedure returns TRUE.
    const bool shown = zk::windows::ShowPictureFile(GetDlgItem(dialog, kState), *reinterpret_cast<const std::filesystem::path*>(lParam));
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, shown ? TRUE : FALSE);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND || message == WM_INITDIALOG ? TRUE : FALSE;
}

bool Shows(const zk::windows::RenderedWindow& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Any pixel matching r, g and b exactly counts. i + 2 < size keeps every read inside a whole
  // triple.
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    if (image.rgb[i] == r && image.rgb[i + 1] == g && image.rgb[i + 2] == b) return true;
  }
  return false;
}

TEST_F(PictureTest, AnAnimatedPicturePlaysOnTheClockAndIsDrawn) {
  const auto path = Gif();
  zk::FakeClock clock;
  // The fake clock is installed for this scope, so the animation waits on fake time that only
  // Advance moves.
  zk::ScopedClock useClock(clock);
  DialogTemplate form;
  form.caption = u"State";
  form.style |= WS_VISIBLE;
  form.cx = 100;
  form.cy = 60;
  form.items = {{ControlClass::kStatic, kState, u"", SS_BITMAP, 5, 5, 40, 20},
                {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 45, 40, 50, 14}};
  zk::test::ModalForm modal(form, &PictureProcedure);
  const HWND d = modal.Dialog();
  ASSERT_NE(d, nullptr);
  HWND state = GetDlgItem(d, kState);
  // A file that cannot be shown shows nothing, and the program goes on.
  const auto missing = path.parent_path() / "missing.gif";
  EXPECT_FALSE(SendMessageW(d, kShowFile, 0, reinterpret_cast<LPARAM>(&missing)));
  EXPECT_FALSE(zk::windows::ShownFrame(state).has_value());
  ASSERT_TRUE(SendMessageW(d, kShowFile, 0, reinterpret_cast<LPARAM>(&path)));
  EXPECT_EQ(zk::windows::ShownFrameIndex(state), 0);
  // Before each check the test waits until one wait is blocked on the clock. That means the
  // animation has acted on the time so far and is waiting for its next frame.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  struct Step {
    std::uint64_t ms;
    int frame;
  };
  // Each frame shows for its own delay, and the last is followed by the first.
  for (const Step step : {Step{199, 0}, Step{1, 1}, Step{499, 1}, Step{1, 2}, Step{100, 3}, Step{100, 0}, Step{200, 1}}) {
    clock.Advance(step.ms);
    ASSERT_TRUE(clock.AwaitBlockedWaits(1));
    EXPECT_EQ(zk::windows::ShownFrameIndex(state), step.frame) << step.ms;
  }
  // Frame 1, RGGR/RGGR, shows green and no blue.
  const auto green = zk::windows::RenderDialog(d);
  ASSERT_TRUE(green.has_value());
  EXPECT_TRUE(Shows(*green, 0, 255, 0));
  EXPECT_FALSE(Shows(*green, 0, 0, 255));
  // 500 ms ends frame 1, and frame 2, R..R/B..R, shows blue and no green.
  clock.Advance(500);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  const auto blue = zk::windows::RenderDialog(d);
  ASSERT_TRUE(blue.has_value());
  EXPECT_TRUE(Shows(*blue, 0, 0, 255));
  EXPECT_FALSE(Shows(*blue, 0, 255, 0));
  // A still bitmap replaces the animation, which stops.
  const auto still = path.parent_path() / ("still_" + path.filename().string() + ".bmp");
  // Two pixels, both palette index 3: a white "WW" picture.
  const auto file = Bitmap(2, 1, 8, 0, 4, {3, 3, 0, 0});
  std::ofstream(still, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ASSERT_TRUE(SendMessageW(d, kShowFile, 0, reinterpret_cast<LPARAM>(&still)));
  // A second later the index is still 0 and no red or blue remains, so the animation no longer
  // advances.
  clock.Advance(1000);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(zk::windows::ShownFrameIndex(state), 0);
  const auto white = zk::windows::RenderDialog(d);
  ASSERT_TRUE(white.has_value());
  EXPECT_FALSE(Shows(*white, 0, 0, 255));
  EXPECT_FALSE(Shows(*white, 255, 0, 0));
  EXPECT_EQ(Letters(*zk::windows::ShownFrame(state)), "WW");
  std::filesystem::remove(still);
  std::filesystem::remove(path);
}

}  // namespace
