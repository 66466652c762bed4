// The logo the wizard's pages show in their owner-drawn button 2001
// (bitmap resource 3001), and the page font of the Japanese build.
#pragma once

#include "platform/windows/owner_draw.h"

#include <initializer_list>

namespace zk::setup {

inline constexpr int kLogoButton = 2001;
inline constexpr int kLogoBitmap = 3001;

// Draws the logo at the item's top-left corner at its own size, squeezed
// into the item where it is larger.
void DrawLogo(const DRAWITEMSTRUCT& item);

// A page's font: in the Japanese build made on the page's first display
// ("MS UI Gothic", height 12) and given to the listed controls, kept until
// the page is destroyed; in the English build nothing.
class PageFont {
 public:
  PageFont() = default;
  ~PageFont() { Release(); }
  PageFont(const PageFont&) = delete;
  PageFont& operator=(const PageFont&) = delete;

  void Apply(HWND page, std::initializer_list<int> controls);
  void Release();
  HFONT Font() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

}  // namespace zk::setup
