/*
 * Downloads one IPsec file to the selected printer. IpsecDownload reads the whole file into a
 * buffer held for this one call, then by kind hands it to PresharedKey, PrinterCertificate or
 * AuthorityCertificate. Every printer step and conversion runs through Step or Convert, which turn
 * a nonzero result or a thrown exception into StepFailed. IpsecDownload catches it once, shows the
 * step's text with the code and returns the code. The two key kinds end with FinishKeyDownload,
 * and each buffer of PEM data goes to the printer behind a two-byte big-endian length.
 */
#include "statusmonitor/ipsec_download.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <span>

#include "platform/posix/regular_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "printeraccess/certconv/certconv_exports.h"
#include "printeraccess/certconv/secret_bytes.h"
#include "statusmonitor/buffer_write.h"
#include "statusmonitor/ipsec_mode.h"
#include "statusmonitor/printer_clock.h"
#include "statusmonitor/text_routines.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {
namespace {

using certconv::SecretBytes;
namespace text_ = ipsec_text;

// kPasswordCharsMax keeps the last byte of the password buffer free, so a password of k characters
// can be sent as k + 1 bytes without leaving the buffer.
constexpr std::size_t kPasswordBufferSize = certconv::kMaxPassword;
constexpr std::size_t kPasswordCharsMax = kPasswordBufferSize - 1;
// PEM buffers begin with a two-byte length, so the converter writes at offset kLengthPrefix; the
// static_assert checks that the converter's largest output still fits behind that prefix.
constexpr std::size_t kLengthPrefix = 2;
constexpr std::size_t kPemBufferSize = kLengthPrefix + printer::kIpsecPemLimit;
// The authority buffer is one byte larger than a PEM buffer.
constexpr std::size_t kAuthorityBufferSize = kPemBufferSize + 1;
static_assert(kPemBufferSize - kLengthPrefix >= static_cast<std::size_t>(certconv::kOutputBufferSize));

// A failed step: its code is shown and returned.
struct StepFailed {
  std::u16string_view text;
  ResultCode code;
};

// Runs one printer step; a failure or a library that cannot be bound ends
// the download.
void Step(std::u16string_view text, const std::function<ResultCode()>& step) {
  // Any exception, such as an entry that cannot be bound, is reported as kLibraryInvalidArgument,
  // so the caller gets one code for a step that could not even run.
  ResultCode result = 0;
  try {
    result = step();
  } catch (const std::exception&) {
    result = kLibraryInvalidArgument;
  }
  if (result != 0) throw StepFailed{text, result};
}

// The whole file at `path` into `room`; nullopt when it cannot be read or
// does not fit. Read without a stream buffer, so no copy of a key is left.
std::optional<std::size_t> ReadWhole(std::u16string_view path, std::span<std::uint8_t> room) {
  const auto host = sysroot::HostPath(path);
  if (!host) return std::nullopt;
  const posix::UniqueFd file = posix::OpenRegularFile(*host);
  if (!file) return std::nullopt;
  std::size_t filled = 0;
  while (true) {
    std::uint8_t probe = 0;
    // Once room is full, the next read goes into the one-byte probe. A 0 from it means the file
    // fitted exactly, and any byte means it is too large. With room 4: a 4-byte file fills room,
    // the probe read gives 0, and 4 is returned; a 5-byte file puts a byte in the probe and
    // returns nullopt.
    std::span<std::uint8_t> into = filled < room.size() ? room.subspan(filled) : std::span<std::uint8_t>(&probe, 1);
    const ssize_t got = ::read(file.Get(), into.data(), into.size());
    // A read broken by a signal is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return filled;
    if (filled >= room.size()) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
}

// Each character as its single-byte code in the ANSI code page; false when
// one has none.
bool EncodePassword(std::u16string_view password, std::span<std::uint8_t> buffer) {
  // The length check keeps every buffer[i] below kPasswordCharsMax.
  if (password.size() > kPasswordCharsMax) return false;
  const unsigned codePage = sysroot::AnsiCodePage();
  for (std::size_t i = 0; i < password.size(); ++i) {
    // Each character is converted alone, so one that needs two bytes (or has no code) fails. The
    // converted copy is wiped whether or not it is used.
    std::optional<std::string> code = text::Utf16ToAnsi(password.substr(i, 1), codePage);
    const bool single = code && code->size() == 1;
    if (single) buffer[i] = static_cast<std::uint8_t>((*code)[0]);
    if (code) ::explicit_bzero(code->data(), code->size());
    if (!single) return false;
  }
  return true;
}

// Big-endian, low 16 bits only: 1234 (0x04D2) becomes 0x04, 0xD2.
void PutLength(std::span<std::uint8_t> buffer, std::int32_t length) {
  buffer[0] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
  buffer[1] = static_cast<std::uint8_t>(length & 0xFF);
}

// A conversion's result other than 0, or a converter that cannot be bound.
void Convert(std::u16string_view text, const std::function<std::int32_t()>& convert) {
  // Starting from an error code makes a thrown exception fail too; every result other than
  // kConverted is reported as kLibraryInvalidArgument, not the converter's own code.
  std::int32_t result = certconv::kArgumentOrFileError;
  try {
    result = convert();
  } catch (const std::exception&) {
  }
  if (result != certconv::kConverted) throw StepFailed{text, kLibraryInvalidArgument};
}

// The mode, the clock and the mode read back, after a key download.
void FinishKeyDownload(const Transfer& t, std::uint8_t mode) {
  // The order is fixed: mode, then clock, then the mode read back into the record; the first
  // failure stops the rest.
  Step(text_::kModeWriteFailed, [&] { return IpsecModeWrite(t, mode); });
  Step(text_::kClockFailed, [&] { return ClockWrite(t); });
  Step(text_::kModeReadFailed, [&] { return IpsecModeRead(t); });
}

void PresharedKey(const Transfer& t, SecretBytes& file, std::size_t n) {
  // n may reach kIpsecFileLimit; the limit check keeps index n inside the buffer for the 0 byte
  // written next, which is sent with the key as n + 1 bytes.
  if (n > kPresharedKeyLimit) throw StepFailed{text_::kPresharedKeyFailed, kLibraryInvalidArgument};
  file.Capacity()[n] = 0;
  Step(text_::kPresharedKeyFailed,
       [&] { return BufferWrite(t, file.Capacity().first(n + 1), printer::buffer::kPresharedKey); });
  // Mode 1 is the pre-shared key.
  FinishKeyDownload(t, 1);
}

// False when the user closed the password question without OK.
bool PrinterCertificate(const Transfer& t, SecretBytes& file, std::size_t n, const IpsecDownloadUser& user) {
  // A closed question returns false before anything is written or shown; IpsecDownload turns that
  // into kLibraryInvalidArgument.
  std::optional<std::u16string> typed = user.askPassword();
  if (!typed) return false;
  SecretBytes password(kPasswordBufferSize);
  std::u16string trimmed = TrimSpaces(*typed);
  // k counts characters after spaces are trimmed.
  const std::size_t k = trimmed.size();
  const bool encoded = EncodePassword(trimmed, password.Capacity());
  // Both text copies are wiped before the encoding failure can throw.
  for (std::u16string* text : {&*typed, &trimmed}) ::explicit_bzero(text->data(), text->size() * sizeof(char16_t));
  if (!encoded) throw StepFailed{text_::kPkcs12Failed, kLibraryInvalidArgument};
  // An empty password reaches the converter as length 0, yet the printer gets the whole buffer;
  // otherwise both get k + 1 bytes, e.g. k = 5 gives 6 and 6.
  const std::size_t converterLength = k == 0 ? 0 : k + 1;
  const std::size_t writeLength = k == 0 ? kPasswordBufferSize : k + 1;

  SecretBytes certificate(kPemBufferSize);
  SecretBytes key(kPemBufferSize);
  std::int32_t c = 0;
  std::int32_t q = 0;
  // The converter fills certificate and key behind their prefixes and sets c and q to their
  // lengths.
  Convert(text_::kPkcs12Failed, [&] {
    return ZK_STATMON_ENTRY(t.access.CertConverter(), ZKIKE_Pkcs12)(
        file.Capacity().data(), static_cast<std::int32_t>(n), password.Capacity().data(),
        static_cast<std::int32_t>(converterLength), certificate.Capacity().data() + kLengthPrefix, &c,
        key.Capacity().data() + kLengthPrefix, &q);
  });
  // The prefix is written only after conversion, when c is known; the certificate goes out as c +
  // 2 bytes.
  PutLength(certificate.Capacity(), c);
  Step(text_::kCertificateFailed, [&] {
    return BufferWrite(t, certificate.Capacity().first(static_cast<std::size_t>(c) + kLengthPrefix),
                       printer::buffer::kCertificate);
  });
  PutLength(key.Capacity(), q);
  Step(text_::kPrivateKeyFailed, [&] {
    return BufferWrite(t, key.Capacity().first(static_cast<std::size_t>(q) + kLengthPrefix),
                       printer::buffer::kPrivateKey);
  });
  Step(text_::kPasswordFailed, [&] {
    return BufferWrite(t, password.Capacity().first(writeLength), printer::buffer::kCertificatePassword);
  });
  // Mode 2 is the certificate.
  FinishKeyDownload(t, 2);
  return true;
}

// A CA certificate is converted and written, with no mode write, clock or read back.
void AuthorityCertificate(const Transfer& t, SecretBytes& file, std::size_t n) {
  SecretBytes authority(kAuthorityBufferSize);
  std::int32_t d = 0;
  Convert(text_::kDerFailed, [&] {
    return ZK_STATMON_ENTRY(t.access.CertConverter(), ZKIKE_DerToPem)(
        file.Capacity().data(), static_cast<std::int32_t>(n), authority.Capacity().data() + kLengthPrefix, &d);
  });
  PutLength(authority.Capacity(), d);
  Step(text_::kAuthorityFailed, [&] {
    return BufferWrite(t, authority.Capacity().first(static_cast<std::size_t>(d) + kLengthPrefix),
                       printer::buffer::kAuthorityCertificate);
  });
}

// The text of the kind's first step, for a file that cannot be taken.
std::u16string_view FirstStepText(IpsecFileKind kind) {
  switch (kind) {
    case IpsecFileKind::kPresharedKey: return text_::kPresharedKeyFailed;
    case IpsecFileKind::kPrinterCertificate: return text_::kPkcs12Failed;
    // The default branch covers the authority certificate.
    default: return text_::kDerFailed;
  }
}

}  // namespace

ResultCode IpsecDownload(const Transfer& t, IpsecFileKind kind, std::u16string_view path,
                         const IpsecDownloadUser& user) {
  SecretBytes file(kIpsecFileLimit);
  try {
    const std::optional<std::size_t> n = ReadWhole(path, file.Capacity());
    // A file that cannot be read or is too large is reported under the text of its kind's first
    // step.
    if (!n) throw StepFailed{FirstStepText(kind), kLibraryInvalidArgument};
    switch (kind) {
      case IpsecFileKind::kPresharedKey: PresharedKey(t, file, *n); break;
      case IpsecFileKind::kPrinterCertificate:
        // No message for a closed password question; that return bypasses the catch.
        if (!PrinterCertificate(t, file, *n, user)) return kLibraryInvalidArgument;
        break;
      default: AuthorityCertificate(t, file, *n); break;
    }
  } catch (const StepFailed& failed) {
    // FailureText joins the step's text with the code's message, using the network error held in
    // the state.
    user.showFailure(FailureText(failed.text, failed.code, t.state.netError));
    return failed.code;
  }
  return 0;
}

}  // namespace zk::statmon
