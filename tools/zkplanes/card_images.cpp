/*
 * Turns one side's spooled ink planes into images. PlaneImage shows a single plane in grey with
 * ink dark. CompositeImage mixes the yellow, magenta, cyan and black planes into an RGB picture of
 * the page as printed. kPlaneKinds fixes the slot of every plane kind, and SidePlanes,
 * SidePlaneViews and PlaneKindIndex all use those slots, so a plane is found by the same index
 * everywhere. The SidePlanes overload of CompositeImage only wraps its vectors as spans and hands
 * them to the view overload.
 */
#include "tools/zkplanes/card_images.h"

#include <algorithm>

namespace zk::planes {

namespace {

using spool::kPlaneBytes;
using spool::kPlaneRowBytes;
using spool::kPlaneRows;

// a × b / 255, rounded: the share of light two inks let through.
constexpr std::uint8_t Through(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

}  // namespace

// A linear scan over the seven kinds that returns the first slot whose type matches.
std::optional<std::size_t> PlaneKindIndex(spool::SpoolRecordType type) {
  for (std::size_t i = 0; i < kPlaneKinds.size(); ++i) {
    if (kPlaneKinds[i].type == type) return i;
  }
  return std::nullopt;
}

bool SidePlanes::Empty() const {
  return std::all_of(planes.begin(), planes.end(), [](const auto& plane) { return plane.empty(); });
}

void SidePlanes::Clear() {
  for (auto& plane : planes) plane.clear();
}

Image PlaneImage(std::span<const std::uint8_t> plane) {
  Image image{.width = kPlaneRowBytes, .height = kPlaneRows, .format = png::PixelFormat::kGrey, .pixels = {}};
  image.pixels.resize(kPlaneBytes);
  // Bytes past kPlaneBytes are ignored. Inverting with 255 - ink maps no ink (0) to white (255)
  // and full ink (255) to black.
  std::transform(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(std::min(plane.size(), kPlaneBytes)),
                 image.pixels.begin(), [](std::uint8_t ink) { return static_cast<std::uint8_t>(255 - ink); });
  return image;
}

Image CompositeImage(const SidePlanes& side, SideLayout layout) {
  SidePlaneViews views;
  std::copy(side.planes.begin(), side.planes.end(), views.planes.begin());
  return CompositeImage(views, layout);
}

Image CompositeImage(const SidePlaneViews& side, SideLayout layout) {
  const image::PageSize page = image::PageSizeOf(layout.orientation);
  Image image{.width = static_cast<std::uint32_t>(page.width),
              .height = static_cast<std::uint32_t>(page.height),
              .format = png::PixelFormat::kRgb,
              .pixels = {}};
  image.pixels.resize(kPlaneBytes * 3);

  const auto plane = [&](spool::SpoolRecordType type) -> std::span<const std::uint8_t> {
    // The dereference relies on the type being in kPlaneKinds, which holds for the four colour
    // types looked up below.
    return side.planes[*PlaneKindIndex(type)];
  };
  const auto yellow = plane(spool::SpoolRecordType::REC_PLANE_Y);
  const auto magenta = plane(spool::SpoolRecordType::REC_PLANE_M);
  const auto cyan = plane(spool::SpoolRecordType::REC_PLANE_C);
  const auto black = plane(spool::SpoolRecordType::REC_PLANE_K);
  const auto light = [](std::span<const std::uint8_t> ink, std::size_t at) -> unsigned {
    // Light passed is 255 minus the ink. A position past the end of a plane, including any
    // position of an empty plane, counts as no ink, so a side without a black plane still
    // composites.
    return at < ink.size() ? 255u - ink[at] : 255u;
  };

  auto out = image.pixels.begin();
  for (std::int64_t y = 0; y < page.height; ++y) {
    for (std::int64_t x = 0; x < page.width; ++x) {
      std::size_t at = *image::PagePixelToPlane(layout.orientation, x, y);
      if (layout.turned) at = kPlaneBytes - 1 - at;  // the turn reverses the plane's bytes
      // Black's light scales each colour channel. Cyan with no ink (light 255) under black ink 128
      // (light 127) gives Through(255, 127) = (32385 + 127) / 255 = 127. Red comes from cyan,
      // green from magenta and blue from yellow.
      const unsigned underBlack = light(black, at);
      *out++ = Through(light(cyan, at), underBlack);
      *out++ = Through(light(magenta, at), underBlack);
      *out++ = Through(light(yellow, at), underBlack);
    }
  }
  return image;
}

}  // namespace zk::planes
