/*
 * Computes a device's derived settings from its settings record. Resolutions come from the model
 * tables by resolution index, halftone table types are set for the two mono modes only, and colour
 * kind and render flags come from the option words. Buffer sizes are fixed. SelectHalftone then
 * gives any table without a type the built-in 8 x 8 matrix. When table B has no type, it also
 * takes the model's default halftone info and colour adjustment.
 */
#include "driver/graphics/core/derived_settings.h"

#include <algorithm>

#include "driver/graphics/core/output_buffer.h"
#include "driver/settings/defaults.h"
#include "driver/settings/model_tables.h"

namespace zk::graphics {

namespace {

// The driver's halftone-table list, by halftone index: the type of table A
// and of table B. Only colour modes 0 and 1 select from it, and those never
// get a surface, so no row carries threshold data of its own.
struct HalftoneListRow {
  DWORD firstType;
  DWORD secondType;
};
constexpr std::array<HalftoneListRow, 4> kHalftoneList{{
    {kHalftoneSingle, kHalftoneSingle},
    {kHalftoneMatrix8, kHalftoneMatrix8},
    {kHalftoneMatrix8, kHalftoneMatrix8},
    {kHalftoneCells, kHalftoneCells},
}};
// Stops the build when the list's length and the settings' highest halftone index disagree.
static_assert(kHalftoneList.size() == settings::kMaxHalftoneIndex + 1);

bool IsMonoMode(DWORD colorMode) { return colorMode == 0 || colorMode == 1; }
bool IsColourMode(DWORD colorMode) { return colorMode == 2 || colorMode == 3; }

// A Matrix8 table holding the 64 built-in thresholds in its first bytes; the other bytes of its
// 1024 stay zero.
HalftoneTable BuiltInMatrix() {
  HalftoneTable table;
  table.type = kHalftoneMatrix8;
  std::copy(kBuiltInThresholds.begin(), kBuiltInThresholds.end(), table.data.begin());
  return table;
}

}  // namespace

const std::array<std::uint8_t, 64> kBuiltInThresholds{
    248, 242, 200, 32,  12,  8,   72,  160,  //
    224, 232, 192, 40,  16,  24,  64,  168,  //
    176, 184, 144, 96,  48,  56,  104, 136,  //
    92,  84,  116, 132, 220, 212, 156, 124,  //
    12,  8,   76,  164, 248, 242, 204, 36,   //
    20,  28,  68,  172, 228, 236, 196, 44,   //
    52,  60,  108, 140, 180, 188, 148, 100,  //
    216, 208, 152, 120, 88,  80,  112, 128,
};

// Bytes of the 1024-byte data array a table type uses; 0 for None and for any unknown type.
std::size_t HalftoneTableBytes(DWORD type) {
  switch (type) {
    case kHalftoneSingle:
      return 1;
    case kHalftoneCells:
    case kHalftoneMatrix16:
      return 256;
    case kHalftoneMatrix8:
      return 64;
    case kHalftoneCells8:
      return 264;
    default:
      return 0;
  }
}

DWORD ColourKindOf(const settings::DriverOptions& options) {
  switch (options.colorMode) {
    case 0:
      return kColourKindMono;
    case 1:
      return kColourKindGrey;
    case 2:
    case 3:
      // A nonzero option word 2 means blue-first pixels: mode 2 with word 2 set to 1 gives kind 3.
      return options.optionWord2 != 0 ? kColourKindBgr : kColourKindRgb;
    default:
      // A stored record may hold another mode; such a device gets no surface.
      return kColourKindMono;
  }
}

// Example: mode 0 with option word 1 set gives 0x50 | 0x01 = 0x51. Mode 3 with word 3 = 1 and word
// 7 = 2 gives 0x40 | 0x100 | 0x40000 = 0x40140. A mode outside 0..3 gets no base bits, and
// rectangle tracking needs word 5 to be 0.
DWORD RenderFlagsOf(const settings::DriverOptions& options) {
  DWORD flags = 0;
  if (IsColourMode(options.colorMode)) {
    flags = kRenderColourBase;
  } else if (IsMonoMode(options.colorMode)) {
    flags = kRenderMonoBase | (options.optionWord1 != 0 ? kRenderMonoOption1 : 0);
  }
  if (options.optionWord3 == 1) flags |= kRenderTrackRows;
  if (options.optionWord3 == 2 && options.optionWord5 == 0) flags |= kRenderTrackRects;
  switch (options.optionWord7) {
    case 1:
      flags |= kRenderStretchKeep;
      break;
    case 2:
      flags |= kRenderStretchHalftone;
      break;
    case 3:
      flags |= kRenderStretchColour;
      break;
    default:
      break;
  }
  return flags;
}

DerivedSettings DeriveSettings(const settings::DriverSettingsRecord& record) {
  const settings::DriverOptions& options = record.devmode.options;
  DerivedSettings d;
  d.orientation = options.orientation;
  d.copies = options.copies;
  d.xResolution = settings::GetResolutionX(options.resolutionIndex);
  d.yResolution = settings::GetResolutionY(options.resolutionIndex);
  d.diagonal = settings::GetResolutionDiagonal(options.resolutionIndex);

  if (IsMonoMode(options.colorMode)) {
    // Colour modes leave both types as None, which SelectHalftone turns into the built-in matrix.
    // Table A takes its row's first type and table B its row's second, each through its own index.
    d.tableA.type = kHalftoneList[settings::UsableHalftoneIndex(options.halftoneIndex)].firstType;
    d.tableB.type = kHalftoneList[settings::UsableHalftoneIndex(options.secondHalftoneIndex)].secondType;
  }
  d.devHtInfo = record.privateData.devHtInfo;
  d.colorAdjustment = options.colorAdjustment;

  d.outputBufferSize = static_cast<DWORD>(kOutputBufferSize);
  d.surfaceKind = kSurfaceEngineBitmap;
  d.colourKind = ColourKindOf(options);
  d.renderFlags = RenderFlagsOf(options);
  d.trackerRectCount = 0;
  // Only the first scratch slot gets a size; the text slots grow as drawing needs.
  d.scratchSizes = {static_cast<DWORD>(kFirstScratchBytes), 0, 0, 0, 0};
  return d;
}

HalftoneInUse SelectHalftone(const DerivedSettings& derived) {
  HalftoneInUse inUse;
  // Tables A and B fall back independently, while the device info and colour adjustment follow
  // table B only.
  inUse.tableA = derived.tableA.type != kHalftoneNone ? derived.tableA : BuiltInMatrix();
  if (derived.tableB.type != kHalftoneNone) {
    inUse.tableB = derived.tableB;
    inUse.devHtInfo = derived.devHtInfo;
    inUse.colorAdjustment = derived.colorAdjustment;
  } else {
    inUse.tableB = BuiltInMatrix();
    inUse.devHtInfo = settings::Model().defaultHalftoneInfo;
    inUse.colorAdjustment = settings::Model().defaultColorAdjustment;
  }
  return inUse;
}

}  // namespace zk::graphics
