// The certificate converter's exports: a PKCS#12 file split into the
// printer's certificate and its unencrypted private key, and a DER
// certificate turned into PEM, both by the outside conversion program.
// Shared by the library, its callers and the tests.
#pragma once

#include <cstdint>

namespace zk::certconv {

// Results.
inline constexpr std::int32_t kConverted = 0;
inline constexpr std::int32_t kWrongPassword = 1;
inline constexpr std::int32_t kConversionFailed = 2;  // also an output of kOutputBufferSize or more
inline constexpr std::int32_t kArgumentOrFileError = 3;

// Limits, in bytes. The password length counts a terminating zero when the
// caller passes one; the bytes go to the program unchanged.
inline constexpr std::int32_t kMaxInput = 8190;
inline constexpr std::int32_t kMaxPassword = 256;
inline constexpr std::int32_t kOutputBufferSize = 8190;  // every output buffer holds this much

}  // namespace zk::certconv

#define ZK_CERTCONV_EXPORT extern "C" __attribute__((visibility("default")))

// Both set their output lengths to 0 first; they are set, and the outputs
// written, only on kConverted.
ZK_CERTCONV_EXPORT std::int32_t ZKIKE_Pkcs12(const std::uint8_t* pkcs12, std::int32_t pkcs12Length,
                                             const std::uint8_t* password, std::int32_t passwordLength,
                                             std::uint8_t* certificate, std::int32_t* certificateLength,
                                             std::uint8_t* key, std::int32_t* keyLength);

ZK_CERTCONV_EXPORT std::int32_t ZKIKE_DerToPem(const std::uint8_t* der, std::int32_t derLength,
                                               std::uint8_t* pem, std::int32_t* pemLength);
