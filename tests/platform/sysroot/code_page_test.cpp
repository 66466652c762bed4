#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

namespace {

using zk::registry::RegKey;

constexpr std::u16string_view kCodePageKey = u"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

class CodePageTest : public zk::test::TempSysrootTest {};

TEST_F(CodePageTest, DefaultsTo932AndIsKeptInTheRegistry) {
  EXPECT_EQ(zk::sysroot::AnsiCodePage(), 932u);

  zk::sysroot::SetAnsiCodePage(1252);
  EXPECT_EQ(zk::sysroot::AnsiCodePage(), 1252u);
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kCodePageKey), 0);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(zk::registry::QueryValue(key.Get(), u"acp", type, data), 0);
  EXPECT_EQ(type, REG_SZ);
  std::u16string text;
  ASSERT_EQ(zk::registry::GetString(key.Get(), u"ACP", text), 0);
  EXPECT_EQ(text, u"1252");

  const auto probe = zk::test::RunChild(ZK_SYSROOT_PROBE, {});
  ASSERT_TRUE(probe);
  EXPECT_NE(probe->output.find("acp=1252\n"), std::string::npos) << probe->output;
}

TEST_F(CodePageTest, UnreadableValueFallsBackToTheDefault) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kCodePageKey), 0);
  for (const std::u16string_view text : {u"", u"12x", u"0", u"99999999999"}) {
    ASSERT_EQ(zk::registry::SetString(key.Get(), u"ACP", text), 0);
    EXPECT_EQ(zk::sysroot::AnsiCodePage(), 932u);
  }
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"ACP", 1252), 0);
  EXPECT_EQ(zk::sysroot::AnsiCodePage(), 932u);
}

}  // namespace
