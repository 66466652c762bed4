// zkplanes run as a real process on spool files written by the test; its
// images are read back with libpng and checked pixel by pixel.

#include <png.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "spoolstream/spool_writer.h"
#include "tests/support/child_process.h"

namespace zk::spool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Where panel composition puts page pixel (x, y), written out by hand here so
// that the tool's own geometry is checked against it: a landscape page maps
// straight, a portrait page turns a quarter turn anticlockwise, and a turned
// side has its plane bytes reversed.
std::size_t LandscapeDot(std::size_t x, std::size_t y) { return y * 1036 + x; }
// A portrait page is 664 wide and 1036 tall: page column x picks plane row 663 - x, and page row y
// picks the plane column. So PortraitDot(0, 0) = 663 * 1036 = 686,868, the first byte of the
// plane's last row.
std::size_t PortraitDot(std::size_t x, std::size_t y) { return (663 - x) * 1036 + y; }
// The plane holds 1036 * 664 = 687,904 bytes, and reversing the index is a 180-degree turn. So
// Turned(0) = 687,903, and the last landscape dot, LandscapeDot(1035, 663) = 687,903, goes to 0.
std::size_t Turned(std::size_t at) { return 687'904 - 1 - at; }

// Sets ink (255) on the half-open rectangle x0 <= x < x1, y0 <= y < y1 of page coordinates, each
// mapped through dot to a plane index. The index is not checked, so every mapped dot must lie
// inside the plane.
template <typename Dot>
void Paint(Bytes& plane, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, Dot dot) {
  for (std::size_t y = y0; y < y1; ++y) {
    for (std::size_t x = x0; x < x1; ++x) plane[dot(x, y)] = 255;
  }
}

// Zero is no ink: a blank plane prints nothing.
Bytes BlankPlane() { return Bytes(kPlaneBytes, 0); }

// A decoded image as libpng reports it: format is one of the PNG_FORMAT_ values, and pixels holds
// the rows one after another with no padding.
struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t format = 0;
  Bytes pixels;

  // Reads three bytes per pixel, so it only fits an RGB image. For x = 120, y = 120 in a 1036-wide
  // image the bytes start at (120 * 1036 + 120) * 3 = 373,320.
  std::array<std::uint8_t, 3> Rgb(std::size_t x, std::size_t y) const {
    const std::size_t at = (y * width + x) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
};

// Decodes with libpng's simplified API in the image's own format; gives nullopt when the file
// cannot be opened or decoded.
std::optional<Png> ReadPng(const fs::path& path) {
  png_image image;
  // The simplified API needs the control structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // The header read has set width, height and format. PNG_IMAGE_SIZE sizes the buffer for that
  // format with rows packed tight, which matches the row stride of 0 passed to the finishing read.
  Png png{image.width, image.height, image.format, Bytes(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return png;
}

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kRed{255, 0, 0};

class ZkPlanes : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, so it needs the string's writable buffer. out_ is only
  // named here and is left for the tool to create.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zkplanes-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    out_ = dir_ / "out";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Appends records to the test's stream.
  SpoolWriter& Writer() { return writer_; }
  // An ASSERT in this helper ends only the helper on failure, not the calling test.
  void Plane(SpoolRecordType type, const Bytes& plane, std::uint32_t parameter = 0) {
    ASSERT_TRUE(writer_.WriteRecord(type, plane, parameter));
  }
  void ColourPlanes(const Bytes& yellow, const Bytes& magenta, const Bytes& cyan) {
    Plane(SpoolRecordType::REC_PLANE_Y, yellow);
    Plane(SpoolRecordType::REC_PLANE_M, magenta);
    Plane(SpoolRecordType::REC_PLANE_C, cyan);
  }
  // Writes one printer setting, item 200 set to 1, ahead of the planes that follow it.
  void PrinterSettings() {
    const PrinterSettingItem item{.itemNumber = 200, .value = 1};
    ASSERT_TRUE(writer_.WritePrinterSettings(std::span(&item, 1)));
  }

  // Writes the whole stream gathered so far to job.spl, rewriting it on each call. The tool then
  // runs with the options first and the spool file and the output folder as its last two
  // arguments. A tool that cannot be run records a failure and gives an empty result.
  test::ChildResult Run(std::vector<std::string> options = {}) {
    const fs::path file = dir_ / "job.spl";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream_.data()), static_cast<std::streamsize>(stream_.size()));
    options.push_back(file.string());
    options.push_back(out_.string());
    const auto result = test::RunChild(ZKPLANES_PATH, options);
    EXPECT_TRUE(result.has_value());
    return result.value_or(test::ChildResult{});
  }

  // The paths the tool is expected to print, one line each.
  std::string Listed(const std::vector<std::string>& names) const {
    std::string text;
    for (const auto& name : names) text += (out_ / (name + ".png")).string() + "\n";
    return text;
  }

  // A missing or unreadable image records a failure and gives an empty Png with width 0. The
  // ASSERT_EQ on width that follows then ends the test before Rgb reads any pixel.
  Png Image(const std::string& name) const {
    auto png = ReadPng(out_ / (name + ".png"));
    EXPECT_TRUE(png.has_value()) << name;
    return png.value_or(Png{});
  }

  fs::path dir_;
  fs::path out_;
  Bytes stream_;
  // stream_ is declared before writer_, so it exists by the time the writer starts appending to
  // it; every write reports success.
  SpoolWriter writer_{[this](std::span<const std::uint8_t> bytes) {
    stream_.insert(stream_.end(), bytes.begin(), bytes.end());
    return true;
  }};
};

// Both sides are sent. The expected list shows an image only for each plane a side sent, so the
// back has no black, and the magnetic track record makes no image at all.
TEST_F(ZkPlanes, TwoSidedLandscapeCardShowsEachSideUpright) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeBothSides}));
  // Front, not turned: a yellow and a magenta square overlapping, a black bar.
  Bytes yellow = BlankPlane(), magenta = BlankPlane(), black = BlankPlane();
  Paint(yellow, 100, 100, 200, 200, LandscapeDot);
  Paint(magenta, 150, 150, 250, 250, LandscapeDot);
  Paint(black, 600, 500, 900, 520, LandscapeDot);
  PrinterSettings();
  ColourPlanes(yellow, magenta, BlankPlane());
  Plane(SpoolRecordType::REC_PLANE_K, black);
  ASSERT_TRUE(Writer().WriteRecord(SpoolRecordType::REC_MAG_TRACK1, Bytes{'A', 'B'}));
  ASSERT_TRUE(Writer().WriteEndOfSide());
  // Back of a landscape card with its setting off: turned by 180 degrees. A
  // cyan strip along the card's top-left.
  Bytes cyan = BlankPlane();
  // The cyan strip is painted where the turned back keeps it, so once the tool turns the side back
  // it lies at the card's top-left.
  Paint(cyan, 0, 0, 200, 20, [](std::size_t x, std::size_t y) { return Turned(LandscapeDot(x, y)); });
  ColourPlanes(BlankPlane(), BlankPlane(), cyan);
  ASSERT_TRUE(Writer().WriteEndOfSide());
  ASSERT_TRUE(Writer().WriteEndOfJob());

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, Listed({"side1-yellow", "side1-magenta", "side1-cyan", "side1-black",
                                   "side1-composite", "side2-yellow", "side2-magenta", "side2-cyan",
                                   "side2-composite"}));

  // A plane image is the plane as sent, ink dark.
  const Png yellowImage = Image("side1-yellow");
  EXPECT_EQ(yellowImage.format, PNG_FORMAT_GRAY);
  ASSERT_EQ(yellowImage.width, 1036u);
  ASSERT_EQ(yellowImage.height, 664u);
  // The plane image inverts each byte: ink 255 becomes 0, which is black, and 0 becomes white 255.
  Bytes expected(kPlaneBytes);
  for (std::size_t i = 0; i < kPlaneBytes; ++i) expected[i] = static_cast<std::uint8_t>(255 - yellow[i]);
  EXPECT_TRUE(yellowImage.pixels == expected);

  const Png front = Image("side1-composite");
  EXPECT_EQ(front.format, PNG_FORMAT_RGB);
  ASSERT_EQ(front.width, 1036u);
  ASSERT_EQ(front.height, 664u);
  EXPECT_EQ(front.Rgb(120, 120), kYellow);
  EXPECT_EQ(front.Rgb(175, 175), kRed);  // yellow under magenta
  EXPECT_EQ(front.Rgb(225, 225), kMagenta);
  EXPECT_EQ(front.Rgb(700, 510), kBlack);
  EXPECT_EQ(front.Rgb(0, 0), kWhite);
  EXPECT_EQ(front.Rgb(1035, 663), kWhite);

  const Png back = Image("side2-composite");
  ASSERT_EQ(back.width, 1036u);
  ASSERT_EQ(back.height, 664u);
  EXPECT_EQ(back.Rgb(0, 0), kCyan);
  // The strip spans x 0..199 and y 0..19, so (199, 19) is its last pixel and (200, 19) the first
  // one past it.
  EXPECT_EQ(back.Rgb(199, 19), kCyan);
  EXPECT_EQ(back.Rgb(200, 19), kWhite);
  EXPECT_EQ(back.Rgb(1035, 663), kWhite);  // where the strip lies in the plane
}

// Three pages go into one side, each with its own setting record: the colours, the black and the
// overlay. The tool is told the card is portrait with its front turned, which is why every dot
// goes through Turned(PortraitDot).
TEST_F(ZkPlanes, PortraitSideOverThreePagesMakesOneComposite) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeOneSide}));
  const auto dot = [](std::size_t x, std::size_t y) { return Turned(PortraitDot(x, y)); };
  // Colour page: yellow at the card's top-left.
  Bytes yellow = BlankPlane();
  Paint(yellow, 0, 0, 50, 30, dot);
  PrinterSettings();
  ColourPlanes(yellow, BlankPlane(), BlankPlane());
  // Black page: a mark at the card's bottom-right.
  Bytes black = BlankPlane();
  // The mark covers page x 600..663 and y 1000..1035, so (663, 1035) is inked and (599, 1035) lies
  // just outside it.
  Paint(black, 600, 1000, 664, 1036, dot);
  PrinterSettings();
  Plane(SpoolRecordType::REC_PLANE_K, black);
  // Overlay page: overlay over the whole card.
  PrinterSettings();
  Plane(SpoolRecordType::REC_PLANE_OVERLAY, Bytes(kPlaneBytes, 255),
        EncodeOverlayParameter({.filmPanelMode = 1, .positionCode = 2}));
  ASSERT_TRUE(Writer().WriteEndOfSide());
  ASSERT_TRUE(Writer().WriteEndOfJob());

  const auto result = Run({"--portrait", "--front-rotate180"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, Listed({"side1-yellow", "side1-magenta", "side1-cyan", "side1-black",
                                   "side1-overlay", "side1-composite"}));

  const Png overlay = Image("side1-overlay");
  // Even an all-ink overlay plane is kept as its own image, dark (0) everywhere.
  EXPECT_EQ(overlay.pixels, Bytes(kPlaneBytes, 0));

  const Png card = Image("side1-composite");
  // A portrait composite is as wide as the plane is tall: 664 by 1036.
  ASSERT_EQ(card.width, 664u);
  ASSERT_EQ(card.height, 1036u);
  EXPECT_EQ(card.Rgb(0, 0), kYellow);
  EXPECT_EQ(card.Rgb(49, 29), kYellow);
  EXPECT_EQ(card.Rgb(663, 1035), kBlack);
  EXPECT_EQ(card.Rgb(599, 1035), kWhite);
  EXPECT_EQ(card.Rgb(332, 500), kWhite);  // the overlay leaves no colour
  EXPECT_EQ(card.Rgb(663, 0), kWhite);
  EXPECT_EQ(card.Rgb(0, 1035), kWhite);
}

// The stream is cut short and has no end-of-side or end-of-job for its second side.
TEST_F(ZkPlanes, TruncatedStreamFailsAfterTheSidesBeforeIt) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeOneSide}));
  ColourPlanes(BlankPlane(), BlankPlane(), Bytes(kPlaneBytes, 255));
  ASSERT_TRUE(Writer().WriteEndOfSide());
  ColourPlanes(Bytes(kPlaneBytes, 255), BlankPlane(), BlankPlane());
  // Cutting 1000 bytes off the end lands inside the last plane written, the second side's cyan.
  stream_.resize(stream_.size() - 1000);  // the second side's cyan plane is cut short

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 1);
  // The first side, finished before the cut, is still written out in full, while nothing of the
  // second appears and the exit status is 1.
  EXPECT_EQ(result.output, Listed({"side1-yellow", "side1-magenta", "side1-cyan", "side1-composite"}));
  // The first side's cyan plane was all ink, so its composite is cyan.
  EXPECT_EQ(Image("side1-composite").Rgb(500, 300), kCyan);
  EXPECT_FALSE(fs::exists(out_ / "side2-yellow.png"));
  EXPECT_FALSE(fs::exists(out_ / "side2-composite.png"));
}

// The side holds two black planes. The tool ends with 1 and writes no image for the side, not even
// for the first black plane.
TEST_F(ZkPlanes, SecondPlaneOfOneKindInASideIsRefused) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeOneSide}));
  Plane(SpoolRecordType::REC_PLANE_K, Bytes(kPlaneBytes, 255));
  Plane(SpoolRecordType::REC_PLANE_K, BlankPlane());
  ASSERT_TRUE(Writer().WriteEndOfSide());

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(fs::exists(out_ / "side1-black.png"));
}

TEST_F(ZkPlanes, LinkInTheOutputFolderIsReplacedNotFollowed) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeOneSide}));
  Plane(SpoolRecordType::REC_PLANE_K, Bytes(kPlaneBytes, 255));
  ASSERT_TRUE(Writer().WriteEndOfSide());
  // A link at an image's path points to a file outside the output folder. The output folder is
  // made first so the link can be placed in it.
  const fs::path outside = dir_ / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_directories(out_);
  fs::create_symlink(outside, out_ / "side1-black.png");

  const auto result = Run();
  // The tool replaces the link with its own file. The outside file keeps its text, the path is no
  // longer a link, and it holds the all-ink black plane, dark 0 everywhere.
  EXPECT_EQ(result.exitCode, 0);
  std::ifstream in(outside);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "keep");
  EXPECT_FALSE(fs::is_symlink(out_ / "side1-black.png"));
  EXPECT_EQ(Image("side1-black").pixels, Bytes(kPlaneBytes, 0));
}

TEST_F(ZkPlanes, ImageThatCannotBeWrittenFails) {
  ASSERT_TRUE(Writer().WriteJobHeader({.copies = 1, .sideMode = kSideModeOneSide}));
  Plane(SpoolRecordType::REC_PLANE_K, Bytes(kPlaneBytes, 255));
  ASSERT_TRUE(Writer().WriteEndOfSide());
  // The black plane image is written before the composite, so the run fails only when it reaches
  // the composite.
  fs::create_directories(out_ / "side1-composite.png");  // a folder where the image goes

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, Listed({"side1-black"}));
  // No half-written file is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out_)) ++entries;
  // The two entries are side1-black.png and the folder in the composite's place, so no temporary
  // or partial file remains.
  EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace zk::spool
