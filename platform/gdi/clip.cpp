/*
 * Builds the engine's clip objects and turns them into rectangles for drawing. ClipImpl extends
 * CLIPOBJ with its rectangle list and enumeration state, so a CLIPOBJ* handed out can be cast
 * back, and ClipObject owns one. Region turns its input into disjoint bands through DisjointUnion,
 * and DrawRects cuts a drawing area by a clip. CLIPOBJ_cEnumStart prepares an ordered copy of the
 * rectangles, and each CLIPOBJ_bEnum call carries on where the last one stopped, so cEnumStart
 * must come first. Each new clip gets the next iUniq.
 */
#include "platform/gdi/clip.h"

#include "platform/gdi/clip_object.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace zk::gdi {
namespace detail {

// A CLIPOBJ* may be cast to ClipImpl* only when MakeClip made the object.
struct ClipImpl : CLIPOBJ {
  std::vector<RECTL> rects;        // disjoint, top to bottom, left to right
  std::vector<RECTL> enumeration;  // in the order asked for
  std::size_t next = 0;
};

namespace {

// Far enough out to hold any surface, small enough that offsets never overflow.
constexpr LONG kUnbounded = 1 << 27;

// The atomic counter gives distinct values even when clips are made concurrently; the first is 1.
ULONG NextClipUniq() {
  static std::atomic<ULONG> counter{1};
  return counter++;
}

std::unique_ptr<ClipImpl> MakeClip(BYTE complexity, const RECTL& bounds) {
  auto impl = std::make_unique<ClipImpl>();
  static_cast<CLIPOBJ&>(*impl) =
      CLIPOBJ{NextClipUniq(), bounds, complexity, complexity == DC_COMPLEX ? FC_COMPLEX : FC_RECT,
              TC_RECTANGLES, 0};
  return impl;
}

}  // namespace

// Cuts the plane at every top and bottom edge and merges the spans inside each band. {0,0,10,10}
// and {5,5,15,15} give edges 0,5,10,15 and bands [0,5) with span 0..10, [5,10) with 0..15 and
// [10,15) with 5..15: three rectangles.
std::vector<RECTL> DisjointUnion(std::span<const RECTL> rects) {
  std::vector<LONG> edges;
  for (const RECTL& r : rects) {
    if (IsEmpty(r)) continue;
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::ranges::sort(edges);
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<RECTL> out;
  std::vector<std::pair<LONG, LONG>> spans;
  std::vector<std::pair<LONG, LONG>> previous;
  std::size_t previousStart = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const LONG y0 = edges[i];
    const LONG y1 = edges[i + 1];
    spans.clear();
    for (const RECTL& r : rects) {
      if (!IsEmpty(r) && r.top <= y0 && r.bottom >= y1) spans.emplace_back(r.left, r.right);
    }
    std::ranges::sort(spans);
    std::vector<std::pair<LONG, LONG>> merged;
    for (const auto& s : spans) {
      // Touching spans merge too, because of <=: 0..5 and 5..8 become 0..8.
      if (!merged.empty() && s.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, s.second);
      } else {
        merged.push_back(s);
      }
    }
    // A band with the same spans as the one just above it extends it.
    const bool extends = !merged.empty() && merged == previous && previousStart < out.size() &&
                         out.back().bottom == y0;
    if (extends) {
      for (std::size_t k = previousStart; k < out.size(); ++k) out[k].bottom = y1;
      continue;
    }
    previousStart = out.size();
    for (const auto& s : merged) out.push_back({s.first, y0, s.second, y1});
    previous = std::move(merged);
  }
  return out;
}

std::vector<RECTL> DrawRects(const CLIPOBJ* clip, const RECTL& area, const RECTL& bounds) {
  const RECTL limit = Intersect(area, bounds);
  std::vector<RECTL> out;
  if (IsEmpty(limit)) return out;
  // A trivial clip keeps the whole limit, and DC_RECT uses only rclBounds.
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
    out.push_back(limit);
  } else if (clip->iDComplexity == DC_RECT) {
    const RECTL r = Intersect(limit, clip->rclBounds);
    if (!IsEmpty(r)) out.push_back(r);
  } else {
    // The parts are disjoint, so their cuts with the limit stay disjoint.
    for (const RECTL& c : static_cast<const ClipImpl*>(clip)->rects) {
      const RECTL r = Intersect(limit, c);
      if (!IsEmpty(r)) out.push_back(r);
    }
  }
  return out;
}

}  // namespace detail

ClipObject::ClipObject(std::unique_ptr<detail::ClipImpl> impl) : impl_(std::move(impl)) {}
ClipObject::ClipObject(ClipObject&&) noexcept = default;
ClipObject& ClipObject::operator=(ClipObject&&) noexcept = default;
ClipObject::~ClipObject() = default;

CLIPOBJ* ClipObject::get() const { return impl_.get(); }
std::span<const RECTL> ClipObject::Rects() const { return impl_->rects; }

ClipObject ClipObject::Trivial() {
  using detail::kUnbounded;
  return ClipObject(
      detail::MakeClip(DC_TRIVIAL, {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded}));
}

ClipObject ClipObject::Rect(const RECTL& rect) {
  auto impl = detail::MakeClip(DC_RECT, rect);
  // An empty rectangle leaves rects empty; DrawRects reads rclBounds, not rects, for DC_RECT.
  if (!detail::IsEmpty(rect)) impl->rects.push_back(rect);
  return ClipObject(std::move(impl));
}

ClipObject ClipObject::Region(std::span<const RECTL> rects) {
  auto parts = detail::DisjointUnion(rects);
  // Zero or one part becomes a rectangle clip, and empty input becomes the empty rectangle
  // 0,0,0,0.
  if (parts.size() <= 1) return Rect(parts.empty() ? RECTL{0, 0, 0, 0} : parts.front());
  RECTL bounds = parts.front();
  for (const RECTL& r : parts) {
    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top),
              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  }
  auto impl = detail::MakeClip(DC_COMPLEX, bounds);
  impl->rects = std::move(parts);
  return ClipObject(std::move(impl));
}

}  // namespace zk::gdi

using zk::gdi::detail::ClipImpl;

extern "C" ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL /*bAll*/, ULONG iType, ULONG iDirection,
                                    ULONG cLimit) {
  // Only rectangles are enumerated, and bAll is ignored.
  if (pco == nullptr || iType != CT_RECTANGLES) return 0;
  auto& impl = static_cast<ClipImpl&>(*pco);
  impl.next = 0;
  if (pco->iDComplexity != DC_COMPLEX) {
    // A non-complex clip enumerates its bounds, which for a trivial clip is the ±kUnbounded
    // square.
    impl.enumeration.assign(1, pco->rclBounds);
    if (zk::gdi::detail::IsEmpty(pco->rclBounds)) impl.enumeration.clear();
  } else {
    impl.enumeration = impl.rects;
    const bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
    const bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
    // The stable sort keeps the band order among equal keys; CD_ANY keeps the stored order.
    if (iDirection != CD_ANY) {
      std::ranges::stable_sort(impl.enumeration, [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
        return left ? a.left > b.left : a.left < b.left;
      });
    }
  }
  const auto count = static_cast<ULONG>(impl.enumeration.size());
  // A count above cLimit is reported as exceeded, but the enumeration is prepared all the same.
  return count <= cLimit ? count : CLIPOBJ_ENUM_LIMIT_EXCEEDED;
}

extern "C" BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  if (pco == nullptr || pul == nullptr || cj < sizeof(ULONG)) return FALSE;
  auto& impl = static_cast<ClipImpl&>(*pco);
  const std::size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  // Each call returns at most as many rectangles as fit in cj bytes after the count field.
  const std::size_t n = std::min(room, impl.enumeration.size() - impl.next);
  auto* bytes = reinterpret_cast<BYTE*>(pul);
  const auto c = static_cast<ULONG>(n);
  std::memcpy(bytes, &c, sizeof c);
  if (n > 0) {
    std::memcpy(bytes + offsetof(ENUMRECTS, arcl), impl.enumeration.data() + impl.next,
                n * sizeof(RECTL));
  }
  impl.next += n;
  // TRUE means more remain. Five rectangles with room for two give TRUE, TRUE, then FALSE with
  // one.
  return n > 0 && impl.next < impl.enumeration.size() ? TRUE : FALSE;
}
