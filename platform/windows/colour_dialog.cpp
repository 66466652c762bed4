/*
 * Runs a modal colour picker from a model dialog template and hands the choice back through a
 * CHOOSECOLORW. ChooseColorW checks the request and copies its sixteen custom colours into a
 * ColourRequest on its own stack. It passes that ColourRequest's address to the dialog, and
 * ColourProcedure stores it in DWLP_USER at WM_INITDIALOG. Swatch clicks, list selections and
 * typed fields all show the current colour in the three edit fields, which are the single source
 * FieldColour reads back. Only OK with three valid fields writes the colour and the custom copy
 * back to the request; Cancel leaves the request untouched.
 */
#include "platform/windows/colour_dialog.h"

#include "platform/text/format.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/controls.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/system_words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

using zk::windows::SetCommonDialogError;

// Parallel to kFieldLabels: index 0 is red, 1 green, 2 blue, matching the byte order ChannelOf
// uses.
constexpr int kFields[] = {kRedField, kGreenField, kBlueField};
constexpr int kFieldLabels[] = {0x2C5, 0x2C6, 0x2C7};
constexpr int kBasicColoursLabel = 0x2D2;
constexpr int kCustomColoursLabel = 0x2D3;

// The dialog's state: the caller's request and a working copy of its custom colours, so edits
// reach the caller only on OK.
struct ColourRequest {
  CHOOSECOLORW* request;
  std::array<COLORREF, kCustomColourCount> custom{};
};

// Valid only after WM_INITDIALOG has stored the ColourRequest pointer.
ColourRequest& RequestOf(HWND dialog) {
  return *reinterpret_cast<ColourRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Byte i of a COLORREF: 0 is red, 1 green, 2 blue. For example, 0x0080FF gives 255 for red and 128
// for green.
unsigned ChannelOf(COLORREF colour, int i) { return (colour >> (8 * i)) & 0xFF; }

// The list and swatch text, for example "255, 128, 0" for RGB(255, 128, 0).
std::u16string Describe(COLORREF colour) {
  return zk::text::Format(u"%u, %u, %u", ChannelOf(colour, 0), ChannelOf(colour, 1), ChannelOf(colour, 2));
}

// True for the ids kFirstBasicColour up to kFirstBasicColour + 47, one per entry of kBasicColours.
bool IsBasic(int id) {
  return id >= kFirstBasicColour && id < kFirstBasicColour + static_cast<int>(kBasicColours.size());
}

// Checks the swatch of the basic colour `colour`, none when it is none.
void MarkBasic(HWND dialog, COLORREF colour) {
  // Sets the check of every swatch so that at most the matching one stays checked; a typed colour
  // outside the grid unchecks them all.
  for (std::size_t i = 0; i < kBasicColours.size(); ++i) {
    SendDlgItemMessageW(dialog, kFirstBasicColour + static_cast<int>(i), BM_SETCHECK,
                        kBasicColours[i] == colour ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// A swatch: its colour, framed heavier when it is the chosen one.
void DrawSwatch(const DRAWITEMSTRUCT& item) {
  // Valid only for ids that IsBasic accepts, which the caller checks first.
  const COLORREF colour = kBasicColours[item.CtlID - kFirstBasicColour];
  const bool chosen = SendMessageW(item.hwndItem, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const RECT& r = item.rcItem;
  HBRUSH frame = CreateSolidBrush(chosen ? RGB(0, 0, 0) : RGB(128, 128, 128));
  HBRUSH inner = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH fill = CreateSolidBrush(colour);
  // The frame brush fills the whole rectangle, and the inner fills paint over all but its edge.
  FillRect(item.hDC, &r, frame);
  // For a 20 by 20 item, chosen gives a 2-pixel black edge, a white ring from 2 to 18, then colour
  // from 3 to 17. Unchosen gives a 1-pixel grey edge, then colour from 1 to 19.
  const int edge = chosen ? 2 : 1;
  RECT inside{r.left + edge, r.top + edge, r.right - edge, r.bottom - edge};
  if (chosen) {
    FillRect(item.hDC, &inside, inner);
    inside = RECT{inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
  }
  FillRect(item.hDC, &inside, fill);
  // Each brush created above is deleted, so repeated repaints do not accumulate GDI objects.
  DeleteObject(fill);
  DeleteObject(inner);
  DeleteObject(frame);
}

void ShowColour(HWND dialog, COLORREF colour) {
  // Writes each channel in decimal, in the same red, green, blue order that FieldColour reads them
  // back.
  for (int i = 0; i < 3; ++i) SetDlgItemTextW(dialog, kFields[i], zk::text::Format(u"%u", ChannelOf(colour, i)).c_str());
}

// The edits, their labels and the add button appear and disappear together, so the user never sees
// half of the custom-colour controls.
void ShowFields(HWND dialog, bool show) {
  for (int i = 0; i < 3; ++i) {
    ShowWindow(GetDlgItem(dialog, kFields[i]), show ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kFieldLabels[i]), show ? SW_SHOW : SW_HIDE);
  }
  ShowWindow(GetDlgItem(dialog, kAddCustomColour), show ? SW_SHOW : SW_HIDE);
}

// A field of 0 to 255 in decimal digits; nullopt for anything else.
std::optional<BYTE> Channel(HWND dialog, int id) {
  WCHAR text[16];
  // Text longer than the buffer is cut to 15 characters, which still fails the length check below.
  const UINT length = GetDlgItemTextW(dialog, id, text, 16);
  // Empty text and anything over three characters are rejected before parsing. "007" passes and
  // gives 7; "256" parses but fails the range check.
  if (length == 0 || length > 3) return std::nullopt;
  int value = 0;
  for (UINT i = 0; i < length; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<BYTE>(value);
}

// The colour of the fields, or nullopt (with a beep, the focus on the
// field) when one is no channel value.
std::optional<COLORREF> FieldColour(HWND dialog) {
  // Stops at the first invalid field, so the focus lands on the earliest bad one in red, green,
  // blue order.
  COLORREF colour = 0;
  for (int i = 0; i < 3; ++i) {
    const auto channel = Channel(dialog, kFields[i]);
    if (!channel) {
      MessageBeep(MB_OK);
      SetFocus(GetDlgItem(dialog, kFields[i]));
      return std::nullopt;
    }
    // Each channel goes into its own byte. For example, 10, 20, 30 give 0x1E140A.
    colour |= static_cast<COLORREF>(*channel) << (8 * i);
  }
  return colour;
}

void Initialise(HWND dialog, ColourRequest& state) {
  const CHOOSECOLORW& request = *state.request;
  HWND list = GetDlgItem(dialog, kCustomColourList);
  // Adds one row per custom colour, so row n of the list corresponds to state.custom[n].
  for (COLORREF colour : state.custom) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Describe(colour).c_str()));
  }
  // The mask drops the top byte of rgbResult. Without CC_RGBINIT the dialog starts at black.
  const COLORREF start = (request.Flags & CC_RGBINIT) != 0 ? request.rgbResult & 0xFFFFFF : 0;
  ShowColour(dialog, start);
  MarkBasic(dialog, start);
  const bool full = (request.Flags & CC_FULLOPEN) != 0;
  ShowFields(dialog, full);
  // The define button is offered only while the fields are hidden and the caller has not forbidden
  // opening them.
  EnableWindow(GetDlgItem(dialog, kDefineCustomColours), !full && (request.Flags & CC_PREVENTFULLOPEN) == 0);
}

// Puts the fields' colour into the selected custom colour, or the first.
void AddCustom(HWND dialog, ColourRequest& state) {
  // On an invalid field this returns after FieldColour has beeped and focused it, leaving the
  // custom colours unchanged.
  const auto colour = FieldColour(dialog);
  if (!colour) return;
  HWND list = GetDlgItem(dialog, kCustomColourList);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // With no selection (a negative result) the first slot is the one replaced.
  const int slot = selected >= 0 && selected < kCustomColourCount ? static_cast<int>(selected) : 0;
  state.custom[static_cast<std::size_t>(slot)] = *colour;
  // Deleting and reinserting at the same index keeps the rows in step with state.custom.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(slot), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(Describe(*colour).c_str()));
}

INT_PTR ColourProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stores the ColourRequest pointer for every later message; it points into ChooseColorW's
    // frame, which outlives the modal loop.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Initialise(dialog, *reinterpret_cast<ColourRequest*>(lParam));
    return TRUE;
  }
  // Handled before WM_COMMAND and without the stored state; items other than swatches get FALSE
  // and are left to default handling.
  if (message == WM_DRAWITEM) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!IsBasic(static_cast<int>(item.CtlID))) return FALSE;
    DrawSwatch(item);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  ColourRequest& state = RequestOf(dialog);
  if (IsBasic(CommandId(wParam))) {
    // The offset of the command id gives the colour's index in kBasicColours, the same mapping
    // that DrawSwatch uses.
    const COLORREF colour = kBasicColours[static_cast<std::size_t>(CommandId(wParam) - kFirstBasicColour)];
    ShowColour(dialog, colour);
    MarkBasic(dialog, colour);
    return TRUE;
  }
  switch (CommandId(wParam)) {
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      break;
    case IDOK:
      // With an invalid field the dialog stays open and nothing is written back.
      if (const auto colour = FieldColour(dialog)) {
        state.request->rgbResult = *colour;
        // Copies back exactly kCustomColourCount entries, as many as ChooseColorW read in.
        std::copy(state.custom.begin(), state.custom.end(), state.request->lpCustColors);
        EndDialog(dialog, IDOK);
      }
      break;
    case kDefineCustomColours:
      ShowFields(dialog, true);
      EnableWindow(GetDlgItem(dialog, kDefineCustomColours), FALSE);
      break;
    case kAddCustomColour:
      AddCustom(dialog, state);
      break;
    case kCustomColourList:
      // Only selection changes matter; other list notifications fall through to the shared TRUE.
      if (CommandCode(wParam) == LBN_SELCHANGE) {
        const LRESULT selected = SendMessageW(GetDlgItem(dialog, kCustomColourList), LB_GETCURSEL, 0, 0);
        if (selected >= 0 && selected < kCustomColourCount) {
          ShowColour(dialog, state.custom[static_cast<std::size_t>(selected)]);
          MarkBasic(dialog, state.custom[static_cast<std::size_t>(selected)]);
        }
      }
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace

BOOL ChooseColorW(CHOOSECOLORW* request) {
  // Cleared first so that Cancel leaves CommDlgExtendedError at 0.
  SetCommonDialogError(0);
  if (request == nullptr || request->lStructSize != sizeof(CHOOSECOLORW) || request->lpCustColors == nullptr) {
    SetCommonDialogError(CDERR_INITIALIZATION);
    return FALSE;
  }
  ColourRequest state{request, {}};
  // Reads sixteen colours from the caller's array into the working copy.
  std::copy(request->lpCustColors, request->lpCustColors + kCustomColourCount, state.custom.begin());
  const auto& words = zk::windows::Words();
  const auto word = [](std::u16string_view text) { return std::u16string(text); };
  DialogTemplate form = zk::windows::CommonDialogForm(word(words.colourTitle), 230, 254);
  form.items = {
      // Labels with ids of their own: the picture places each control by its id.
      {ControlClass::kStatic, kBasicColoursLabel, word(words.basicColours), 0, 6, 6, 100, 10},
      {ControlClass::kStatic, kCustomColoursLabel, word(words.customColours), 0, 6, 90, 100, 10},
      {ControlClass::kListBox, kCustomColourList, u"", LBS_NOTIFY | WS_TABSTOP, 6, 102, 100, 128},
      {ControlClass::kButton, kDefineCustomColours, word(words.defineCustomColours), WS_TABSTOP, 6, 234, 100, 14},
      {ControlClass::kStatic, kFieldLabels[0], word(words.red), 0, 116, 20, 40, 10},
      {ControlClass::kEdit, kRedField, u"", WS_TABSTOP, 160, 18, 30, 12},
      {ControlClass::kStatic, kFieldLabels[1], word(words.green), 0, 116, 38, 40, 10},
      {ControlClass::kEdit, kGreenField, u"", WS_TABSTOP, 160, 36, 30, 12},
      {ControlClass::kStatic, kFieldLabels[2], word(words.blue), 0, 116, 56, 40, 10},
      {ControlClass::kEdit, kBlueField, u"", WS_TABSTOP, 160, 54, 30, 12},
      {ControlClass::kButton, kAddCustomColour, word(words.addCustomColour), WS_TABSTOP, 116, 76, 104, 14},
      {ControlClass::kButton, IDOK, word(words.ok), BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 234, 50, 14},
      {ControlClass::kButton, IDCANCEL, word(words.cancel), WS_TABSTOP, 170, 234, 50, 14}};
  // The grid: swatches 11 by 9 units, 12 by 11 apart.
  for (std::size_t i = 0; i < kBasicColours.size(); ++i) {
    // Row-major in rows of eight. For example, i = 13 gives column 5 and row 1, so x = 66 and y =
    // 29; the last row starts at y = 73 and ends at 82, above the custom-colours label at 90.
    const int column = static_cast<int>(i) % kBasicColourColumns, row = static_cast<int>(i) / kBasicColourColumns;
    // Only the first swatch carries WS_TABSTOP and WS_GROUP, so Tab reaches the grid once as a
    // single group.
    form.items.push_back({ControlClass::kButton, kFirstBasicColour + static_cast<int>(i),
                          Describe(kBasicColours[i]), BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
                          6 + 12 * column, 18 + 11 * row, 11, 9});
  }
  const INT_PTR answer =
      DialogBoxIndirectParamW(nullptr, &form, request->hwndOwner, &ColourProcedure, reinterpret_cast<LPARAM>(&state));
  // -1 means the dialog could not be created, which is reported like a bad request.
  if (answer == -1) SetCommonDialogError(CDERR_INITIALIZATION);
  return answer == IDOK ? TRUE : FALSE;
}
