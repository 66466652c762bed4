// Fuzz entry of the data-text decision, shared by the libFuzzer target and a
// unit test that runs it on generated input.
#pragma once

#include <cstdint>
#include <span>

namespace zk::datatext {

// Input: three option selector bytes (magneticOption, icOption, inlineType),
// then the text as little-endian UTF-16 units (an odd last byte is ignored).
// A selector below 0x80 picks one of the option's meaningful values; from
// 0x80 on its low seven bits are the value itself. Classifies the text and
// traps when the result breaks an invariant of the convention. Returns 0.
int FuzzDataText(std::span<const std::uint8_t> input);

}  // namespace zk::datatext
