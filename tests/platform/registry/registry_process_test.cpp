// The registry shared by real processes of one sysroot.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using zk::registry::RegKey;

// Both spell the same key: kKey for the calls made here, kPeerKey as the peer's command-line
// argument.
constexpr std::u16string_view kKey = u"Software\\ZkTest\\Shared";
constexpr const char* kPeerKey = "Software\\ZkTest\\Shared";

// RunChild runs the peer program with these arguments and gives back its exit code and what it
// printed.
std::optional<zk::test::ChildResult> Peer(const std::vector<std::string>& arguments) {
  return zk::test::RunChild(ZK_REGISTRY_PEER, arguments);
}

class RegistryProcessTest : public zk::test::TempSysrootTest {};

TEST_F(RegistryProcessTest, ValueWrittenHereIsReadByAnotherProcess) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kKey), 0);
  ASSERT_EQ(zk::registry::SetString(key.Get(), u"Greeting", u"hello there"), 0);

  // The peer asks for the name in other case, so lookup without regard to case also holds across
  // processes.
  const auto read = Peer({"get-string", kPeerKey, "GREETING"});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->exitCode, 0);
  EXPECT_EQ(read->output, "hello there\n");
}

TEST_F(RegistryProcessTest, ChangesByAnotherProcessAreSeenAtOnce) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kKey), 0);
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"Counter", 1), 0);
  DWORD value = 0;
  ASSERT_EQ(zk::registry::GetDword(key.Get(), u"Counter", value), 0);
  ASSERT_EQ(value, 1u);

  // The same size, and the same modification time as a coarse clock gives
  // two quick writes: only the file's identity tells them apart.
  const std::string hive = (sysroot_.Path() / "registry" / "HKCU.hive").string();
  struct stat before {};
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);
  const auto write = Peer({"set-dword", kPeerKey, "counter", "2"});
  ASSERT_TRUE(write);
  ASSERT_EQ(write->exitCode, 0) << write->output;
  // The access and modification times taken before the peer wrote are put back on the file.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, hive.c_str(), times, 0), 0);
  ASSERT_EQ(zk::registry::GetDword(key.Get(), u"Counter", value), 0);
  EXPECT_EQ(value, 2u);

  // A value the peer adds under a new name is read here at once, by a name in other case.
  ASSERT_EQ(Peer({"set-string", kPeerKey, "Name", "from peer"})->exitCode, 0);
  std::u16string text;
  ASSERT_EQ(zk::registry::GetString(key.Get(), u"name", text), 0);
  EXPECT_EQ(text, u"from peer");
}

TEST_F(RegistryProcessTest, TwoWritersAtOnceLoseNothing) {
  constexpr int kCount = 200;
  int start[2];
  // O_CLOEXEC keeps the write end out of the children; a child holding it would never see end of
  // file on its standard input.
  ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
  zk::test::ChildOptions options;
  options.standardInput = start[0];
  // Both create the key and add their values once the pipe closes.
  auto first = zk::test::ChildProcess::Start(
      ZK_REGISTRY_PEER, {"add-values", kPeerKey, "First", std::to_string(kCount)}, options);
  auto second = zk::test::ChildProcess::Start(
      ZK_REGISTRY_PEER, {"add-values", kPeerKey, "Second", std::to_string(kCount)}, options);
  ::close(start[0]);
  ::close(start[1]);
  // Checked only after both ends are closed, so a failed start cannot leave the other child
  // waiting on its input.
  ASSERT_TRUE(first && second);
  const auto firstResult = first->Wait();
  const auto secondResult = second->Wait();
  ASSERT_TRUE(firstResult && secondResult);
  EXPECT_EQ(firstResult->exitCode, 0) << firstResult->output;
  EXPECT_EQ(secondResult->exitCode, 0) << secondResult->output;

  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kKey), 0);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, &values, nullptr, nullptr), 0);
  // Two hundred values from each writer, 400 in all, with none lost to the other's writes.
  EXPECT_EQ(values, 2u * kCount);
  // Every value is there with its data, and each writer's values are listed
  // in the order it wrote them.
  std::map<std::string, int> nextOf{{"First", 0}, {"Second", 0}};
  for (DWORD index = 0;; ++index) {
    WCHAR name[64];
    DWORD nameLength = 64;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    const LONG error = RegEnumValueW(key.Get(), index, name, &nameLength, &type,
                                     reinterpret_cast<BYTE*>(&data), &size);
    // 259 is ERROR_NO_MORE_ITEMS, the end of the list.
    if (error == 259) {
      break;
    }
    ASSERT_EQ(error, 0);
    // Each UTF-16 unit becomes one char, which is enough for these ASCII names.
    const std::string text(name, name + nameLength);
    // Any name that does not start with First is counted as Second's.
    const std::string prefix = text.starts_with("First") ? "First" : "Second";
    // nextOf holds the index each writer should show next, so a name out of its writer's order
    // fails here.
    EXPECT_EQ(text, prefix + std::to_string(nextOf[prefix]));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, static_cast<DWORD>(nextOf[prefix]));
    ++nextOf[prefix];
  }
  EXPECT_EQ(nextOf["First"], kCount);
  EXPECT_EQ(nextOf["Second"], kCount);
}

}  // namespace
