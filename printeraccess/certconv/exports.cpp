// The library's two exports: argument checks, and outputs copied out only
// on success. Nothing thrown inside leaves them.
#include "printeraccess/certconv/certconv_exports.h"

#include "printeraccess/certconv/conversion.h"

#include <algorithm>

namespace zk::certconv {

namespace {

// An input must be non-null and 1 to kMaxInput (8190) bytes long, so a zero or negative length is
// refused before any work folder is made.
bool InputFits(const std::uint8_t* bytes, std::int32_t length) {
  return bytes != nullptr && length >= 1 && length <= kMaxInput;
}

// A zero-length password may come with a null pointer. It then reaches SplitPkcs12 as an empty
// span, which names the empty password in the program's arguments instead of writing it to
// standard input.
bool PasswordFits(const std::uint8_t* bytes, std::int32_t length) {
  return length >= 0 && length <= kMaxPassword && (length == 0 || bytes != nullptr);
}

// A zero length gives an empty span, so a null pointer is never paired with a size.
std::span<const std::uint8_t> Bytes(const std::uint8_t* bytes, std::int32_t length) {
  if (length == 0) return {};
  return {bytes, static_cast<std::size_t>(length)};
}

// ReadOutput refuses a file of kOutputBufferSize bytes or more, so at most 8189 bytes are copied
// here, and the header says every caller buffer holds 8190.
void CopyOut(const SecretBytes& from, std::uint8_t* to, std::int32_t* length) {
  const std::span<const std::uint8_t> filled = from.Filled();
  std::copy(filled.begin(), filled.end(), to);
  *length = static_cast<std::int32_t>(filled.size());
}

}  // namespace

}  // namespace zk::certconv

extern "C" std::int32_t ZKIKE_Pkcs12(
    const std::uint8_t* pkcs12, std::int32_t pkcs12Length, const std::uint8_t* password,
    std::int32_t passwordLength, std::uint8_t* certificate, std::int32_t* certificateLength,
    std::uint8_t* key, std::int32_t* keyLength) {
  using namespace zk::certconv;
  // Lengths are zeroed before the argument checks, so a refused call also reports 0.
  if (certificateLength != nullptr) *certificateLength = 0;
  if (keyLength != nullptr) *keyLength = 0;
  if (!InputFits(pkcs12, pkcs12Length) || !PasswordFits(password, passwordLength) ||
      certificate == nullptr || certificateLength == nullptr || key == nullptr ||
      keyLength == nullptr) {
    return kArgumentOrFileError;
  }
  try {
    // Allocating either buffer can throw; the catch below turns that into kArgumentOrFileError
    // too.
    SecretBytes certificateRead(kOutputBufferSize);
    SecretBytes keyRead(kOutputBufferSize);
    const std::int32_t result = SplitPkcs12(Bytes(pkcs12, pkcs12Length),
                                            Bytes(password, passwordLength), certificateRead, keyRead);
    // On any other result the caller's buffers stay untouched; the SecretBytes destructors clear
    // what was read either way.
    if (result == kConverted) {
      CopyOut(certificateRead, certificate, certificateLength);
      CopyOut(keyRead, key, keyLength);
    }
    return result;
  } catch (...) {  // nothing may leave an export
    return kArgumentOrFileError;
  }
}

extern "C" std::int32_t ZKIKE_DerToPem(
    const std::uint8_t* der, std::int32_t derLength, std::uint8_t* pem, std::int32_t* pemLength) {
  using namespace zk::certconv;
  if (pemLength != nullptr) *pemLength = 0;
  if (!InputFits(der, derLength) || pem == nullptr || pemLength == nullptr) {
    return kArgumentOrFileError;
  }
  try {
    SecretBytes pemRead(kOutputBufferSize);
    const std::int32_t result = ConvertDerToPem(Bytes(der, derLength), pemRead);
    if (result == kConverted) CopyOut(pemRead, pem, pemLength);
    return result;
  } catch (...) {  // nothing may leave an export
    return kArgumentOrFileError;
  }
}
