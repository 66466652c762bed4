// Colour-translation objects the engine hands to drivers: from the source's
// pixel indexes to the destination's.
#pragma once

#include "platform/gdi/objects.h"

#include <memory>
#include <optional>
#include <vector>

namespace zk::gdi {

namespace detail {
struct XlateImpl;
}

class XlateObject {
 public:
  // Source indexes are destination indexes.
  static XlateObject Identity();
  // Source index i becomes table[i]; indexes past the table become 0.
  static XlateObject FromTable(std::vector<ULONG> table);
  // Between two palettes of EngCreatePalette; empty for an unknown handle.
  // An indexed source gets a table.
  static std::optional<XlateObject> FromPalettes(HPALETTE source, HPALETTE destination);

  XlateObject(XlateObject&&) noexcept;
  XlateObject& operator=(XlateObject&&) noexcept;
  ~XlateObject();

  XLATEOBJ* get() const;

 private:
  explicit XlateObject(std::unique_ptr<detail::XlateImpl> impl);
  std::unique_ptr<detail::XlateImpl> impl_;
};

}  // namespace zk::gdi
