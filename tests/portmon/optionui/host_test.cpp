// End to end across processes: the manager service, its per-user instance
// with the listener's host program, and this process as the port monitor
// (the monitor's own runtime build) and as the user (the UI model's driver,
// reaching the host's dialogs).
#include "portmon/optionui/listener_templates.h"
#include "portmon/optionui/question_slots.h"
#include "portmon/runtime/result_codes.h"
#include "tests/portmon/optionui/asker_process.h"
#include "tests/portmon/optionui/listener_fixture.h"
#include "tests/portmon/optionui/listener_session.h"
#include "tests/support/other_users.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <vector>

namespace {

using namespace zk::optionui;
using zk::optui::RequestCommand;

constexpr std::uint32_t kAddress = 0x7F000009;

class HostTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    const std::string problem = listener_.Start("host-test");
    ASSERT_TRUE(problem.empty()) << problem;
  }

  zk::test::ListenerSession listener_;
};

TEST_F(HostTest, AQuestionIsShownInTheHostAndTheUsersRetryReachesTheMonitor) {
  auto question = zk::test::Question(RequestCommand::kShow, 1, kAddress, u"10.0.0.9", u"カバーが開いています");
  ASSERT_TRUE(zk::test::SendRequest(question).Reply());

  const auto open = listener_.user->OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].caption, zk::product::CurrentBuild().shown.optionUiCaption);
  EXPECT_EQ(open[0].Text(kMessageText), u"カバーが開いています");
  EXPECT_EQ(open[0].Text(kPrinterLineText), u"Printer : 10.0.0.9");
  EXPECT_EQ(open[0].Text(kStatusLineText), u"Status  : 0x0102D100");
  // The question's picture, as zkwindowshot takes it.
  const auto picture = sysroot_.Path() / "question.png";
  EXPECT_TRUE(listener_.user->WritePicture(open[0].handle, picture));
  EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0u, 0u);

  question.command = RequestCommand::kPoll;
  EXPECT_EQ(zk::test::SendRequest(question).Reply()->answered, 0u);
  ASSERT_TRUE(listener_.user->Press(open[0].handle, kRetryButton));
  EXPECT_TRUE(listener_.user->OpenDialogs().empty());
  const auto reply = zk::test::SendRequest(question).Reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->answered, 1u);
  EXPECT_EQ(reply->answer, zk::optui::kAnswerRetry);
}

TEST_F(HostTest, AWatchedQuestionCanOnlyBeCancelled) {
  auto question = zk::test::Question(RequestCommand::kShow, 2, kAddress, u"10.0.0.9");
  ASSERT_TRUE(zk::test::SendRequest(question).Reply());
  const auto open = listener_.user->OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_FALSE(listener_.user->Press(open[0].handle, kRetryButton));
  EXPECT_TRUE(listener_.user->Press(open[0].handle, kCancelButton));
  question.command = RequestCommand::kPoll;
  const auto reply = zk::test::SendRequest(question).Reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->answered, 1u);
  EXPECT_EQ(reply->answer, zk::optui::kAnswerCancel);
}

// The process that asked ends (its job's application died): the host's
// listener takes its question off the desktop by itself, and an answer the
// user could still give to it never reaches another question.
TEST_F(HostTest, TheQuestionOfAnAskerThatEndedGoesOffTheDesktop) {
  auto asker = zk::test::AskerProcess::Start(zk::test::ListenerServer());
  ASSERT_TRUE(asker);
  ASSERT_EQ(asker->Ask(RequestCommand::kShow, kAddress, "10.0.0.9", "orphan"), "reply 0 0");
  ASSERT_EQ(listener_.user->OpenDialogs().size(), 1u);
  asker->End();
  // Within the listener's next look at the askers (a bound for a broken
  // host, not a delay).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!listener_.user->OpenDialogs().empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(listener_.user->OpenDialogs().empty());
}

TEST_F(HostTest, AStopRequestEndsTheHostAndItsRegistration) {
  ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P")).Reply());
  ASSERT_TRUE(listener_.session->Signal(SIGTERM));
  const auto ended = listener_.session->Wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitCode, 0);
  const auto sent = zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, kAddress, u"P"));
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.code, zk::rt::kNotDelivered);
}

TEST_F(HostTest, BothMonitorsServerNamesReachTheHostAndEndWithIt) {
  const auto& build = zk::product::CurrentBuild();
  const std::u16string servers[] = {std::u16string(build.tcpIp.optionUiServer),
                                    std::u16string(build.usb.optionUiServer)};
  // The same address and printer line under each name: two questions, each
  // kept by its own server.
  auto question = zk::test::Question(RequestCommand::kShow, 1, 0, u"P");
  for (const auto& server : servers) ASSERT_TRUE(zk::test::SendRequest(question, server).Reply());
  const auto open = listener_.user->OpenDialogs();
  ASSERT_EQ(open.size(), 2u);
  ASSERT_TRUE(listener_.user->Press(open[0].handle, kCancelButton));
  ASSERT_TRUE(listener_.user->Press(open[1].handle, kRetryButton));
  // Each server hands back its own question's answer.
  question.command = RequestCommand::kPoll;
  std::vector<std::int32_t> answers;
  for (const auto& server : servers) {
    const auto reply = zk::test::SendRequest(question, server).Reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answered, 1u);
    answers.push_back(reply->answer);
  }
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::int32_t>{zk::optui::kAnswerCancel, zk::optui::kAnswerRetry}));

  ASSERT_TRUE(listener_.session->Signal(SIGTERM));
  const auto ended = listener_.session->Wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exitCode, 0);
  for (const auto& server : servers) {
    const auto sent = zk::test::SendRequest(question, server);
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.code, zk::rt::kNotDelivered);
  }
}

}  // namespace

namespace {

// Two users at their desktops, each with the session instance that runs the
// listener's host, and the system's manager service.
class TwoUsersTest : public zk::test::TempSysrootTest {
 protected:
  static constexpr uid_t kFirst = 64016, kSecond = 64017;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run two users' sessions";
    if (!zk::test::RunnableByOthers(ZK_MANAGER_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
    zk::test::OpenToEveryUser(sysroot_.Path());
    auto service = zk::test::StartManager();
    ASSERT_TRUE(service);
    manager_.emplace(std::move(*service));
    for (const uid_t user : {kFirst, kSecond}) {
      const std::string id = std::to_string(user);
      const std::string driver = "desk-" + id;
      auto instance = zk::test::StartServing(
          "/usr/bin/setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", ZK_MANAGER_PATH, "-uimanage"},
          "listening as", {std::string(zk::windows::driver::kRemoteDriverVariable) + "=" + driver});
      ASSERT_TRUE(instance) << user << "'s instance did not start the listener";
      sessions_.push_back(std::move(*instance));
      auto desk = zk::windows::driver::RemoteDriver::Connect(driver);
      ASSERT_TRUE(desk) << user << "'s host serves no test driver";
      desks_.push_back(std::move(*desk));
    }
  }

  std::optional<zk::test::ChildProcess> manager_;
  std::vector<zk::test::ChildProcess> sessions_;
  std::vector<zk::windows::driver::RemoteDriver> desks_;
};

// Each user's questions show on that user's desktop only and take that
// user's slots only: the first user's 32 open questions leave the second
// user's job its question; each user collects only the own answers.
TEST_F(TwoUsersTest, EachUsersQuestionsShowOnlyOnThatUsersDesktopAndTakeOnlyItsSlots) {
  auto first = zk::test::AskerProcess::Start(zk::test::ListenerServer(), kFirst);
  auto second = zk::test::AskerProcess::Start(zk::test::ListenerServer(), kSecond);
  ASSERT_TRUE(first && second);
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    ASSERT_EQ(first->Ask(RequestCommand::kShow, i, "P", "first"), "reply 0 0") << i;
  }
  EXPECT_EQ(first->Ask(RequestCommand::kShow, 99, "P", "first"), "none");  // its own slots are full
  ASSERT_EQ(second->Ask(RequestCommand::kShow, kAddress, "P", "second"), "reply 0 0");

  EXPECT_EQ(desks_[0].OpenDialogs().size(), kSlotCount);
  const auto open = desks_[1].OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].Text(kMessageText), u"second");
  ASSERT_TRUE(desks_[1].Press(open[0].handle, kRetryButton));
  // The first user asking about the second one's printer line reaches only
  // their own listener, which has no such question.
  EXPECT_EQ(first->Ask(RequestCommand::kPoll, kAddress, "P"), "none");
  EXPECT_EQ(second->Ask(RequestCommand::kPoll, kAddress, "P"), "reply 1 1");
  EXPECT_EQ(desks_[0].OpenDialogs().size(), kSlotCount);
}

}  // namespace
