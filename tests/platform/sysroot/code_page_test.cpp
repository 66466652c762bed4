/*
 * Checks the ANSI code page kept under the Nls CodePage key of a temporary sysroot. The value
 * defaults to 932, is written as a REG_SZ decimal string named ACP, and is read by fresh child
 * processes through ZK_SYSROOT_PROBE, which prints "acp=<n>". When no value is stored, the child's
 * locale variables choose the code page. A stored value takes precedence over the environment, and
 * a value that cannot be read falls back to 932.
 */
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
  // The value was written as "ACP" but is found as "acp", so value names match without regard to
  // case.
  ASSERT_EQ(zk::registry::QueryValue(key.Get(), u"acp", type, data), 0);
  EXPECT_EQ(type, REG_SZ);
  std::u16string text;
  ASSERT_EQ(zk::registry::GetString(key.Get(), u"ACP", text), 0);
  EXPECT_EQ(text, u"1252");

  // A new process must read the stored value, not one cached in this process.
  const auto probe = zk::test::RunChild(ZK_SYSROOT_PROBE, {});
  ASSERT_TRUE(probe);
  EXPECT_NE(probe->output.find("acp=1252\n"), std::string::npos) << probe->output;
}

// A machine whose code page was never set is one of its user's language:
// the locale the environment names decides, the first of LC_ALL,
// LC_MESSAGES and LANG that is set; a code page that was set stays.
TEST_F(CodePageTest, WithoutOneTheUsersLanguageChoosesIt) {
  // In each environment a bare name clears that variable and NAME=value sets it; in the third row
  // LC_ALL=ja_JP takes precedence over LC_MESSAGES=zh_CN and gives 932.
  const struct {
    std::vector<std::string> environment;
    const char* expected;
  } cases[] = {
      {{"LC_ALL", "LC_MESSAGES", "LANG=zh_CN.UTF-8"}, "acp=936\n"},
      {{"LC_ALL", "LC_MESSAGES=zh_CN.UTF-8", "LANG=en_US.UTF-8"}, "acp=936\n"},
      {{"LC_ALL=ja_JP.UTF-8", "LC_MESSAGES=zh_CN.UTF-8", "LANG"}, "acp=932\n"},
      {{"LC_ALL", "LC_MESSAGES", "LANG=en_US.UTF-8"}, "acp=932\n"},
      {{"LC_ALL", "LC_MESSAGES", "LANG"}, "acp=932\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto probe = zk::test::RunChild(ZK_SYSROOT_PROBE, {}, {.environment = c.environment});
    ASSERT_TRUE(probe);
    EXPECT_NE(probe->output.find(c.expected), std::string::npos) << probe->output;
  }
  // Once a code page is stored, a Chinese LANG no longer changes it.
  zk::sysroot::SetAnsiCodePage(932);
  const auto probe = zk::test::RunChild(ZK_SYSROOT_PROBE, {}, {.environment = {"LC_ALL", "LANG=zh_CN.UTF-8"}});
  ASSERT_TRUE(probe);
  EXPECT_NE(probe->output.find("acp=932\n"), std::string::npos) << probe->output;
}

TEST_F(CodePageTest, UnreadableValueFallsBackToTheDefault) {
  RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kCodePageKey), 0);
  // Empty text, non-digits, zero and a number too large all fall back to 932.
  for (const std::u16string_view text : {u"", u"12x", u"0", u"99999999999"}) {
    ASSERT_EQ(zk::registry::SetString(key.Get(), u"ACP", text), 0);
    EXPECT_EQ(zk::sysroot::AnsiCodePage(), 932u);
  }
  // A REG_DWORD is ignored as well; only a string value is read.
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"ACP", 1252), 0);
  EXPECT_EQ(zk::sysroot::AnsiCodePage(), 932u);
}

}  // namespace
