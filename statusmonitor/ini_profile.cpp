/*
 * Reads and writes the status monitor's ini file: card type, printer choice and rights table.
 * Every write goes through Edit, which hands a document to profile::EditIniFile and returns
 * ERROR_SUCCESS or the Win32 error it reported. Each save returns ERROR_SUCCESS without touching
 * the file when the user is not an administrator. Loads go through the profile text readers with a
 * fixed length limit.
 */
#include "statusmonitor/ini_profile.h"

#include <functional>
#include <string>

#include "platform/profile/ini_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "product/product_build.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

constexpr std::u16string_view kPrinterSection = u"PRINTERSETTING";
constexpr std::u16string_view kMediaSection = u"MEDIASETTING";
constexpr std::u16string_view kAdminSection = u"ADMIN";
constexpr std::size_t kCardTypeChars = 1;
constexpr std::size_t kRightsChars = 255;

DWORD Edit(const std::filesystem::path& ini, const std::function<void(profile::IniDocument&)>& edit) {
  DWORD error = ERROR_SUCCESS;
  // The callback always returns true, so every edit made by `edit` is kept.
  const bool written = profile::EditIniFile(ini, true, [&](profile::IniDocument& document) {
    edit(document);
    return true;
  }, error);
  return written ? ERROR_SUCCESS : error;
}

}  // namespace

std::filesystem::path IniPathOf(const std::filesystem::path& programFolder) {
  const std::u16string_view program = product::CurrentBuild().files.statusMonitor;
  // The file sits in the program folder and takes the build's status monitor name plus ".ini".
  return programFolder / (std::string(program.begin(), program.end()) + ".ini");
}

std::filesystem::path ProgramSysrootFolder(const std::filesystem::path& programFolder) {
  // A folder of the sysroot (the library folder stands for the system
  // folder) is taken in the sysroot's own form.
  const auto windows = sysroot::WindowsPath(programFolder);
  // A program folder with no Windows form falls back to the system directory. The result is empty
  // if that has no host path either.
  return sysroot::HostPath(windows.value_or(sysroot::SystemDirectory())).value_or(std::filesystem::path());
}

void CardTypeLoad(const std::filesystem::path& ini, std::int16_t& kind) {
  const auto value = TryReadProfileText(ini, "MEDIASETTING", "CARDTYPE", kCardTypeChars);
  // A missing value leaves `kind` unchanged.
  if (!value) return;
  // An empty value counts as '0' and a non-digit gives 0; for example "2" gives 2.
  const char first = value->empty() ? '0' : value->front();
  kind = static_cast<std::int16_t>(first >= '0' && first <= '9' ? first - '0' : 0);
}

DWORD CardTypeSave(const std::filesystem::path& ini, bool isAdministrator, std::int16_t kind) {
  if (!isAdministrator) return ERROR_SUCCESS;
  return Edit(ini, [&](profile::IniDocument& document) {
    document.Set(kMediaSection, u"CARDTYPE", DecimalText(kind));
  });
}

DWORD PrinterChoiceSave(const std::filesystem::path& ini, bool isAdministrator, const MonitorState& state) {
  // Nothing is written without a printer, or for a connection that is neither USB nor network.
  if (!isAdministrator || state.printerCount == 0) return ERROR_SUCCESS;
  if (state.connection != ConnectionKind::kUsb && state.connection != ConnectionKind::kNetwork) return ERROR_SUCCESS;
  return Edit(ini, [&](profile::IniDocument& document) {
    document.Set(kPrinterSection, u"PRINTER", state.selectedName);
    if (state.connection == ConnectionKind::kUsb) {
      document.Set(kPrinterSection, u"SLOT", SpacedNumber(state.usbSlot));
      document.Set(kPrinterSection, u"SCSI", SpacedNumber(state.usbTarget));
    } else {
      std::u16string address;
      // The network address is written as its parts joined by '.'; the first part has no leading
      // dot.
      for (std::size_t i = 0; i < state.netAddress.size(); ++i) {
        if (i > 0) address += u'.';
        address += SpacedNumber(state.netAddress[i]);
      }
      document.Set(kPrinterSection, u"IPADDRESS", address);
    }
  });
}

void RightsLoad(const std::filesystem::path& ini, RightsTable& rights) {
  // Reads at most 255 characters; whatever RightsFromText makes of them replaces the whole table.
  rights = RightsFromText(ReadProfileText(ini, "ADMIN", "USERTAB", kRightsChars));
}

DWORD RightsSave(const std::filesystem::path& ini, bool isAdministrator, const RightsTable& rights) {
  if (!isAdministrator) return ERROR_SUCCESS;
  const std::string text = RightsToText(rights);
  return Edit(ini, [&](profile::IniDocument& document) {
    // An empty table removes the key rather than storing an empty value.
    if (text.empty()) {
      document.DeleteKey(kAdminSection, u"USERTAB");
    } else {
      document.Set(kAdminSection, u"USERTAB", TextFromAnsi(text));
    }
  });
}

}  // namespace zk::statmon
