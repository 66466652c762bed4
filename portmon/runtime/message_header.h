// The request header (692 bytes) and the answer header (536 bytes) that frame
// every exchange on the runtime's pipes, read and written field by field at
// their offsets, little-endian.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The headers as raw bytes; their fields go through the codec below.
struct OU_MSG_HEADER_tag {
  BYTE bytes[692];
};
struct OU_SERVER_REGISTER_RESPONSE_tag {
  BYTE bytes[536];
};

namespace zk::rt {

inline constexpr std::size_t kRequestHeaderSize = 692;
inline constexpr std::size_t kAnswerHeaderSize = 536;
inline constexpr std::size_t kMaxPayload = 4096;
inline constexpr std::size_t kMaxRequest = kRequestHeaderSize + kMaxPayload;  // 4788, a server pipe's buffer
inline constexpr std::size_t kServerNameChars = 64;  // WCHAR[65]
inline constexpr std::size_t kUserNameChars = 259;   // WCHAR[260]
inline constexpr std::size_t kPipeNameChars = 259;   // WCHAR[260]
static_assert(sizeof(OU_MSG_HEADER_tag) == kRequestHeaderSize);
static_assert(sizeof(OU_SERVER_REGISTER_RESPONSE_tag) == kAnswerHeaderSize);

inline constexpr DWORD kRequestMagic1 = 0x9AC10500;
inline constexpr DWORD kRequestMagic2 = 0x9AC20500;
inline constexpr DWORD kAnswerMagic1 = 0x9AC30500;
inline constexpr DWORD kAnswerMagic2 = 0x9AC40500;
inline constexpr DWORD kNoTimeout = 0xFFFFFFFF;
inline constexpr DWORD kSessionTimeoutValid = 0x4;

enum class Command : DWORD { kMessage = 0, kRegister = 1, kUnregister = 2, kProcedure = 3 };

// A message (command 0) as the manager service relays it to a server
// carries the sender as the service's pipe saw it: the process id in
// processId and the user id in argument, whatever the sender wrote there.
struct Request {
  DWORD command = 0;
  DWORD processId = 0;
  DWORD posted = 0;
  std::u16string serverName;
  std::u16string userName;
  DWORD timeout = kNoTimeout;
  DWORD sessionFlags = 0;
  DWORD replyCapacity = 0;
  DWORD argument = 0;
};

struct Answer {
  DWORD result = 0;
  std::u16string pipeName;
};

// Texts longer than their field are cut to it (callers check lengths first).
void EncodeRequest(const Request& request, std::span<std::uint8_t, kRequestHeaderSize> out);
void EncodeAnswer(const Answer& answer, std::span<std::uint8_t, kAnswerHeaderSize> out);
// Both need a valid header (magic words and size).
Request DecodeRequest(std::span<const std::uint8_t, kRequestHeaderSize> in);
Answer DecodeAnswer(std::span<const std::uint8_t, kAnswerHeaderSize> in);
bool RequestHeaderValid(std::span<const std::uint8_t> in);  // false when shorter than the header
bool AnswerHeaderValid(std::span<const std::uint8_t> in);
// The sender fields of a relayed message (see Request).
void SetRequestSender(std::span<std::uint8_t, kRequestHeaderSize> out, DWORD processId, DWORD userId);
// The result field of an answer header, for relays that pass it on.
void SetAnswerResult(std::span<std::uint8_t, kAnswerHeaderSize> out, DWORD result);

}  // namespace zk::rt
