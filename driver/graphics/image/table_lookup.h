// Every byte of a plane through a 256-entry table, in place. Processors with
// byte permutes over two registers (AVX-512 VBMI) look up 64 bytes with two
// permutes and a blend; the others go eight bytes a word.
#pragma once

#include <cstdint>

#include "driver/colour/tone_tables.h"
#include "driver/graphics/image/planes.h"

namespace zk::image {

enum class LookupSet : std::uint8_t { kPortable, kAvx512Vbmi };

// The widest set this processor runs.
LookupSet BestLookupSet();

// `set` must be one the processor runs.
void LookUpInPlace(const ToneTable& table, PlaneSpan bytes, LookupSet set = BestLookupSet());

}  // namespace zk::image
