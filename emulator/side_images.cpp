/*
 * Turns a kept card side into a PNG file, and finds where card numbering resumes in an output
 * folder. WritePrintedSide maps each plane bit to a spool record type and puts the plane in the
 * slot PlaneKindIndex gives. It then composites the planes and writes the image under the name
 * PrintedSideFileName builds. LastPrintedCard parses that same name back to find the highest card
 * number already written.
 */
#include "emulator/side_images.h"

#include <algorithm>
#include <cstdio>

#include "printeraccess/netlib/request_messages.h"
#include "tools/zkplanes/card_images.h"

namespace zk::emu {

namespace {

// The plane bit of each image the composition takes.
std::optional<spool::SpoolRecordType> RecordTypeOf(std::uint8_t planeBit) {
  // Any bit not listed gives nullopt, so WritePrintedSide skips that plane instead of placing it.
  switch (planeBit) {
    case net::kPlaneYellow: return spool::SpoolRecordType::REC_PLANE_Y;
    case net::kPlaneMagenta: return spool::SpoolRecordType::REC_PLANE_M;
    case net::kPlaneCyan: return spool::SpoolRecordType::REC_PLANE_C;
    case net::kPlaneBlack: return spool::SpoolRecordType::REC_PLANE_K;
    case net::kPlaneOverlay: return spool::SpoolRecordType::REC_PLANE_OVERLAY;
    case net::kPlaneMask: return spool::SpoolRecordType::REC_PLANE_MASK;
    default: return std::nullopt;
  }
}

}  // namespace

std::string PrintedSideFileName(const KeptSide& side) {
  char name[64];
  // %04u pads to four digits but never truncates: card 12345 gives card-12345-side-1.png, which
  // LastPrintedCard still reads back.
  std::snprintf(name, sizeof name, "card-%04u-side-%d.png", side.card, side.secondSide ? 2 : 1);
  return name;
}

std::uint32_t LastPrintedCard(const std::filesystem::path& folder) {
  std::uint32_t last = 0;
  std::error_code error;
  // A missing or unreadable folder sets error and ends the loop, leaving 0.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    unsigned card = 0, side = 0;
    // The name PrintedSideFileName gives, and nothing else: written back
    // from what was read, it is the same name.
    if (std::sscanf(name.c_str(), "card-%u-side-%u", &card, &side) == 2 &&
        name == PrintedSideFileName(KeptSide{card, side == 2, {}})) {
      last = std::max<std::uint32_t>(last, card);
    }
  }
  return last;
}

std::optional<std::string> WritePrintedSide(const std::filesystem::path& folder, const KeptSide& side) {
  planes::SidePlaneViews planes;
  for (const auto& [bit, data] : side.planes) {
    const auto type = RecordTypeOf(bit);
    // A plane whose data is absent stays empty in the composition.
    if (!type || !data) continue;
    planes.planes[*planes::PlaneKindIndex(*type)] = *data;
  }
  const planes::Image image = planes::CompositeImage(planes, {});
  std::error_code error;
  // A failure to create the folder is ignored here; the file write that follows reports what went
  // wrong.
  std::filesystem::create_directories(folder, error);
  return png::WritePngFile(folder / PrintedSideFileName(side), image.View());
}

}  // namespace zk::emu
