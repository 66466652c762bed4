/*
 * Builds the port user interface's resources in code: a network and a USB printer-page template, a
 * version page, a table of fixed strings and the version icon's embedded bytes. Page() gives every
 * page the same font, child style and 190x110 size, and the page makers add their controls to it.
 * Each template is built on first request and kept in a function-local static, so callers hold
 * references that stay valid for the program's life.
 */
#include "portmon/monitorui/port_ui_resources.h"

#include "platform/windows/images.h"
#include "product/product_build.h"

namespace zk::embedded {
extern const std::span<const std::uint8_t> kPortIconFile;
}  // namespace zk::embedded

namespace zk::portui {
namespace {

constexpr int kPageWidth = 190;
constexpr int kPageHeight = 110;
// Labels stand at x 8 in the TCP/IP build, 10 in the USB build.
constexpr int kNetLabelX = 8;
constexpr int kUsbLabelX = 10;

DialogTemplate Page() {
  DialogTemplate page;
  page.fontFace = u"Arial";
  page.pointSize = 9;
  page.style = WS_CHILD | DS_SETFONT;
  page.cx = kPageWidth;
  page.cy = kPageHeight;
  return page;
}

DialogTemplate MakePrinterPage(bool usb) {
  DialogTemplate page = Page();
  const int labelX = usb ? kUsbLabelX : kNetLabelX;
  page.items = {
      {ControlClass::kStatic, -1, u"Port Name:", SS_LEFT, labelX, 10, 40, 12},
      {ControlClass::kEdit, kNameEdit, u"", ES_AUTOHSCROLL | WS_TABSTOP, 55, 10, 120, 12},
      {ControlClass::kStatic, -1, u"Printer List:", SS_LEFT, labelX, 30, 40, 12},
  };
  // The USB list is a drop-down list that takes no typed text, and its Find... starts disabled
  // with no tab stop. The network list accepts typed text, keeps Find... reachable, and adds a
  // read-only, disabled address box below the list.
  if (usb) {
    page.items.push_back({ControlClass::kComboBox, kPrinterCombo, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 55, 30, 120, 60});
    page.items.push_back(
        {ControlClass::kButton, kFindButton, u"Find...", BS_PUSHBUTTON | WS_DISABLED, 130, 55, 45, 14});
  } else {
    page.items.push_back({ControlClass::kComboBox, kPrinterCombo, u"", CBS_DROPDOWN | WS_TABSTOP, 55, 30, 120, 60});
    page.items.push_back({ControlClass::kButton, kFindButton, u"Find...", BS_PUSHBUTTON | WS_TABSTOP, 130, 55, 45, 14});
    page.items.push_back({ControlClass::kEdit, kAddressEdit, u"", ES_READONLY | WS_DISABLED, 55, 50, 120, 12});
  }
  return page;
}

DialogTemplate MakeVersionPage() {
  DialogTemplate page = Page();
  page.items = {
      {ControlClass::kStatic, -1, u"", SS_ICON, 10, 10, 20, 20, kVersionIcon},
      {ControlClass::kStatic, -1, std::u16string(product::CurrentBuild().shown.portUiTitle), SS_LEFT, 40, 12, 145, 12},
      {ControlClass::kStatic, kVersionText, u"", SS_LEFT, 40, 28, 145, 12},
      {ControlClass::kStatic, kNoticeText, u"", SS_LEFT, 40, 44, 145, 12},
  };
  return page;
}

}  // namespace

// Only the version icon is served. Any other type or id, or a null size pointer, gives null and
// leaves size untouched; otherwise size receives the embedded file's byte count.
const BYTE* UiImage(UINT type, WORD id, DWORD* size) {
  if (type != IMAGE_ICON || id != kVersionIcon || size == nullptr) return nullptr;
  *size = static_cast<DWORD>(embedded::kPortIconFile.size());
  return embedded::kPortIconFile.data();
}

// An unknown id falls to the default and gives an empty string, which callers can test with
// empty().
std::u16string UiString(unsigned id) {
  switch (id) {
    case kStringNameEmpty:
      return u"PortName Null.";
    case kStringNameInvalid:
      return u"PortName Invalid.";
    case kStringPropertyTitle:
      return u"Property";
    case kStringVersionTitle:
      return u"Version";
    case kStringAddressInvalid:
      return u"IP Address Invalid.";
    case kStringPortBusy:
      return u"The port is busy printing. Try again later.";
    default:
      return {};
  }
}

// Both variants are built on the first call, whichever is asked for. The language makes the
// statics' initialisation thread-safe, and the reference returned stays valid for the program's
// life.
const DialogTemplate& PrinterPageTemplate(bool usb) {
  static const DialogTemplate net = MakePrinterPage(false);
  static const DialogTemplate usbPage = MakePrinterPage(true);
  return usb ? usbPage : net;
}

// The template is built once on first call, and the same object is returned every time after.
const DialogTemplate& VersionPageTemplate() {
  static const DialogTemplate page = MakeVersionPage();
  return page;
}

}  // namespace zk::portui
