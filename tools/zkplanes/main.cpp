// zkplanes [options] SPOOLFILE OUTDIR: each card side of a spool file as PNG
// images, one per plane and one of the side as printed. Exit status 0 when
// the whole stream was shown, 1 for an unreadable file, a broken stream or an
// image that could not be written (after the images written before), 2 for
// bad usage.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/graphics/image/side_turn.h"
#include "spoolstream/spool_reader.h"
#include "tools/zkplanes/card_images.h"
#include "platform/image/png_writer.h"
#include "platform/process/program_usage.h"

namespace {

namespace fs = std::filesystem;
using zk::image::CardSide;
using zk::image::PageOrientation;
using zk::spool::SpoolRecordType;

constexpr std::size_t kChunkBytes = 64 * 1024;

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkplanes",
    "usage: zkplanes [--portrait] [--front-rotate180] [--back-rotate180] SPOOLFILE OUTDIR\n"
    "Writes each card side of the spool file into OUTDIR (created when missing):\n"
    "  side<N>-<plane>.png   each plane as sent to the printer (yellow, magenta, cyan, black,\n"
    "                        security, overlay, mask), grey, ink dark\n"
    "  side<N>-composite.png the side as printed, upright, in colour (yellow, magenta, cyan\n"
    "                        and black ink; overlay, security and mask only in their own images)\n"
    "and prints the path of each image written. N counts the card sides of the stream from 1.\n"
    "The stream does not carry the page orientation or the sides' 180-degree setting; give\n"
    "the job's with the options (default: landscape, neither side's setting on).\n"};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Options {
  PageOrientation orientation = PageOrientation::kLandscape;
  std::uint32_t frontRotate180 = 0;
  std::uint32_t backRotate180 = 0;
  std::string spoolFile;
  fs::path outDir;
};

// The options, or nothing with `problem` telling what is wrong.
std::optional<Options> ParseArguments(int argc, char** argv, std::string& problem) {
  Options options;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--portrait") {
      options.orientation = PageOrientation::kPortrait;
    } else if (arg == "--front-rotate180") {
      options.frontRotate180 = 1;
    } else if (arg == "--back-rotate180") {
      options.backRotate180 = 1;
    } else if (zk::process::LooksLikeOption(arg)) {
      problem = "unknown option " + std::string(arg);
      return std::nullopt;
    } else {
      operands.emplace_back(arg);
    }
  }
  if (operands.size() != 2) {
    problem = "takes a spool file and an output folder";
    return std::nullopt;
  }
  options.spoolFile = operands[0];
  options.outDir = operands[1];
  return options;
}

int Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zkplanes: %s\n", message.c_str());
  return 1;
}

// Follows the stream record by record and writes each side's images when the
// side ends.
class SideWriter {
 public:
  explicit SideWriter(const Options& options) : options_(options) {}

  // The error that stops the tool, or nullopt.
  std::optional<std::string> Take(const zk::spool::SpoolRecordView& record) {
    switch (record.header.type) {
      case SpoolRecordType::REC_JOB_HEADER:
        bothSides_ = (zk::spool::DecodeJobParameters(record.payload.first<zk::spool::kJobParametersSize>())
                          .sideMode & ~zk::spool::kSideModeReverseBeforeEject) == zk::spool::kSideModeBothSides;
        sideOfJob_ = 0;
        return std::nullopt;
      case SpoolRecordType::REC_END_OF_SIDE:
        return EndSide();
      case SpoolRecordType::REC_END_OF_JOB:
        // The driver ends every side before the job; a stream that does not
        // still shows the planes it holds.
        return Finish();
      default:
        break;
    }
    const auto kind = zk::planes::PlaneKindIndex(record.header.type);
    if (!kind) return std::nullopt;
    auto& plane = side_.planes[*kind];
    if (!plane.empty()) {
      return "at offset " + std::to_string(record.offset) + ": side " + std::to_string(sideNumber_) +
             " holds a second " + std::string(record.info().name);
    }
    plane.assign(record.payload.begin(), record.payload.end());
    return std::nullopt;
  }

  // The end of the stream: a side left open is shown as it stands.
  std::optional<std::string> Finish() {
    if (side_.Empty()) return std::nullopt;
    return EndSide();
  }

 private:
  std::optional<std::string> EndSide() {
    std::optional<std::string> error;
    if (!side_.Empty()) error = WriteSide();
    side_.Clear();
    ++sideNumber_;
    ++sideOfJob_;
    return error;
  }

  std::optional<std::string> WriteSide() {
    const std::string prefix = "side" + std::to_string(sideNumber_) + "-";
    for (std::size_t i = 0; i < zk::planes::kPlaneKinds.size(); ++i) {
      if (side_.planes[i].empty()) continue;
      if (auto error = Write(prefix + std::string(zk::planes::kPlaneKinds[i].name),
                             zk::planes::PlaneImage(side_.planes[i]))) {
        return error;
      }
    }
    // Front and back alternate only in a job that prints both sides.
    const CardSide card = bothSides_ && sideOfJob_ % 2 == 1 ? CardSide::kBack : CardSide::kFront;
    const std::uint32_t rotate180 = card == CardSide::kBack ? options_.backRotate180 : options_.frontRotate180;
    const zk::planes::SideLayout layout{
        .orientation = options_.orientation,
        .turned = zk::image::SidePlanesTurned(options_.orientation, card, rotate180)};
    return Write(prefix + "composite", zk::planes::CompositeImage(side_, layout));
  }

  // The name is the tool's own, never from the stream, so every image lands
  // directly in the output folder.
  std::optional<std::string> Write(const std::string& name, const zk::planes::Image& image) {
    const fs::path path = options_.outDir / (name + ".png");
    if (auto error = zk::png::WritePngFile(path, image.View())) return path.string() + ": " + *error;
    if (std::printf("%s\n", path.c_str()) < 0) return std::string("cannot write the list of images");
    return std::nullopt;
  }

  const Options& options_;
  zk::planes::SidePlanes side_;
  unsigned sideNumber_ = 1;
  unsigned sideOfJob_ = 0;
  bool bothSides_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  std::string problem;
  const auto options = ParseArguments(argc, argv, problem);
  if (!options) return zk::process::RefuseArguments(kProgramUsage, problem);
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(options->spoolFile.c_str(), "rb"));
  if (!in) return Fail(options->spoolFile + ": cannot open the file");
  std::error_code error;
  fs::create_directories(options->outDir, error);
  if (error || !fs::is_directory(options->outDir)) {
    return Fail(options->outDir.string() + ": cannot use as the output folder");
  }

  // Read in chunks: a spool file of many cards never has to fit in memory,
  // only the planes of one side.
  zk::spool::SpoolReader reader(zk::spool::FirstRecordRule::kAny);
  SideWriter sides(*options);
  std::vector<std::uint8_t> chunk(kChunkBytes);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
    if (got == 0) {
      if (std::ferror(in.get())) return Fail(options->spoolFile + ": read error");
      break;
    }
    std::span<const std::uint8_t> input(chunk.data(), got);
    while (auto record = reader.Next(input)) {
      if (auto failure = sides.Take(*record)) return Fail(options->spoolFile + ": " + *failure);
    }
    if (reader.error()) break;
  }
  if (const auto broken = reader.Finish()) {
    return Fail(options->spoolFile + ": " + zk::spool::DescribeSpoolError(*broken));
  }
  if (auto failure = sides.Finish()) return Fail(options->spoolFile + ": " + *failure);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
