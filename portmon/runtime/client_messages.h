// The printer manager's client requests and replies: offsets and sizes of
// the little-endian records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zk::rt::client {

inline constexpr std::uint32_t kGetPrinterId = 1;
inline constexpr std::uint32_t kRegisterWatch = 2;
inline constexpr std::uint32_t kUnregisterWatch = 3;
inline constexpr std::uint32_t kGetPrinterName = 4;

inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kMinRequest = 4;

// 1: name from 4, zero-terminated. Reply: result, id.
inline constexpr std::size_t kIdRequestName = 4;
inline constexpr std::size_t kIdReplySize = 8;

// 2: first name WCHAR[16] at 4, second name WCHAR[260] at 36, mask at 556.
inline constexpr std::size_t kRegisterSize = 560;
inline constexpr std::size_t kRegisterFirst = 4;
inline constexpr std::size_t kRegisterFirstChars = 16;
inline constexpr std::size_t kRegisterSecond = 36;
inline constexpr std::size_t kRegisterSecondChars = 260;
inline constexpr std::size_t kRegisterMask = 556;

// 3: first name WCHAR[260] at 4, second name WCHAR[260] at 524.
inline constexpr std::size_t kUnregisterSize = 1044;
inline constexpr std::size_t kUnregisterFirst = 4;
inline constexpr std::size_t kUnregisterSecond = 524;
inline constexpr std::size_t kUnregisterChars = 260;

// 4: id at 4. Reply: result, name WCHAR[260] at 4.
inline constexpr std::size_t kNameRequestSize = 8;
inline constexpr std::size_t kNameRequestId = 4;
inline constexpr std::size_t kNameReplyName = 4;
inline constexpr std::size_t kNameReplyChars = 260;
inline constexpr std::size_t kNameReplySize = 524;

// Every reply of 2 and 3: result.
inline constexpr std::size_t kResultReplySize = 4;

static_assert(kRegisterMask + 4 == kRegisterSize && kRegisterSecond + 2 * kRegisterSecondChars == kRegisterMask);
static_assert(kUnregisterSecond + 2 * kUnregisterChars == kUnregisterSize);
static_assert(kNameReplyName + 2 * kNameReplyChars == kNameReplySize);

}  // namespace zk::rt::client
