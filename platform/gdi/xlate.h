// Translating pixel indexes through an XLATEOBJ inside the engine.
#pragma once

#include "platform/gdi/objects.h"

#include <span>

namespace zk::gdi::detail {

// NULL and trivial objects leave the values as they are.
void Translate(const XLATEOBJ* xlate, std::span<ULONG> values);
ULONG Translate(const XLATEOBJ* xlate, ULONG value);

}  // namespace zk::gdi::detail
