/*
 * Decodes a PRINTPROCESSOR_CAPS_1 value into ProcCapsInfo, turning the N-up bit mask into a list
 * of pages-per-sheet values that OffersNup searches.
 */
#include "driver/settings/proc_caps.h"

#include <algorithm>

#include "driver/settings/le_fields.h"

namespace zk::settings {

bool ProcCapsInfo::OffersNup(DWORD pagesPerSheet) const {
  // nupCount is clamped to the array size before the search.
  const auto end = nupValues.begin() + std::min<std::size_t>(nupCount, nupValues.size());
  return std::find(nupValues.begin(), end, pagesPerSheet) != end;
}

std::optional<ProcCapsInfo> DecodePrintProcessorCaps(std::span<const std::uint8_t> value) {
  if (value.size() < kPrintProcessorCaps1Size) return std::nullopt;
  if (le::Load<DWORD>(value, 0) != kPrintProcessorCapsLevel) return std::nullopt;
  const auto nupOptions = le::Load<DWORD>(value, 4);
  ProcCapsInfo caps;
  // Each set bit n adds n + 1 pages per sheet, in ascending order. For example, a mask of 0b1011
  // gives 1, 2 and 4. There are at most 32 entries, so the array never overflows.
  for (DWORD bit = 0; bit < 32; ++bit) {
    if (nupOptions & (DWORD{1} << bit)) caps.nupValues[caps.nupCount++] = bit + 1;
  }
  caps.pageOrderFlags = le::Load<DWORD>(value, 8);
  caps.booklet = (caps.pageOrderFlags & kBookletPageOrderBit) ? 1 : 0;
  caps.copies = le::Load<DWORD>(value, 12);
  return caps;
}

}  // namespace zk::settings
