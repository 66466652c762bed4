// The form in which the printer takes its IPsec material over USB (WRITE
// BUFFER mode 2): the pre-shared key as text with its 0 byte, certificates
// and the private key as PEM behind a 2-byte big-endian length, the
// certificate password as text with its 0 byte (256 zero bytes for none).
// Material in another form is refused, so a caller that gets the framing
// wrong hears of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zk::emu {

// True when `id` (0x80 to 0x84) takes `data` as it is.
bool IpsecMaterialWellFormed(std::uint8_t id, std::span<const std::uint8_t> data);

}  // namespace zk::emu
