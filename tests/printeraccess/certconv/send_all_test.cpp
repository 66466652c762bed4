// The password write to a program that has already gone.
#include "printeraccess/certconv/conversion_program.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace zk::certconv {
namespace {

// SIGPIPE keeps its default here, so a raised signal would end the test.
TEST(SendAllTest, APeerThatHasGoneFailsTheWriteWithoutASignal) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ::close(ends[1]);
  const std::array<std::uint8_t, 7> password{'s', 'e', 'c', 'r', 'e', 't', 0};
  EXPECT_FALSE(SendAll(ends[0], password));
  ::close(ends[0]);
}

}  // namespace
}  // namespace zk::certconv
