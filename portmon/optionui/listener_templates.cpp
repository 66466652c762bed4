/*
 * Builds the option-UI listener's dialog templates in code and maps dialog kinds and ids to them.
 * Frame gives every dialog the same caption, font, popup style and 210x110 size. Question adds an
 * icon, three text lines and a row of buttons at y 80. The listener's frame and all five question
 * templates are built together on first use, in one function-local static, so the pointers
 * FindTemplate returns stay valid. The module instance is kept in an atomic, so it can be set from
 * the entry function and read from other threads.
 */
#include "portmon/optionui/listener_templates.h"

#include "portmon/common/opt_ui_records.h"
#include "product/product_build.h"

#include <array>
#include <atomic>

namespace zk::optionui {
namespace {

struct ButtonAt {
  int id;
  int x;
  bool disabled = false;
};

DialogTemplate Frame() {
  DialogTemplate frame;
  frame.caption = std::u16string(product::CurrentBuild().shown.optionUiCaption);
  frame.fontFace = u"Arial";
  frame.pointSize = 9;
  // Shown only once its texts are set.
  frame.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  frame.cx = 210;
  frame.cy = 110;
  return frame;
}

const char16_t* Caption(int id) {
  switch (id) {
    case kRetryButton:
      return u"Retry";
    case kCancelButton:
      return u"Cancel";
    default:
      // Any other id, kIgnoreButton included, gets the caption Ignore.
      return u"Ignore";
  }
}

// The first button is the default one.
DialogTemplate Question(std::initializer_list<ButtonAt> buttons) {
  DialogTemplate dialog = Frame();
  dialog.items = {
      {ControlClass::kStatic, kIconControl, u"", SS_ICON, 10, 10, 20, 20, kQuestionIcon},
      {ControlClass::kStatic, kMessageText, u"", 0, 40, 12, 160, 30},
      {ControlClass::kStatic, kPrinterLineText, u"", 0, 40, 42, 160, 12},
      {ControlClass::kStatic, kStatusLineText, u"", 0, 40, 54, 160, 12},
  };
  bool first = true;
  for (const ButtonAt& b : buttons) {
    // Every button keeps its tab stop, and one marked disabled also gets WS_DISABLED, as Retry
    // does in template 1003.
    const DWORD style = (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (b.disabled ? WS_DISABLED : 0);
    dialog.items.push_back({ControlClass::kButton, b.id, Caption(b.id), style, b.x, 80, 50, 16});
    first = false;
  }
  return dialog;
}

struct Templates {
  DialogTemplate listener = Frame();
  // Index i is template 1000 + i: 1000 Retry/Cancel, 1001 Cancel, 1002 Retry/Cancel/Ignore, 1003
  // Cancel with Retry disabled, 1004 Ignore.
  std::array<DialogTemplate, 5> questions = {
      Question({{kRetryButton, 50}, {kCancelButton, 110}}),
      Question({{kCancelButton, 80}}),
      Question({{kRetryButton, 20}, {kCancelButton, 80}, {kIgnoreButton, 140}}),
      Question({{kRetryButton, 50, true}, {kCancelButton, 110}}),
      Question({{kIgnoreButton, 80}}),
  };
};

const Templates& All() {
  static const Templates templates;
  return templates;
}

}  // namespace

std::optional<int> TemplateForKind(std::int32_t kind) {
  switch (kind) {
    case optui::kKindAll:
      return 1002;
    case optui::kKindCancel:
      return 1001;
    case optui::kKindRetryCancel:
    // Both retry/cancel kinds, watched or not, share template 1000.
    case optui::kKindRetryCancelWatched:
      return 1000;
    case optui::kKindCancelWatched:
      return 1003;
    case optui::kKindIgnore:
      return 1004;
    default:
      return std::nullopt;
  }
}

const DialogTemplate* FindTemplate(int id) {
  if (id == kListenerTemplate) return &All().listener;
  // Ids 1000-1004 index questions at id - 1000, so 1003 gives questions[3].
  if (id >= 1000 && id <= 1004) return &All().questions[static_cast<std::size_t>(id - 1000)];
  return nullptr;
}

namespace {
std::atomic<HINSTANCE> listenerInstance{nullptr};
}  // namespace

HINSTANCE ListenerInstance() { return listenerInstance.load(); }
void SetListenerInstance(HINSTANCE instance) { listenerInstance = instance; }

}  // namespace zk::optionui
