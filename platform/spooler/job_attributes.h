// The job attributes a print processor asks of a printer driver. Levels 1 to
// 4 are each the one before with fields added at its end, so one block of
// the last level describes them all: a level's block is its first bytes.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

struct ATTRIBUTE_INFO_4 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
  SHORT dmPrintQuality;
  SHORT dmYResolution;
  DWORD dwDuplexFlags;
  DWORD dwNupDirection;
  DWORD dwBookletFlags;
  DWORD dwScalingPercentX;
  DWORD dwScalingPercentY;
};

static_assert(sizeof(ATTRIBUTE_INFO_4) == 56);

// The bytes of the level's block; 0 for a level other than 1 to 4.
constexpr std::size_t AttributeInfoSize(DWORD level) {
  switch (level) {
    case 1:  // up to the copies
      return offsetof(ATTRIBUTE_INFO_4, dwColorOptimization);
    case 2:  // and the colour optimisation
      return offsetof(ATTRIBUTE_INFO_4, dmPrintQuality);
    case 3:  // and the print quality and Y resolution
      return offsetof(ATTRIBUTE_INFO_4, dwDuplexFlags);
    case 4:
      return sizeof(ATTRIBUTE_INFO_4);
    default:
      return 0;
  }
}
static_assert(AttributeInfoSize(1) == 28 && AttributeInfoSize(2) == 32 && AttributeInfoSize(3) == 36);
