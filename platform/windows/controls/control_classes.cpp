// The control classes registered once per process, and what the kinds share.
#include "platform/text/case_fold.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace zk::windows::controls {
namespace {

struct ClassEntry {
  ControlClass kind;
  const WCHAR* name;
  WNDPROC procedure;
};

// The one table that registration, ClassNameOf and ControlClassOf all walk: a class not listed
// here is neither registered nor recognised.
constexpr std::array kClasses{
    ClassEntry{ControlClass::kButton, WC_BUTTON, &ButtonProcedure},
    ClassEntry{ControlClass::kStatic, WC_STATIC, &StaticProcedure},
    ClassEntry{ControlClass::kEdit, WC_EDIT, &EditProcedure},
    ClassEntry{ControlClass::kComboBox, WC_COMBOBOX, &ComboBoxProcedure},
    ClassEntry{ControlClass::kListBox, WC_LISTBOX, &ListBoxProcedure},
    ClassEntry{ControlClass::kTab, WC_TABCONTROL, &TabProcedure},
    ClassEntry{ControlClass::kListView, WC_LISTVIEW, &ListViewProcedure},
    ClassEntry{ControlClass::kTrackbar, WC_TRACKBAR, &TrackbarProcedure},
    ClassEntry{ControlClass::kProgress, WC_PROGRESS, &ProgressProcedure},
    ClassEntry{ControlClass::kUpDown, UPDOWN_CLASSW, &UpDownProcedure},
    ClassEntry{ControlClass::kScrollBar, WC_SCROLLBAR, &ScrollBarProcedure},
};

}  // namespace

namespace {

// Texts waiting between Deposit and Collect, keyed by token; the lock serialises callers on any
// thread.
struct Parcels {
  std::mutex lock;
  std::map<LPARAM, std::u16string> texts;
  // Tokens start at 1 and go up by one with each deposit.
  LPARAM next = 1;
};

// Allocated and never destroyed, so it stays usable during static destruction at exit.
Parcels& ParcelBox() {
  static auto& box = *new Parcels;
  return box;
}

}  // namespace

LPARAM Deposit(std::u16string text) {
  auto& box = ParcelBox();
  std::lock_guard guard(box.lock);
  const LPARAM token = box.next++;
  box.texts.emplace(token, std::move(text));
  return token;
}

std::u16string Collect(LPARAM token) {
  auto& box = ParcelBox();
  std::lock_guard guard(box.lock);
  // extract removes the entry, so a token gives its text once; a second Collect or an unknown
  // token gives an empty string.
  const auto node = box.texts.extract(token);
  return node.empty() ? std::u16string() : std::move(node.mapped());
}

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  // The control's ID and the code go into wParam through MakeCommand, and the control's handle
  // into lParam.
  SendMessageW(parent, WM_COMMAND, MakeCommand(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, UINT code, NMHDR& header) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  const int id = GetDlgCtrlID(control);
  // The caller's header is filled and passed by address, so the parent reads it during the
  // synchronous send.
  header = NMHDR{control, static_cast<UINT_PTR>(id), code};
  return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}

DWORD StyleOf(HWND control) {
  const auto info = Describe(control);
  // A window Describe does not know reads as style 0, so every style test on it fails.
  return info ? info->style : 0;
}

std::u16string TextOf(HWND window) {
  const auto info = Describe(window);
  return info ? info->text : std::u16string();
}

std::u16string TextArgument(LPARAM lParam) {
  // A null lParam gives an empty text instead of a read through null.
  return lParam == 0 ? std::u16string() : std::u16string(reinterpret_cast<const WCHAR*>(lParam));
}

LRESULT CopyItemText(const std::u16string& text, LPARAM buffer) {
  // Writes size + 1 characters unchecked: the caller's buffer must hold the text and its
  // terminator. No buffer gives -1.
  if (buffer == 0) return -1;
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

bool StartsIgnoringCase(const std::u16string& item, const std::u16string& prefix) {
  // The size test comes first, so substr never runs past the item; an empty prefix matches any
  // item.
  return item.size() >= prefix.size() && text::EqualsNoCase(std::u16string_view(item).substr(0, prefix.size()), prefix);
}

}  // namespace zk::windows::controls

namespace zk::windows {

void RegisterControlClasses() {
  static std::once_flag once;
  // call_once runs the registration once per process, however many threads call it.
  std::call_once(once, [] {
    for (const auto& entry : controls::kClasses) {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = entry.procedure;
      windowClass.lpszClassName = entry.name;
      RegisterClassW(&windowClass);
    }
  });
}

const WCHAR* ClassNameOf(ControlClass kind) {
  for (const auto& entry : controls::kClasses) {
    if (entry.kind == kind) return entry.name;
  }
  // A kind without an entry falls back to the static class's name.
  return WC_STATIC;
}

std::optional<ControlClass> ControlClassOf(HWND window) {
  const auto info = Describe(window);
  if (!info) return std::nullopt;
  for (const auto& entry : controls::kClasses) {
    // Class names compare ignoring case, as window class names do.
    if (text::EqualsNoCase(info->className, entry.name)) return entry.kind;
  }
  return std::nullopt;
}

std::optional<ControlState> StateOf(HWND control) {
  // Each call gives nullopt for a window of another kind, so the first answer found is the
  // control's own.
  for (auto* of : {&controls::ButtonStateOf, &controls::ComboBoxStateOf, &controls::ListBoxStateOf, &controls::TabStateOf,
                   &controls::ListViewStateOf, &controls::RangeStateOf,
                   &controls::UpDownStateOf, &controls::ScrollBarStateOf}) {
    if (auto state = of(control)) return state;
  }
  return std::nullopt;
}

}  // namespace zk::windows
