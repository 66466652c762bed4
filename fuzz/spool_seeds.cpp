// Writes the spool fuzz targets' plane seeds with the project's spool writer:
// for spool_parser_fuzz a job per plane kind (and one printing both sides),
// each after the target's two choice bytes, and for spool_stream_fuzz the
// stream of one such job. Usage: spool_seeds <parser corpus> <stream corpus>
// writes them; with --check first it compares the files already there and
// exits 1 when one is missing or differs, so the committed seeds follow the
// writer.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spoolstream/spool_record.h"
#include "spoolstream/spool_writer.h"

namespace {

using namespace zk::spool;

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// A plane with something on it: diagonal bands, so no two rows are alike
// within a few rows yet the file packs small.
std::vector<std::uint8_t> Plane(std::uint8_t shade) {
  std::vector<std::uint8_t> plane(kPlaneBytes);
  for (std::size_t row = 0; row < kPlaneRows; ++row) {
    for (std::size_t column = 0; column < kPlaneRowBytes; ++column) {
      plane[row * kPlaneRowBytes + column] = ((row + column) / 64) % 2 == 0 ? shade : 0;
    }
  }
  return plane;
}

struct SidePlane {
  SpoolRecordType type;
  std::uint32_t parameter = 0;
};

// One copy of a card: the job header, each side's planes and its end, the
// job's end.
std::vector<std::uint8_t> Job(std::span<const std::vector<SidePlane>> sides) {
  std::vector<std::uint8_t> stream;
  SpoolWriter writer([&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return true;
  });
  JobParameters job;
  job.copies = 1;
  job.sideMode = sides.size() == 2 ? kSideModeBothSides : kSideModeOneSide;
  bool written = writer.WriteJobHeader(job);
  std::uint8_t shade = 0x40;
  for (const auto& side : sides) {
    for (const SidePlane& plane : side) {
      written = written && writer.WriteRecord(plane.type, Plane(shade), plane.parameter);
      shade = static_cast<std::uint8_t>(shade + 0x30);
    }
    written = written && writer.WriteEndOfSide();
  }
  written = written && writer.WriteEndOfJob();
  if (!written) std::abort();
  return stream;
}

// The parser target reads a chunk-size choice and a repeat count first.
Seed ParserSeed(std::string name, std::uint8_t chunks, std::vector<std::uint8_t> stream) {
  std::vector<std::uint8_t> bytes{chunks, 0};
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return {std::move(name), std::move(bytes)};
}

std::vector<Seed> ParserSeeds() {
  struct Kind {
    const char* name;
    SidePlane plane;
  };
  const std::array kinds{
      Kind{"plane_y", {SpoolRecordType::REC_PLANE_Y}},
      Kind{"plane_m", {SpoolRecordType::REC_PLANE_M}},
      Kind{"plane_c", {SpoolRecordType::REC_PLANE_C}},
      Kind{"plane_k", {SpoolRecordType::REC_PLANE_K}},
      Kind{"plane_mask", {SpoolRecordType::REC_PLANE_MASK}},
      Kind{"plane_overlay",
           {SpoolRecordType::REC_PLANE_OVERLAY, EncodeOverlayParameter({.filmPanelMode = 1, .positionCode = 2})}},
      Kind{"plane_security", {SpoolRecordType::REC_PLANE_SECURITY}},
  };
  std::vector<Seed> seeds;
  std::uint8_t chunks = 0;
  for (const Kind& kind : kinds) {
    const std::vector<std::vector<SidePlane>> sides{{kind.plane}};
    seeds.push_back(ParserSeed(kind.name, chunks++, Job(sides)));
  }
  const std::vector<std::vector<SidePlane>> both{
      {{SpoolRecordType::REC_PLANE_Y}}, {{SpoolRecordType::REC_PLANE_K}}};
  seeds.push_back(ParserSeed("planes_both_sides", chunks++, Job(both)));
  return seeds;
}

std::vector<Seed> StreamSeeds() {
  const std::vector<std::vector<SidePlane>> sides{{{SpoolRecordType::REC_PLANE_K}}};
  return {{"plane_k", Job(sides)}};
}

// Writes the seeds, or with `check` compares them; false on a difference.
bool Place(const std::filesystem::path& folder, const std::vector<Seed>& seeds, bool check) {
  bool same = true;
  for (const Seed& seed : seeds) {
    const std::filesystem::path path = folder / seed.name;
    if (check) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<std::uint8_t> there{std::istreambuf_iterator<char>(in), {}};
      if (there != seed.bytes) {
        std::fprintf(stderr, "%s: missing or not what the spool writer writes\n", path.c_str());
        same = false;
      }
      continue;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args.front() == "--check";
  if (args.size() != (check ? 3u : 2u)) {
    std::fprintf(stderr, "usage: spool_seeds [--check] <spool_parser_fuzz corpus> <spool_stream_fuzz corpus>\n");
    return 2;
  }
  const bool parser = Place(std::filesystem::path(args[check ? 1 : 0]), ParserSeeds(), check);
  const bool stream = Place(std::filesystem::path(args[check ? 2 : 1]), StreamSeeds(), check);
  return parser && stream ? 0 : 1;
}
