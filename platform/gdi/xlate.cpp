/*
 * Builds colour-translation objects and translates pixel indexes through them. Convert picks one
 * of four ways: unchanged for trivial objects, a table lookup, a byte move between direct palettes
 * whose channels are all 8 bits, or a round trip through RGB. FromPalettes works out the byte
 * moves first, then fills a table for an indexed source by calling Convert on each entry before
 * setting XO_TABLE. Direct palettes that describe alike become trivial. Translate and the exported
 * XLATEOBJ_ functions check the flags and then use the table, the moves or Convert.
 */
#include "platform/gdi/xlate.h"

#include "platform/gdi/engine.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/xlate_object.h"

#include <algorithm>
#include <array>
#include <optional>
#include <atomic>
#include <cstring>

namespace zk::gdi {
namespace detail {

// A channel of 8 bits in both palettes moves as a whole byte.
struct ChannelMove {
  int from = 0;  // the channel's shift in the source index
  int to = 0;    // and in the destination index
};
using ChannelMoves = std::array<ChannelMove, 3>;

struct XlateImpl : XLATEOBJ {
  std::shared_ptr<Palette> source;
  std::shared_ptr<Palette> destination;
  std::vector<ULONG> table;
  std::optional<ChannelMoves> moves;  // between direct palettes of 8-bit channels

  // Sends each channel's byte to its destination shift. Source shifts 16, 8, 0 going to 0, 8, 16
  // turn 0x112233 into 0x332211. Callers must check that moves is set first.
  ULONG Move(ULONG index) const {
    const ChannelMoves& m = *moves;
    return (((index >> m[0].from) & 0xFFu) << m[0].to) | (((index >> m[1].from) & 0xFFu) << m[1].to) |
           (((index >> m[2].from) & 0xFFu) << m[2].to);
  }

  ULONG Convert(ULONG index) const {
    if (flXlate & XO_TRIVIAL) return index;
    // Indexes past the table give 0.
    if (flXlate & XO_TABLE) return index < table.size() ? table[index] : 0;
    // Without both palettes, the index passes through unchanged.
    if (!source || !destination) return index;
    if (moves) return Move(index);
    return destination->FromRgb(source->ToRgb(index));
  }
};

namespace {

ULONG NextXlateUniq() {
  static std::atomic<ULONG> counter{1};
  return counter++;
}

std::unique_ptr<XlateImpl> MakeImpl(FLONG flags) {
  auto impl = std::make_unique<XlateImpl>();
  // The fields are set in XLATEOBJ order: iUniq, flXlate, the source and destination types, the
  // entry count and the table pointer. The last four are zero until set.
  static_cast<XLATEOBJ&>(*impl) = XLATEOBJ{NextXlateUniq(), flags, 0, 0, 0, nullptr};
  return impl;
}

std::optional<ChannelMoves> MovesOf(const Palette& source, const Palette& destination) {
  // Moves apply only when both palettes are direct and all three channels are 8 bits wide. Any
  // narrower channel needs the RGB path.
  if (source.Mode() == PAL_INDEXED || destination.Mode() == PAL_INDEXED) return std::nullopt;
  ChannelMoves moves;
  for (std::size_t c = 0; c < moves.size(); ++c) {
    const ChannelField& from = source.Fields()[c];
    const ChannelField& to = destination.Fields()[c];
    if (from.width != 8 || to.width != 8) return std::nullopt;
    moves[c] = {from.shift, to.shift};
  }
  return moves;
}

// Must run after the table reaches its final size, since pulXlate points into the vector's
// storage.
void AttachTable(XlateImpl& impl) {
  impl.cEntries = static_cast<ULONG>(impl.table.size());
  impl.pulXlate = impl.table.data();
}

}  // namespace

void Translate(const XLATEOBJ* xlate, std::span<ULONG> values) {
  // Table objects are served from cEntries and pulXlate alone. Other non-trivial objects are cast
  // to XlateImpl, so they must come from XlateObject.
  if (xlate == nullptr || (xlate->flXlate & XO_TRIVIAL)) return;
  if (xlate->flXlate & XO_TABLE) {
    for (ULONG& v : values) v = v < xlate->cEntries ? xlate->pulXlate[v] : 0;
    return;
  }
  const auto& impl = static_cast<const XlateImpl&>(*xlate);
  if (impl.moves) {
    for (ULONG& v : values) v = impl.Move(v);
    return;
  }
  for (ULONG& v : values) v = impl.Convert(v);
}

// order[d] is the source byte that destination byte d takes, so moves 16→0, 8→8 and 0→16 give {2,
// 1, 0}. Shifts must be whole bytes within the low three. The 3 left in an unfilled slot rejects
// two channels landing on the same byte.
std::optional<std::array<std::size_t, 3>> ByteOrder24(const XLATEOBJ* xlate) {
  if (xlate == nullptr || (xlate->flXlate & XO_TRIVIAL)) return std::array<std::size_t, 3>{0, 1, 2};
  if (xlate->flXlate & XO_TABLE) return std::nullopt;
  const auto& impl = static_cast<const XlateImpl&>(*xlate);
  if (!impl.moves) return std::nullopt;
  std::array<std::size_t, 3> order{3, 3, 3};
  for (const ChannelMove& m : *impl.moves) {
    if (m.from % 8 != 0 || m.to % 8 != 0 || m.from > 16 || m.to > 16) return std::nullopt;
    order[static_cast<std::size_t>(m.to / 8)] = static_cast<std::size_t>(m.from / 8);
  }
  if (std::ranges::find(order, std::size_t{3}) != order.end()) return std::nullopt;
  return order;
}

ULONG Translate(const XLATEOBJ* xlate, ULONG value) {
  Translate(xlate, std::span<ULONG>(&value, 1));
  return value;
}

}  // namespace detail

XlateObject::XlateObject(std::unique_ptr<detail::XlateImpl> impl) : impl_(std::move(impl)) {}
XlateObject::XlateObject(XlateObject&&) noexcept = default;
XlateObject& XlateObject::operator=(XlateObject&&) noexcept = default;
XlateObject::~XlateObject() = default;

XLATEOBJ* XlateObject::get() const { return impl_.get(); }

XlateObject XlateObject::Identity() { return XlateObject(detail::MakeImpl(XO_TRIVIAL)); }

XlateObject XlateObject::FromTable(std::vector<ULONG> table) {
  auto impl = detail::MakeImpl(XO_TABLE);
  impl->table = std::move(table);
  detail::AttachTable(*impl);
  return XlateObject(std::move(impl));
}

std::optional<XlateObject> XlateObject::FromPalettes(HPALETTE source, HPALETTE destination) {
  auto src = detail::FindPalette(source);
  auto dst = detail::FindPalette(destination);
  if (!src || !dst) return std::nullopt;
  auto impl = detail::MakeImpl(0);
  impl->iSrcType = static_cast<USHORT>(src->Mode());
  impl->iDstType = static_cast<USHORT>(dst->Mode());
  impl->source = src;
  impl->destination = dst;
  // The moves are found before the table so that Convert below can use them.
  impl->moves = detail::MovesOf(*src, *dst);
  if (src->Mode() == PAL_INDEXED) {
    const auto colors = src->Describe();
    impl->table.resize(colors.size());
    // flXlate is still 0 at this point, so Convert takes the moves or the RGB path rather than the
    // half-built table. The table gets one entry per source colour.
    for (ULONG i = 0; i < colors.size(); ++i) impl->table[i] = impl->Convert(i);
    impl->flXlate = XO_TABLE;
    detail::AttachTable(*impl);
  } else if (src->Mode() == dst->Mode() &&
             std::ranges::equal(src->Describe(), dst->Describe())) {
    impl->flXlate = XO_TRIVIAL;
  }
  return XlateObject(std::move(impl));
}

}  // namespace zk::gdi

using zk::gdi::detail::XlateImpl;

extern "C" ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  return zk::gdi::detail::Translate(pxlo, iColor);
}

extern "C" ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  // Only table objects expose a vector.
  return pxlo != nullptr && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr;
}

extern "C" ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL) ||
      (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) {
    return 0;
  }
  const auto& impl = static_cast<const XlateImpl&>(*pxlo);
  const auto& palette = iPal == XO_SRCPALETTE ? impl.source : impl.destination;
  if (!palette) return 0;
  const auto entries = palette->Describe();
  // A null buffer asks for the entry count. Otherwise at most cPal entries are copied and that
  // number is returned.
  if (pPal == nullptr) return static_cast<ULONG>(entries.size());
  const ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(entries.size()));
  std::memcpy(pPal, entries.data(), n * sizeof(ULONG));
  return n;
}
