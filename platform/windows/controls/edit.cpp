// Edit fields: single or multi-line, read-only, password, with a limit on
// what the user may type. The text lives on the window; the field keeps its
// selection, limit and password character. WM_SETTEXT replaces the text
// whatever the limit and tells the parent (EN_CHANGE); typed characters
// replace the selection, are refused past the limit (EN_MAXTEXT) and on a
// read-only field. The caret keys move the caret (with Ctrl Left and Right
// by word), Shift growing the selection from where it began; in a
// multi-line field Home and End go to the ends of the caret's line (with
// Ctrl to the text's), Up and Down to the line above or below. Backspace
// and Delete take the selection or the character beside the caret (with
// Ctrl Backspace the word before it); Ctrl+A selects all, Ctrl+C, Ctrl+X
// and Ctrl+V copy, cut and paste through the clipboard, as Ctrl+Insert,
// Shift+Delete and Shift+Insert do. A multi-line field
// shows its lines from a first one, scrolled by its own bar, the wheel and
// EM_LINESCROLL; the caret moved by the keyboard or typing comes into
// sight. A one-line field with ES_AUTOHSCROLL shows its text from a first
// character, scrolled so that the caret stays in view (field_scroll.h); a
// drag held past its left or right edge runs the selection on, a character
// each step, and the text with it.
// The editing itself (field_editing.h) serves a combo box's field too.
#include "platform/text/utf.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/content_rows.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls/content_scroll.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/field_editing.h"
#include "platform/windows/field_scroll.h"
#include "platform/windows/field_text.h"
#include "platform/windows/window_info.h"
#include "platform/windows/window_place.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zk::windows::controls {
namespace {

inline constexpr std::size_t kDefaultLimit = 30000;
// A drag held past a one-line field's edge runs the selection on a
// character each step.
constexpr UINT_PTR kHeldDragTimer = 1;
constexpr UINT kHeldDragStepMs = 100;

struct EditState {
  std::size_t limit = kDefaultLimit;
  std::size_t selStart = 0;
  std::size_t selEnd = 0;
  // Where the caret is: at selStart after a selection grown leftwards,
  // else at selEnd; the other end is the anchor Shift+arrows keep.
  bool caretAtStart = false;
  WCHAR passwordChar = 0;
  int top = 0;            // a multi-line field's first line shown
  std::size_t first = 0;  // a one-line field's first character shown
  int held = 0;           // a drag held past the left (-1) or right (1) edge

  std::size_t Caret() const { return caretAtStart ? selStart : selEnd; }
  std::size_t Anchor() const { return caretAtStart ? selEnd : selStart; }
};

// The state with its selection kept within a text `size` characters long.
EditState Clamped(EditState s, std::size_t size) {
  s.selStart = std::min(s.selStart, size);
  s.selEnd = std::clamp(s.selEnd, s.selStart, size);
  return s;
}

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
    const std::size_t caret = std::min(s.Caret(), text.size());
    s.top = ClampTop(move(s.top, count, static_cast<int>(LineAt(starts, caret)), shown), count, shown);
    return s.top;
  });
  // A field's bar stays while its lines all show.
  if ((StyleOf(window) & WS_VSCROLL) != 0) ShowTopOnBar(window, top, count, shown, WhenRowsFit::kKeep);
}

// The text the field shows: its own, or as many password characters.
std::u16string ShownText(HWND window) {
  std::u16string text = TextOf(window);
  const WCHAR hidden = Edits().Read(window, [](const EditState& s) { return s.passwordChar; });
  if (hidden != 0) text.assign(text.size(), hidden);
  return text;
}

// Whether the field is one line that scrolls sideways: an edit field with
// ES_AUTOHSCROLL, or a combo box's own field.
bool ScrollsSideways(HWND window) {
  const FieldKind kind = KindOf(window);
  if (!kind.edit) return true;
  return !kind.multiLine && (StyleOf(window) & ES_AUTOHSCROLL) != 0;
}

// A one-line field's caret comes into view (field_scroll.h).
void ShowCaretSideways(HWND window) {
  if (!ScrollsSideways(window)) return;
  const auto measure = MeasureFieldText(window);
  if (!measure) return;
  const std::u16string shown = ShownText(window);
  const auto [first, caret] = Edits().Read(window, [](const EditState& s) {
    return std::pair(s.first, s.Caret());
  });
  const std::size_t to = FirstShown(shown, first, caret, measure->room, measure->width);
  if (to != first) Edits().With(window, [&](EditState& s) { s.first = to; });
}

// The caret's line comes into sight, or in a one-line field the caret.
void ShowCaret(HWND window) {
  ScrollEdit(window, [](int top, int count, int caret, int shown) { return TopShowing(caret, top, count, shown); });
  ShowCaretSideways(window);
}

// Replaces the selection with `insert` as typing does: within the limit,
// never on a read-only field. Whether anything changed.
bool Replace(HWND window, std::u16string insert, bool honourLimit) {
  std::u16string text = TextOf(window);
  const auto [from, to, limit] = Edits().With(window, [&](EditState& s) {
    s = Clamped(s, text.size());
    return std::tuple(s.selStart, s.selEnd, s.limit);
  });
  const std::size_t room = limit - std::min(limit, text.size() - (to - from));
  bool full = false;
  if (honourLimit && insert.size() > room) {
    // Never half a surrogate pair.
    insert.resize(zk::text::TruncateUtf16(insert, room).size());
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
    FollowComboField(window);
    NotifyParent(window, CBN_EDITCHANGE);
    return true;
  }
  NotifyParent(window, EN_CHANGE);
  if (full) NotifyParent(window, EN_MAXTEXT);
  return true;
}

// How far Backspace and Delete reach with nothing selected.
enum class Reach { kCharacterBefore, kWordBefore, kCharacterAfter };

// Deletes the selection, or with nothing selected from the caret as far as
// `reach` goes; whether anything went.
bool Delete(HWND window, Reach reach) {
  if (KindOf(window).readOnly) return false;
  const std::u16string text = TextOf(window);
  const auto [start, end] = FieldSelection(window);
  if (start == end) {
    const std::size_t caret = start;
    std::size_t to = caret;
    switch (reach) {
      case Reach::kCharacterBefore: to = CharacterBefore(text, caret); break;
      case Reach::kCharacterAfter: to = CharacterAfter(text, caret); break;
      // A password field hides where its words end.
      case Reach::kWordBefore: to = WordStartBefore(ShownText(window), caret); break;
    }
    if (to == caret) return false;
    Edits().With(window, [&](EditState& s) {
      s.selStart = std::min(caret, to);
      s.selEnd = std::max(caret, to);
    });
  }
  return Replace(window, u"", false);
}

// The user types `piece`: one character, a surrogate pair whole, or the
// control character of a key.
void Type(HWND window, std::u16string_view piece) {
  const FieldKind kind = KindOf(window);
  const WCHAR c = piece.front();
  switch (c) {
    case kSelectAllChar:
      SelectInField(window, 0, -1);
      return;
    case kCopyChar:
      SendMessageW(window, WM_COPY, 0, 0);
      return;
    case kCutChar:
      SendMessageW(window, WM_CUT, 0, 0);
      return;
    case kPasteChar:
      SendMessageW(window, WM_PASTE, 0, 0);
      return;
    case VK_BACK:
      // A surrogate pair goes whole.
      Delete(window, Reach::kCharacterBefore);
      return;
    case kWordBackChar:
      Delete(window, Reach::kWordBefore);
      return;
    default:
      break;
  }
  if (kind.readOnly) return;
  if (c == u'\r') {
    if (kind.multiLine) Replace(window, u"\r\n", true);
    return;
  }
  if (c < 0x20) return;
  if (kind.digitsOnly && (c < u'0' || c > u'9')) return;
  Replace(window, std::u16string(piece), true);
}

// Left, Right, Home or End moves the caret, never into a surrogate pair;
// with Ctrl Left and Right go by word; in a multi-line field Home and End
// stay on the caret's line unless Ctrl is held, and Up and Down go to the
// line above or below, as many characters in as the line allows. With
// Shift the selection grows or shrinks from its anchor, without it the
// selection goes (Left and Right first to its own start or end).
void MoveCaret(HWND window, WPARAM key, bool shift, bool control) {
  const std::u16string text = TextOf(window);
  // A password field hides where its words end.
  const std::u16string shown = ShownText(window);
  const bool lines = MultiLine(window);
  const auto starts = EditLineStarts(text);
  Edits().With(window, [&](EditState& s) {
    s.selEnd = std::min(s.selEnd, text.size());
    s.selStart = std::min(s.selStart, s.selEnd);
    const std::size_t anchor = s.Anchor();
    std::size_t at = s.Caret();
    const std::size_t line = LineAt(starts, at);
    if (control && (key == VK_LEFT || key == VK_RIGHT)) {
      at = key == VK_LEFT ? WordStartBefore(shown, at) : NextWordStart(shown, at);
    } else if (!shift && s.selStart != s.selEnd && (key == VK_LEFT || key == VK_RIGHT)) {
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
    } else if (key == VK_LEFT) {
      at = CharacterBefore(text, at);
    } else if (key == VK_RIGHT) {
      at = CharacterAfter(text, at);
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

// A drag held past the field's left (-1) or right (1) edge, or none (0):
// the steps start, go on or stop. Only a field that scrolls sideways runs.
void HoldPastEdge(HWND window, int side) {
  if (!ScrollsSideways(window)) side = 0;
  const int was = Edits().With(window, [&](EditState& s) { return std::exchange(s.held, side); }, false);
  if (was == side) return;
  if (side != 0) {
    SetTimer(window, kHeldDragTimer, kHeldDragStepMs, nullptr);
  } else {
    KillTimer(window, kHeldDragTimer);
  }
}

std::size_t CaretOf(HWND window) {
  return Edits().Read(window, [](const EditState& s) { return s.Caret(); });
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

void TypeIntoField(HWND field, WCHAR c) { Type(field, std::u16string_view(&c, 1)); }

void TypeKeysIntoField(HWND field, std::u16string_view keys) {
  if (GetFocus() != field) SetFocus(field);
  for (std::size_t at = 0; at < keys.size();) {
    const std::size_t next = CharacterAfter(keys, at);
    // A surrogate pair goes in whole or not at all; any other character
    // comes as WM_CHAR, which a program's subclass of the field may take.
    if (next - at == 2) {
      Type(field, keys.substr(at, 2));
    } else {
      SendMessageW(field, WM_CHAR, keys[at], 0);
    }
    at = next;
  }
}

bool KeyInField(HWND field, WPARAM key, LPARAM modifiers) {
  const bool control = (modifiers & kControlHeld) != 0, shift = (modifiers & kShiftHeld) != 0;
  if (key == VK_BACK) {
    Delete(field, control ? Reach::kWordBefore : Reach::kCharacterBefore);
    return true;
  }
  if (key == VK_DELETE) {
    // Shift+Delete cuts the selection; with none it takes the character
    // before the caret, as Backspace does.
    const auto [start, end] = FieldSelection(field);
    if (shift && start != end) {
      SendMessageW(field, WM_CUT, 0, 0);
    } else {
      Delete(field, shift ? Reach::kCharacterBefore : Reach::kCharacterAfter);
    }
    return true;
  }
  if (key == VK_INSERT) {
    // Ctrl+Insert copies, Shift+Insert pastes.
    if (IsPasteKey(key, shift, control)) {
      SendMessageW(field, WM_PASTE, 0, 0);
    } else if (control && !shift) {
      SendMessageW(field, WM_COPY, 0, 0);
    }
    return true;
  }
  const bool caretKey = key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END ||
                        ((key == VK_UP || key == VK_DOWN) && MultiLine(field));
  if (caretKey) MoveCaret(field, key, (modifiers & kShiftHeld) != 0, control);
  return caretKey;
}

void ClickInField(HWND field, std::size_t at, FieldClick click) {
  if (click == FieldClick::kRelease) {
    HoldPastEdge(field, 0);
    return;
  }
  SetFocus(field);
  HoldPastEdge(field, click == FieldClick::kHeldBefore ? -1 : click == FieldClick::kHeldAfter ? 1 : 0);
  const std::u16string text = TextOf(field);
  // Never inside a surrogate pair.
  at = std::min(at, text.size());
  if (at > 0 && CharacterAfter(text, CharacterBefore(text, at)) > at) at = CharacterBefore(text, at);
  switch (click) {
    case FieldClick::kPlace:
      SelectInField(field, static_cast<LONG_PTR>(at), static_cast<LONG_PTR>(at));
      return;
    case FieldClick::kExtend:
    case FieldClick::kHeldBefore:
    case FieldClick::kHeldAfter: {
      const std::size_t anchor = Edits().Read(field, [](const EditState& s) { return s.Anchor(); });
      SelectInField(field, static_cast<LONG_PTR>(std::min(anchor, text.size())), static_cast<LONG_PTR>(at));
      return;
    }
    case FieldClick::kWord: {
      // A password field hides where its words end.
      const auto [start, end] = WordAround(ShownText(field), at);
      SelectInField(field, static_cast<LONG_PTR>(start), static_cast<LONG_PTR>(end));
      return;
    }
    case FieldClick::kRelease:
      return;
  }
}

bool FieldTimer(HWND field, WPARAM id) {
  if (id != kHeldDragTimer) return false;
  const std::size_t size = TextOf(field).size();
  const auto [side, caret] = Edits().Read(field, [](const EditState& s) { return std::pair(s.held, s.Caret()); });
  if (side == 0) {
    KillTimer(field, kHeldDragTimer);
  } else if (side < 0 ? caret > 0 : caret < size) {
    // At the text's end the selection waits there, as long as the pointer.
    MoveCaret(field, side < 0 ? VK_LEFT : VK_RIGHT, true, false);
  }
  return true;
}

void EndFieldDrag(HWND field) { HoldPastEdge(field, 0); }

bool ReplaceInField(HWND field, std::u16string text, bool honourLimit) {
  return Replace(field, std::move(text), honourLimit);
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
    // All of it selected shows it from its start, as far as the caret
    // lets it.
    if (start == 0 && end < 0) s.first = 0;
  });
  ShowCaretSideways(field);
}

std::pair<std::size_t, std::size_t> FieldSelection(HWND field) {
  const auto state = Clamped(Edits().Copy(field).value_or(EditState{}), TextOf(field).size());
  return std::pair(state.selStart, state.selEnd);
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
        s.first = 0;
      });
      ScrollEdit(window, [](int, int, int, int) { return 0; });
      NotifyParent(window, EN_CHANGE);
      return set;
    }
    case WM_CHAR:
      TypeIntoField(window, static_cast<WCHAR>(wParam));
      return 0;
    case EM_SETSEL:
      SelectInField(window, static_cast<LONG_PTR>(wParam), static_cast<LONG_PTR>(lParam));
      return 0;
    case kUserCaret:
      ClickInField(window, wParam, static_cast<FieldClick>(lParam));
      return 0;
    case kUserType:
      TypeKeysIntoField(window, Collect(lParam));
      return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      return FieldClipboard(window, message);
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
      EndFieldDrag(window);
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case WM_TIMER:
      if (FieldTimer(window, wParam)) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case kUserPaste:
      // The user clicks into the field and replaces the whole text at once,
      // as a paste over all of it.
      return PasteIntoField(window, Collect(lParam)) ? TRUE : FALSE;
    case kUserKey:
      // lParam: the modifiers held (kShiftHeld, kControlHeld).
      if (wParam == VK_RETURN) TypeIntoField(window, u'\r');
      if (!KeyInField(window, wParam, lParam) && (wParam == VK_UP || wParam == VK_DOWN)) {
        if (HWND upDown = ArrowKeysUpDown(window); upDown != nullptr) SendMessageW(upDown, kUserKey, wParam, 0);
      }
      return 0;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
    case EM_GETLINE:
      return LineMessage(window, message, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE: {
      // A one-line field answers its first character shown.
      const bool multi = MultiLine(window);
      return Edits().Read(window, [&](const EditState& s) {
        return multi ? static_cast<LRESULT>(s.top) : static_cast<LRESULT>(s.first);
      });
    }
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

std::optional<FieldView> FieldViewOf(HWND window) {
  const auto state = Edits().Copy(window);
  if (!state) return std::nullopt;
  const EditState s = Clamped(*state, TextOf(window).size());
  return FieldView{s.selStart, s.selEnd, s.Caret(), s.top, s.first};
}

}  // namespace zk::windows::controls
