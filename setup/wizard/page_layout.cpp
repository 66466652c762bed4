/*
 * Builds wizard page templates from the build's texts: the shared frame with its font and optional
 * logo, the hint line, and single controls.
 */
#include "setup/wizard/page_layout.h"

#include "setup/wizard/setup_app.h"
#include "setup/wizard/wizard_logo.h"

namespace zk::setup {

DialogTemplate PageFrame(bool withLogo) {
  DialogTemplate frame;
  // The font face comes from the build's texts, so the page dialog units follow that font.
  frame.fontFace = std::u16string(TheApp().Texts().fontFace);
  frame.pointSize = 9;
  frame.style = WS_CHILD | DS_SETFONT;
  frame.cx = 286;
  frame.cy = 190;
  if (withLogo) {
    frame.items.push_back(
        PageItem(ControlClass::kButton, kLogoButton, BS_OWNERDRAW | WS_DISABLED, 10, 10, 80, 100, u"Logo"));
  }
  return frame;
}

DialogItem HintItem(int id) {
  const auto& texts = TheApp().Texts();
  // Only the hint's top and height vary with the build's texts.
  return PageItem(ControlClass::kStatic, id, SS_LEFT | SS_SUNKEN, 10, texts.hintY, 270, texts.hintHeight);
}

DialogItem PageItem(ControlClass kind, int id, DWORD style, int x, int y, int cx, int cy, std::u16string_view text) {
  DialogItem item;
  item.controlClass = kind;
  item.id = id;
  // An empty text is replaced by the build's text for the id, so callers pass u" " to keep a
  // control blank.
  item.text = std::u16string(text.empty() ? TheApp().Texts().Control(id) : text);
  item.style = style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

}  // namespace zk::setup
