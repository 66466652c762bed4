// The IPsec set-up's three modal windows: IPsecForm chooses the kind of
// file, IPsecSubForm the file itself (and runs the download), IPsecPwdForm
// asks for a PKCS#12 file's password for that one download.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"
#include "statusmonitor/ipsec_download.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

namespace ipsec_form {
inline constexpr int kFrame = 100;      // Frame1
inline constexpr int kKindLabel = 101;  // Label1
inline constexpr int kKind = 102;       // Combo1
inline constexpr int kChoose = 103;     // Command1
inline constexpr int kClose = 104;      // Command2
inline constexpr std::u16string_view kCaption = u"IP Sec設定";
inline constexpr std::array<std::u16string_view, 3> kKinds{u"事前共有キーのファイル", u"プリンタ用の証明書ファイル",
                                                           u"証明機関の証明書ファイル"};
}  // namespace ipsec_form

// IPsecSubForm is the file window (file_dialog.h) with this caption.
namespace ipsec_sub_form {
inline constexpr std::u16string_view kCaption = u"証明書ファイルの選択";
inline constexpr int kFolderWidthTwips = 2580;
}  // namespace ipsec_sub_form

namespace ipsec_pwd_form {
inline constexpr int kLabel = 100;     // Label1
inline constexpr int kPassword = 101;  // Text1
inline constexpr int kOk = 102;        // Command1
inline constexpr std::u16string_view kCaption = u"パスワード入力";
inline constexpr int kPasswordLimit = 255;
}  // namespace ipsec_pwd_form

DialogTemplate IpsecFormTemplate();
DialogTemplate IpsecPwdFormTemplate();

// The IPsec state as IPsecForm found it when it loaded: the printer-selection
// tab compares the record with it when the form has closed.
struct IpsecStateKept {
  std::int16_t enabled = 0;
  std::int16_t auth = 0;
};

// What closing IPsecForm brings to the printer-selection tab: the IPsec
// switch when the record's differs from the kept one, and the
// authentication (1 pre-shared key, 2 certificate, else neither option)
// when it differs; nullopt where nothing changed.
struct IpsecTabChange {
  std::optional<bool> enabled;
  std::optional<std::int16_t> auth;
  friend bool operator==(const IpsecTabChange&, const IpsecTabChange&) = default;
};
IpsecTabChange IpsecChangesSince(const IpsecStateKept& kept, const SettingsRecord& record);

// IPsecForm, modal over `owner`, for the selected USB printer; the file
// selection starts in `programFolder` (a host path). Returns once closed.
IpsecStateKept ShowIpsecForm(HWND owner, const Transfer& transfer, const std::filesystem::path& programFolder);

// IPsecPwdForm, modal over `owner`: the text confirmed with OK, nullopt
// when the window was closed otherwise.
std::optional<std::u16string> AskIpsecPassword(HWND owner);

}  // namespace zk::statmon
