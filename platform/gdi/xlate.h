// Translating pixel indexes through an XLATEOBJ inside the engine.
#pragma once

#include "platform/gdi/objects.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace zk::gdi::detail {

// NULL and trivial objects leave the values as they are.
void Translate(const XLATEOBJ* xlate, std::span<ULONG> values);
ULONG Translate(const XLATEOBJ* xlate, ULONG value);

// When the object only moves the bytes of a 24-bit index: for each byte of
// the destination index, the byte of the source index it takes. NULL and
// trivial objects give 0, 1, 2.
std::optional<std::array<std::size_t, 3>> ByteOrder24(const XLATEOBJ* xlate);

}  // namespace zk::gdi::detail
