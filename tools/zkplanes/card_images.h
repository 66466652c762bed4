// The images of one card side: each plane as it is sent, and the side as it
// looks once printed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "driver/graphics/image/page_geometry.h"
#include "spoolstream/spool_record.h"
#include "platform/image/png_writer.h"

namespace zk::planes {

// The plane records in the order a page writes them, with the name each
// plane's image file carries.
struct PlaneKind {
  spool::SpoolRecordType type;
  std::string_view name;
};

inline constexpr std::array<PlaneKind, 7> kPlaneKinds{{
    {spool::SpoolRecordType::REC_PLANE_Y, "yellow"},
    {spool::SpoolRecordType::REC_PLANE_M, "magenta"},
    {spool::SpoolRecordType::REC_PLANE_C, "cyan"},
    {spool::SpoolRecordType::REC_PLANE_K, "black"},
    {spool::SpoolRecordType::REC_PLANE_SECURITY, "security"},
    {spool::SpoolRecordType::REC_PLANE_OVERLAY, "overlay"},
    {spool::SpoolRecordType::REC_PLANE_MASK, "mask"},
}};

// The index into kPlaneKinds of a plane record type; nullopt for any other.
std::optional<std::size_t> PlaneKindIndex(spool::SpoolRecordType type);

// The planes of one side, gathered from all of its pages; each kPlaneBytes
// long, or empty when the side has no such plane.
struct SidePlanes {
  std::array<std::vector<std::uint8_t>, kPlaneKinds.size()> planes;

  bool Empty() const;
  void Clear();
};

// The same planes where they already are.
struct SidePlaneViews {
  std::array<std::span<const std::uint8_t>, kPlaneKinds.size()> planes;
};

// How the side was laid into its planes: the job's orientation and whether
// the side was turned by 180 degrees.
struct SideLayout {
  image::PageOrientation orientation = image::PageOrientation::kLandscape;
  bool turned = false;
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  png::PixelFormat format = png::PixelFormat::kGrey;
  std::vector<std::uint8_t> pixels;

  png::ImageView View() const { return {width, height, format, pixels}; }
};

// A plane as sent, one plane row per image row, in grey with ink dark.
Image PlaneImage(std::span<const std::uint8_t> plane);

// The side as printed, upright as the application drew it: white card,
// yellow, magenta and cyan ink subtracting from it, black ink over them.
// Overlay, security and mask planes are not visible colour and are left to
// their own images.
Image CompositeImage(const SidePlaneViews& side, SideLayout layout);
Image CompositeImage(const SidePlanes& side, SideLayout layout);

}  // namespace zk::planes
