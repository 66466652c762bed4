// The download of one IPsec file to the selected USB printer: a pre-shared
// key as it is, a PKCS#12 file split by the certificate converter into the
// printer's certificate, its private key and the password, or a DER
// certificate of a certification authority turned into PEM. Keys and the
// password are held only for the one download, in buffers cleared when it
// ends, and are never shown or logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/result_code.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

enum class IpsecFileKind : std::int16_t { kPresharedKey = 0, kPrinterCertificate = 1, kAuthorityCertificate = 2 };

// The selection window's file pattern, by kind.
inline constexpr std::array<std::u16string_view, 3> kIpsecFilePatterns{u"*.key", u"*.pfx;*.p12", u"*.cer"};

// The largest file read; a pre-shared key must leave room for its 0 byte.
inline constexpr std::size_t kIpsecFileLimit = printer::kPresharedKeyBufferLimit;
inline constexpr std::size_t kPresharedKeyLimit = kIpsecFileLimit - 1;

namespace ipsec_text {
inline constexpr std::u16string_view kPresharedKeyFailed = u"事前共有キーデータのダウンロードに失敗しました。";
inline constexpr std::u16string_view kPkcs12Failed = u"プリンタ用の証明書の鍵変換(DLL)に失敗しました。";
inline constexpr std::u16string_view kCertificateFailed = u"公開鍵データのダウンロードに失敗しました。";
inline constexpr std::u16string_view kPrivateKeyFailed = u"秘密鍵データのダウンロードに失敗しました。";
inline constexpr std::u16string_view kPasswordFailed = u"パスワードのダウンロードに失敗しました。";
inline constexpr std::u16string_view kModeWriteFailed = u"IP Secモードの設定に失敗しました。";
inline constexpr std::u16string_view kClockFailed = u"時刻データの設定に失敗しました。";
inline constexpr std::u16string_view kModeReadFailed = u"IP Secモードの取得に失敗しました。";
inline constexpr std::u16string_view kDerFailed = u"証明機関の証明書のデータ変換(DLL)に失敗しました。";
inline constexpr std::u16string_view kAuthorityFailed = u"証明書データのダウンロードに失敗しました。";
}  // namespace ipsec_text

// What the download asks of its window.
struct IpsecDownloadUser {
  // The password of a PKCS#12 file as typed; nullopt when the user closed
  // the question without OK. The caller clears its own copies.
  std::function<std::optional<std::u16string>()> askPassword;
  // A failure: the step's text, a carriage return, "詳細：" and the code's
  // message.
  std::function<void(const std::u16string& text)> showFailure;
};

// Downloads the file at `path` (Windows form) as `kind` says. 0 when every
// step succeeded; else the failing step's code, or -0x09000001 for a
// failed conversion, a file over the limits, a password with a character
// that has no single-byte code or a library that cannot be loaded, each
// after its message. A password question closed without OK writes nothing,
// shows nothing and gives -0x09000001 too.
ResultCode IpsecDownload(const Transfer& t, IpsecFileKind kind, std::u16string_view path,
                         const IpsecDownloadUser& user);

}  // namespace zk::statmon
