// The two conversions, on arguments already checked. Each runs in its own
// work folder, which is gone when the call returns.
#pragma once

#include "printeraccess/certconv/secret_bytes.h"

#include <cstdint>
#include <span>

namespace zk::certconv {

// Outputs are read into buffers of kOutputBufferSize bytes; the results are
// those of the exports.
std::int32_t SplitPkcs12(std::span<const std::uint8_t> pkcs12, std::span<const std::uint8_t> password,
                         SecretBytes& certificate, SecretBytes& key);

std::int32_t ConvertDerToPem(std::span<const std::uint8_t> der, SecretBytes& pem);

}  // namespace zk::certconv
