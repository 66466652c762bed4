// Edit fields: single or multi-line, read-only, password, with a limit on
// what the user may type. The text lives on the window; the field keeps its
// selection, limit and password character. WM_SETTEXT replaces the text
// whatever the limit and tells the parent (EN_CHANGE); typed characters
// replace the selection, stop at the limit (EN_MAXTEXT) and are refused on a
// read-only field. The caret keys move the caret, Shift growing the
// selection from where it began; in a multi-line field Home and End go to
// the ends of the caret's line (with Ctrl to the text's), Up and Down to
// the line above or below. A multi-line field shows its lines from a first
// one, scrolled by its own bar, the wheel and EM_LINESCROLL; the caret
// moved by the keyboard or typing comes into sight. The editing itself
// (field_editing.h) serves a combo box's field too.
#include "platform/windows/content_rows.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls/content_scroll.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/field_editing.h"
#include "platform/windows/window_info.h"
#include "platform/windows/window_place.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zk::windows::controls {
namespace {

inline constexpr std::size_t kDefaultLimit = 30000;

struct EditState {
  std::size_t limit = kDefaultLimit;
  std::size_t selStart = 0;
  std::size_t selEnd = 0;
  // Where the caret is: at selStart after a selection grown leftwards,
  // else at selEnd; the other end is the anchor Shift+arrows keep.
  bool caretAtStart = false;
  WCHAR passwordChar = 0;
  int top = 0;  // a multi-line field's first line shown
};

StateTable<EditState>& Edits() {
  static auto& table = *new StateTable<EditState>;
  return table;
}

bool HighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// What a field is: an edit field's style tells; a combo box's field is one
// line the user may change, whose parent hears CBN_EDITCHANGE alone.
struct FieldKind {
  bool edit = false;
  bool multiLine = false;
  bool readOnly = false;
  bool digitsOnly = false;
};

FieldKind KindOf(HWND window) {
  if (ControlClassOf(window) != ControlClass::kEdit) return {};
  const DWORD style = StyleOf(window);
  return {true, (style & ES_MULTILINE) != 0, (style & ES_READONLY) != 0, (style & ES_NUMBER) != 0};
}

bool MultiLine(HWND window) { return KindOf(window).multiLine; }

// Where line `line` of the text ends, before its break.
std::size_t LineEnd(const std::u16string& text, const std::vector<std::size_t>& starts, std::size_t line) {
  if (line + 1 >= starts.size()) return text.size();
  std::size_t end = starts[line + 1] - 1;  // the "\n"
  if (end > starts[line] && text[end - 1] == u'\r') --end;
  return end;
}

// The line that index `at` of the text lies on.
std::size_t LineAt(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

int ShownLines(HWND window) { return ShownRows(window, LineHeightOf(window), kFieldInsetTop); }

// Moves a multi-line field's first line shown by `move` (the first line,
// the line count, the caret's line, the lines shown: the new first line),
// kept in range, and shows it on the field's own bar.
template <class Move>
void ScrollEdit(HWND window, Move move) {
  if (!MultiLine(window)) return;
  const std::u16string text = TextOf(window);
  const auto starts = EditLineStarts(text);
  const int count = static_cast<int>(starts.size());
  const int shown = ShownLines(window);
  const int top = Edits().With(window, [&](EditState& s) {
    const std::size_t caret = std::min(s.caretAtStart ? s.selStart : s.selEnd, text.size());
    s.top = ClampTop(move(s.top, count, static_cast<int>(LineAt(starts, caret)), shown), count, shown);
    return s.top;
  });
  // A field's bar stays while its lines all show.
  if ((StyleOf(window) & WS_VSCROLL) != 0) ShowTopOnBar(window, top, count, shown, WhenRowsFit::kKeep);
}

// The caret's line comes into sight.
void ShowCaret(HWND window) {
  ScrollEdit(window, [](int top, int count, int caret, int shown) { return TopShowing(caret, top, count, shown); });
}

// Replaces the selection with `insert` as typing does: within the limit,
// never on a read-only field. Whether anything changed.
bool Replace(HWND window, std::u16string insert, bool honourLimit) {
  std::u16string text = TextOf(window);
  const auto [from, to, limit] = Edits().With(window, [&](EditState& s) {
    s.selStart = std::min(s.selStart, text.size());
    s.selEnd = std::clamp(s.selEnd, s.selStart, text.size());
    return std::tuple(s.selStart, s.selEnd, s.limit);
  });
  const std::size_t room = limit - std::min(limit, text.size() - (to - from));
  bool full = false;
  if (honourLimit && insert.size() > room) {
    insert.resize(room);
    full = true;
  }
  if (insert.empty() && from == to) {
    if (full && KindOf(window).edit) NotifyParent(window, EN_MAXTEXT);
    return false;
  }
  text.replace(from, to - from, insert);
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  const std::size_t caret = from + insert.size();
  Edits().With(window, [&](EditState& s) {
    s.selStart = s.selEnd = caret;
    s.caretAtStart = false;
  });
  ShowCaret(window);
  if (!KindOf(window).edit) {
    NotifyParent(window, CBN_EDITCHANGE);
    return true;
  }
  NotifyParent(window, EN_CHANGE);
  if (full) NotifyParent(window, EN_MAXTEXT);
  return true;
}

void Type(HWND window, WCHAR c) {
  const FieldKind kind = KindOf(window);
  if (kind.readOnly) return;
  if (c == VK_BACK) {
    // Nothing selected: the character before the caret goes, a surrogate
    // pair whole.
    const std::u16string text = TextOf(window);
    const bool empty = Edits().With(window, [&](EditState& s) {
      if (s.selStart == s.selEnd && s.selStart > 0 && s.selStart <= text.size()) {
        s.selStart -= s.selStart >= 2 && HighSurrogate(text[s.selStart - 2]) ? 2 : 1;
      }
      return s.selStart == s.selEnd;
    });
    if (!empty) Replace(window, u"", false);
    return;
  }
  if (c == u'\r') {
    if (kind.multiLine) Replace(window, u"\r\n", true);
    return;
  }
  if (c < 0x20) return;
  if (kind.digitsOnly && (c < u'0' || c > u'9')) return;
  Replace(window, std::u16string(1, c), true);
}

// Left, Right, Home or End moves the caret, never into a surrogate pair;
// in a multi-line field Home and End stay on the caret's line unless Ctrl
// is held, and Up and Down go to the line above or below, as many
// characters in as the line allows. With Shift the selection grows or
// shrinks from its anchor, without it the selection goes (Left and Right
// first to its own start or end).
void MoveCaret(HWND window, WPARAM key, bool shift, bool control) {
  const std::u16string text = TextOf(window);
  const bool lines = MultiLine(window);
  const auto starts = EditLineStarts(text);
  Edits().With(window, [&](EditState& s) {
    s.selEnd = std::min(s.selEnd, text.size());
    s.selStart = std::min(s.selStart, s.selEnd);
    const std::size_t anchor = s.caretAtStart ? s.selEnd : s.selStart;
    std::size_t at = s.caretAtStart ? s.selStart : s.selEnd;
    const std::size_t line = LineAt(starts, at);
    if (!shift && s.selStart != s.selEnd && (key == VK_LEFT || key == VK_RIGHT)) {
      at = key == VK_LEFT ? s.selStart : s.selEnd;
    } else if (key == VK_HOME) {
      at = lines && !control ? starts[line] : 0;
    } else if (key == VK_END) {
      at = lines && !control ? LineEnd(text, starts, line) : text.size();
    } else if (key == VK_UP || key == VK_DOWN) {
      if (key == VK_UP && line == 0) return;
      if (key == VK_DOWN && line + 1 >= starts.size()) return;
      const std::size_t to = key == VK_UP ? line - 1 : line + 1;
      at = std::min(starts[to] + (at - starts[line]), LineEnd(text, starts, to));
      if (at > starts[to] && HighSurrogate(text[at - 1])) --at;
    } else if (key == VK_LEFT && at > 0) {
      at -= at >= 2 && HighSurrogate(text[at - 2]) ? 2 : 1;
    } else if (key == VK_RIGHT && at < text.size()) {
      at += HighSurrogate(text[at]) && at + 1 < text.size() ? 2 : 1;
    }
    const std::size_t from = shift ? anchor : at;
    s.selStart = std::min(from, at);
    s.selEnd = std::max(from, at);
    s.caretAtStart = at < from;
  });
  ShowCaret(window);
}

// The up-down control with UDS_ARROWKEYS whose buddy the field is: the
// arrow keys in the field step it.
HWND ArrowKeysUpDown(HWND window) {
  for (HWND sibling : ChildrenOf(GetParent(window))) {
    if (ControlClassOf(sibling) == ControlClass::kUpDown && (StyleOf(sibling) & UDS_ARROWKEYS) != 0 &&
        reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == window) {
      return sibling;
    }
  }
  return nullptr;
}

std::size_t CaretOf(HWND window) {
  return Edits().Read(window, [](const EditState& s) { return s.caretAtStart ? s.selStart : s.selEnd; });
}

// The lines messages: EM_GETLINECOUNT, EM_LINEINDEX, EM_LINEFROMCHAR,
// EM_LINELENGTH and EM_GETLINE.
LRESULT LineMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::u16string text = TextOf(window);
  // A single-line field's one line is all of its text, breaks included.
  const bool multi = MultiLine(window);
  const auto starts = multi ? EditLineStarts(text) : std::vector<std::size_t>{0};
  const auto end = [&](std::size_t line) { return multi ? LineEnd(text, starts, line) : text.size(); };
  const bool caret = static_cast<LONG_PTR>(wParam) < 0;
  const std::size_t at = caret ? std::min(CaretOf(window), text.size()) : static_cast<std::size_t>(wParam);
  switch (message) {
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(starts.size());
    case EM_LINEINDEX: {
      const std::size_t line = caret ? LineAt(starts, at) : at;
      return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
    }
    case EM_LINEFROMCHAR:
      return static_cast<LRESULT>(LineAt(starts, std::min(at, text.size())));
    case EM_LINELENGTH: {
      const std::size_t line = LineAt(starts, std::min(at, text.size()));
      return static_cast<LRESULT>(end(line) - starts[line]);
    }
    case EM_GETLINE: {
      // A single-line field has only its line to give.
      const std::size_t line = multi ? at : 0;
      if (lParam == 0 || line >= starts.size()) return 0;
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      const std::size_t capacity = *reinterpret_cast<const WORD*>(buffer);
      const std::size_t count = std::min(end(line) - starts[line], capacity);
      std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(starts[line]), count, buffer);
      return static_cast<LRESULT>(count);
    }
    default:
      return 0;
  }
}

}  // namespace

void TypeIntoField(HWND field, WCHAR c) { Type(field, c); }

bool MoveInField(HWND field, WPARAM key, LPARAM modifiers) {
  const bool caretKey = key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END ||
                        ((key == VK_UP || key == VK_DOWN) && MultiLine(field));
  if (caretKey) MoveCaret(field, key, (modifiers & kShiftHeld) != 0, (modifiers & kControlHeld) != 0);
  return caretKey;
}

void PlaceFieldCaret(HWND field, std::size_t at) {
  SetFocus(field);
  SelectInField(field, static_cast<LONG_PTR>(at), static_cast<LONG_PTR>(at));
}

bool PasteIntoField(HWND field, std::u16string text) {
  if (KindOf(field).readOnly) return false;
  SetFocus(field);
  Edits().With(field, [](EditState& s) {
    s.selStart = 0;
    s.selEnd = static_cast<std::size_t>(-1);
  });
  Replace(field, std::move(text), true);
  return true;
}

void SelectInField(HWND field, LONG_PTR start, LONG_PTR end) {
  const std::size_t size = TextOf(field).size();
  const std::size_t to = end < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(end), size);
  const std::size_t from = start < 0 ? to : std::min<std::size_t>(static_cast<std::size_t>(start), size);
  Edits().With(field, [&](EditState& s) {
    s.selStart = std::min(from, to);
    s.selEnd = std::max(from, to);
    s.caretAtStart = to < from;
  });
}

std::pair<std::size_t, std::size_t> FieldSelection(HWND field) {
  const auto state = Edits().Copy(field).value_or(EditState{});
  const std::size_t size = TextOf(field).size();
  const std::size_t start = std::min(state.selStart, size);
  return std::pair(start, std::clamp(state.selEnd, start, size));
}

LRESULT AnswerFieldSelection(HWND field, WPARAM start, LPARAM end) {
  const auto [from, to] = FieldSelection(field);
  if (start != 0) *reinterpret_cast<DWORD*>(start) = static_cast<DWORD>(from);
  if (end != 0) *reinterpret_cast<DWORD*>(end) = static_cast<DWORD>(to);
  return static_cast<LRESULT>((std::min<std::size_t>(to, 0xFFFF) << 16) | std::min<std::size_t>(from, 0xFFFF));
}

void LimitField(HWND field, std::size_t limit) {
  Edits().With(field, [&](EditState& s) { s.limit = limit == 0 ? 0x7FFFFFFE : limit; }, false);
}

void ForgetField(HWND field) { Edits().Erase(field); }

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Edits().With(window, [&](EditState& s) { s.passwordChar = (StyleOf(window) & ES_PASSWORD) != 0 ? u'\u25CF' : 0; });
      ScrollEdit(window, [](int, int, int, int) { return 0; });
      return 0;
    case WM_DESTROY:
      ForgetField(window);
      return 0;
    case WM_SETTEXT: {
      const LRESULT set = DefWindowProcW(window, message, wParam, lParam);
      Edits().With(window, [](EditState& s) {
        s.selStart = s.selEnd = 0;
        s.caretAtStart = false;
        s.top = 0;
      });
      ScrollEdit(window, [](int, int, int, int) { return 0; });
      NotifyParent(window, EN_CHANGE);
      return set;
    }
    case WM_CHAR:
      Type(window, static_cast<WCHAR>(wParam));
      return 0;
    case EM_SETSEL:
      SelectInField(window, static_cast<LONG_PTR>(wParam), static_cast<LONG_PTR>(lParam));
      return 0;
    case kUserCaret:
      PlaceFieldCaret(window, wParam);
      return 0;
    case EM_GETSEL:
      return AnswerFieldSelection(window, wParam, lParam);
    case EM_REPLACESEL:
      Replace(window, TextArgument(lParam), false);
      return 0;
    case EM_LIMITTEXT:
      LimitField(window, wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(Edits().Read(window, [](const EditState& s) { return s.limit; }));
    case EM_SETPASSWORDCHAR:
      Edits().With(window, [&](EditState& s) { s.passwordChar = static_cast<WCHAR>(wParam); });
      return 0;
    case EM_GETPASSWORDCHAR:
      return Edits().Read(window, [](const EditState& s) { return static_cast<LRESULT>(s.passwordChar); });
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(window);
      SetWindowLongPtrW(window, GWL_STYLE, wParam != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY));
      return TRUE;
    }
    case WM_SETFOCUS:
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case kUserPaste:
      // The user clicks into the field and replaces the whole text at once,
      // as a paste over all of it.
      return PasteIntoField(window, Collect(lParam)) ? TRUE : FALSE;
    case kUserKey:
      // lParam: the modifiers held (kShiftHeld, kControlHeld).
      if (wParam == VK_RETURN) Type(window, u'\r');
      if (wParam == VK_BACK) Type(window, VK_BACK);
      if (!MoveInField(window, wParam, lParam) && (wParam == VK_UP || wParam == VK_DOWN)) {
        if (HWND upDown = ArrowKeysUpDown(window); upDown != nullptr) SendMessageW(upDown, kUserKey, wParam, 0);
      }
      return 0;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
    case EM_GETLINE:
      return LineMessage(window, message, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
      return Edits().Read(window, [](const EditState& s) { return static_cast<LRESULT>(s.top); });
    case EM_LINESCROLL:
      if (!MultiLine(window)) return FALSE;
      ScrollEdit(window, [&](int top, int, int, int) { return top + static_cast<int>(static_cast<LONG_PTR>(lParam)); });
      return TRUE;
    case WM_VSCROLL:  // the field's own bar
    case WM_MOUSEWHEEL:
      ScrollEdit(window, [&](int top, int count, int, int shown) { return ScrolledTop(message, wParam, top, count, shown); });
      return 0;
    case WM_SIZE:
      // The box holds more or fewer lines now.
      ScrollEdit(window, [](int top, int, int, int) { return top; });
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

std::optional<WCHAR> PasswordCharOf(HWND window) {
  const auto state = Edits().Copy(window);
  if (!state || state->passwordChar == 0) return std::nullopt;
  return state->passwordChar;
}

std::vector<std::size_t> EditLineStarts(std::u16string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = text.find(u'\n'); at != std::u16string_view::npos; at = text.find(u'\n', at + 1)) {
    starts.push_back(at + 1);
  }
  return starts;
}

int EditFirstLineOf(HWND window) {
  return Edits().Copy(window).value_or(EditState{}).top;
}

std::optional<std::pair<std::size_t, std::size_t>> EditSelectionOf(HWND window) {
  if (!Edits().Copy(window)) return std::nullopt;
  return FieldSelection(window);
}

}  // namespace zk::windows::controls
