/*
 * Builds, as data, the dialog template of each property page and of the Print page's area, colour,
 * look-up table and dither dialogs, and maps template ids to them. The templates live together in
 * one Templates object, created on the first call to FindTemplate and kept for the life of the
 * module, so the pointers it returns stay valid. The UV ink and printer settings templates come
 * from their own modules' accessors instead. Two fixed tables list the page slots of the document
 * sheet and of the printer sheet.
 */
#include "driver/ui/page_templates.h"

#include <array>

#include "driver/ui/dialog_items.h"
#include "driver/ui/laminate_page.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/uv_ink_dialog.h"
#include "platform/windows/controls.h"

namespace zk::ui {

namespace {

// Every page built through Page gets this width and height, so all of this file's pages have one
// size.
constexpr int kPageWidth = 260;
constexpr int kPageHeight = 250;

DialogTemplate Page(const char16_t* caption) { return DialogFrame(caption, kPageWidth, kPageHeight); }

// Item order is tab and group order. Portrait opens a radio group that Landscape joins, and the
// copies edit, marked WS_GROUP, closes it, so the arrow keys move only between the two
// orientations. The icon static starts with the portrait icon.
DialogTemplate SetupTemplate() {
  using namespace setup;
  DialogTemplate page = Page(u"Setup");
  page.items = {
      {ControlClass::kStatic, kOrientationIcon, u"", SS_ICON, 12, 14, 24, 24, kPortraitIcon},
      Button(kPortrait, u"Portrait", kRadio | WS_GROUP | WS_TABSTOP, 44, 12, 80),
      Button(kLandscape, u"Landscape", kRadio, 44, 28, 80),
      Label(kCopiesLabel, u"Number of copies:", 12, 56, 70),
      {ControlClass::kEdit, kCopies, u"", ES_NUMBER | WS_TABSTOP | WS_GROUP, 84, 54, 36, 12},
      {ControlClass::kUpDown, kCopiesSpin, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 120, 54, 10, 12},
      Label(kCopiesRange, u"(1-999)", 134, 56, 40),
      Button(kTurnAfterLoading, u"Turns over the card after loading", kCheck | WS_GROUP, 12, 80, 200),
      Button(kReverseBeforeEject, u"Reverse the card before ejection", kCheck, 12, 96, 200),
      Button(kLoad, u"Load ...", BS_PUSHBUTTON | WS_TABSTOP, 12, 222, 60, 14),
      Button(kSave, u"Save ...", BS_PUSHBUTTON | WS_TABSTOP, 80, 222, 60, 14),
  };
  return page;
}

// Appends one side's group box and controls, with every y taken from `y`. The box is 70 high, so
// the front box at 18 ends at 88 and the back box at 90 follows without overlap. The order forms
// the radio groups: Extraction and Page split are one group, Only text and All a second, and With
// YMC, marked WS_GROUP, ends it.
void AddSide(DialogTemplate& page, const print::SideControls& side, const char16_t* caption, int y) {
  page.items.insert(page.items.end(), {
      Button(side.group, caption, BS_GROUPBOX, 6, y, 248, 70),
      Label(side.modeLabel, u"Print mode:", 14, y + 14, 44),
      {ControlClass::kComboBox, side.mode, u"", kCombo, 60, y + 12, 90, 80},
      Button(side.rotate, u"Rotate by 180", kCheck, 160, y + 12, 90),
      Label(side.resinKGroup, u"Using of Resin K ink", 14, y + 30, 80),
      Label(side.resinKLabel, u":", 94, y + 30, 6),
      Button(side.extraction, u"Extraction", kRadio | WS_GROUP | WS_TABSTOP, 20, y + 42, 54),
      Button(side.pageSplit, u"Page split", kRadio, 20, y + 56, 54),
      Button(side.onlyText, u"Only text", kRadio | WS_GROUP | WS_TABSTOP, 80, y + 42, 50),
      Button(side.all, u"All", kRadio, 132, y + 42, 30),
      Button(side.withYmc, u"With YMC ink", kCheck | WS_GROUP, 166, y + 42, 70),
      Button(side.securityErase, u"Security erase", kCheck, 160, y + 56, 80),
  });
}

// The two side boxes are appended after the three top check boxes and before the switches. The
// switches begin at 164, just below the back box, which ends at 160. Appending at the end keeps
// this tab order.
DialogTemplate PrintTemplate() {
  using namespace print;
  DialogTemplate page = Page(u"Print");
  page.items = {
      Button(kPrint, u"Print", kCheck, 6, 4, 50),
      Button(kBothSides, u"Print on both sides", kCheck, 60, 4, 90),
      Button(kBackFirst, u"Print the back side first", kCheck, 152, 4, 104),
  };
  AddSide(page, kFront, u"Front side", 18);
  AddSide(page, kBack, u"Back side", 90);
  page.items.insert(page.items.end(), {
      Button(kAreaEnabled, u"Enable the printing area", kCheck, 6, 166, 120),
      Button(kAreaSettings, u"Settings...", BS_PUSHBUTTON | WS_TABSTOP, 130, 164, 50, 14),
      Button(kColorEnabled, u"Enable the color adjustment", kCheck, 6, 182, 120),
      Button(kColorSettings, u"Settings...", BS_PUSHBUTTON | WS_TABSTOP, 130, 180, 50, 14),
      Button(kLutEnabled, u"Enable the look-up table", kCheck, 6, 198, 120),
      Button(kLutSettings, u"Settings...", BS_PUSHBUTTON | WS_TABSTOP, 130, 196, 50, 14),
      Button(kPrinterSettingsEnabled, u"Enable the printer settings", kCheck, 6, 214, 120),
      Button(kPrinterSettings, u"Settings...", BS_PUSHBUTTON | WS_TABSTOP, 130, 212, 50, 14),
      Button(kDither, u"Dither...", BS_PUSHBUTTON | WS_TABSTOP, 196, 164, 56, 14),
      Button(kUvInk, u"UV ink...", BS_PUSHBUTTON | WS_TABSTOP, 196, 180, 56, 14),
  });
  return page;
}

DialogTemplate EncodeTemplate() {
  using namespace encode;
  DialogTemplate page = Page(u"Encode");
  page.items = {
      Button(kNonContactIc, u"Non-contact IC encode", kCheck, 12, 12, 200),
      Button(kContactIc, u"Contact IC encode", kCheck, 12, 28, 200),
      Button(kTurnAfterIc, u"Turns over the card after IC encoding", kCheck, 24, 44, 200),
      Button(kMagnetic, u"Magnetic encode", kCheck, 12, 68, 200),
      Button(kTurnAfterMagnetic, u"Turns over the card after MG encoding", kCheck, 24, 84, 200),
      Label(kCoercivityLabel, u"ISO Coercivity:", 24, 104, 60),
      {ControlClass::kComboBox, kCoercivity, u"", kCombo, 90, 102, 80, 60},
      Label(kInlineLabel, u"Inline Type:", 24, 122, 60),
      {ControlClass::kComboBox, kInline, u"", kCombo, 90, 120, 80, 60},
  };
  return page;
}

DialogTemplate VersionTemplate() {
  using namespace version;
  DialogTemplate page = Page(u"Version");
  page.items = {
      Button(kPicture, u"", BS_OWNERDRAW, 12, 12, 64, 64),
      Label(kProduct, u"", 90, 20, 160),
      Label(kVersion, u"", 90, 36, 160),
      Label(kNotice, u"", 90, 52, 160, 20),
  };
  return page;
}

// Built as one object, so all ten templates are made together on first use. The placeholder is a
// bare frame with no items.
struct Templates {
  DialogTemplate placeholder = Page(u"General");
  DialogTemplate setup = SetupTemplate();
  DialogTemplate print = PrintTemplate();
  DialogTemplate encode = EncodeTemplate();
  DialogTemplate laminate = LaminateTemplate();
  DialogTemplate version = VersionTemplate();
  DialogTemplate area = AreaDialogTemplate();
  DialogTemplate color = ColorDialogTemplate();
  DialogTemplate lut = LutDialogTemplate();
  DialogTemplate dither = DitherDialogTemplate();
};

// A function-local static, so it is constructed once, on the first call, and C++ makes that
// initialisation thread-safe. The references taken from it stay valid for the life of the program.
const Templates& AllTemplates() {
  static const Templates templates;
  return templates;
}

// The document sheet's slots, in listed order: Setup, Print, Encode, Laminate and Version, each a
// dialog page with its procedure and template id.
constexpr std::array kDocumentPages{
    PageSlot{kDialogPageKind, &SetupPageProc, kSetupPage, 0, nullptr, 0},
    PageSlot{kDialogPageKind, &PrintPageProc, kPrintPage, 0, nullptr, 0},
    PageSlot{kDialogPageKind, &EncodePageProc, kEncodePage, 0, nullptr, 0},
    PageSlot{kDialogPageKind, &LaminatePageProc, kLaminatePage, 0, nullptr, 0},
    PageSlot{kDialogPageKind, &VersionPageProc, kVersionPage, 0, nullptr, 0},
};
// The printer sheet's only slot uses the bare placeholder template.
constexpr std::array kPrinterPages{
    PageSlot{kDialogPageKind, &PlaceholderPageProc, kPlaceholderTemplate, 0, nullptr, 0},
};

}  // namespace

// An unknown id gives nullptr, so callers must check the result before building a dialog. The UV
// ink and printer settings cases return templates that are not held in Templates.
const DialogTemplate* FindTemplate(int id) {
  const Templates& t = AllTemplates();
  switch (id) {
    case kPlaceholderTemplate:
      return &t.placeholder;
    case kSetupPage:
      return &t.setup;
    case kPrintPage:
      return &t.print;
    case kEncodePage:
      return &t.encode;
    case kLaminatePage:
      return &t.laminate;
    case kUvInkDialog:
      return &UvInkTemplate();
    case kPrinterSettingsDialog:
      return &PrinterSettingsTemplate();
    case kVersionPage:
      return &t.version;
    case kAreaDialog:
      return &t.area;
    case kColorDialog:
      return &t.color;
    case kLutDialog:
      return &t.lut;
    case kDitherDialog:
      return &t.dither;
    default:
      return nullptr;
  }
}

std::span<const PageSlot> DocumentSheetPages() { return kDocumentPages; }
std::span<const PageSlot> PrinterSheetPages() { return kPrinterPages; }

}  // namespace zk::ui
