/*
 * Encodes one request header, sends it over the current build's registration pipe, and decodes the
 * fixed-size answer header. It returns nullopt when the connection, the send or the receive fails,
 * or when fewer bytes arrive than a whole answer header.
 */
#include "tests/portmon/runtime/raw_request.h"

#include "portmon/runtime/rtou.h"
#include "product/product_build.h"

#include <array>
#include <string>

namespace zk::test {

std::optional<rt::Answer> AskRegistrationPipe(const rt::Request& request) {
  std::array<BYTE, rt::kRequestHeaderSize> bytes{};
  rt::EncodeRequest(request, std::span<std::uint8_t, rt::kRequestHeaderSize>(bytes));
  const std::u16string pipe(product::CurrentBuild().runtime.registrationPipe);
  HANDLE connection = CouConnectToServer(nullptr, pipe.c_str());
  if (connection == INVALID_HANDLE_VALUE) return std::nullopt;
  std::array<BYTE, rt::kAnswerHeaderSize> answer{};
  DWORD received = 0;
  const bool exchanged = CouSendData(connection, bytes.data(), static_cast<DWORD>(bytes.size())) &&
                         CouRecvData(connection, answer.data(), static_cast<DWORD>(answer.size()), &received);
  // The connection is closed before the result is judged, so it is closed on every path once
  // connected.
  CloseHandle(connection);
  // A short answer counts as failure because DecodeAnswer takes exactly kAnswerHeaderSize bytes.
  if (!exchanged || received != rt::kAnswerHeaderSize) return std::nullopt;
  return rt::DecodeAnswer(std::span<const std::uint8_t, rt::kAnswerHeaderSize>(answer));
}

}  // namespace zk::test
