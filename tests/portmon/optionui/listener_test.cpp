// The listener loaded in this process on a host thread of its own, its
// questions sent through a real manager service, and a user played by the
// UI model's test driver.
#include "platform/clock/fake_clock.h"
#include "platform/loader/loader.h"
#include "platform/digest/fnv1a.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "portmon/monitor/error_tables.h"
#include "portmon/optionui/listener_templates.h"
#include "portmon/optionui/question_slots.h"
#include "portmon/optionui/sample_dll_dlg.h"
#include "portmon/runtime/result_codes.h"
#include "platform/pipe/named_pipe.h"
#include "platform/text/utf.h"
#include "tests/portmon/optionui/asker_process.h"
#include "tests/portmon/optionui/listener_fixture.h"
#include "tests/support/other_users.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace zk::optionui;
using zk::optui::RequestCommand;
namespace driver = zk::windows::driver;

constexpr std::uint32_t kAddress = 0x7F000005;

class ListenerTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    auto manager = zk::test::StartManager();
    ASSERT_TRUE(manager) << "manager service did not start";
    manager_.emplace(std::move(*manager));
    std::promise<bool> loaded;
    host_ = std::thread([this, &loaded] {
      module_ = LoadLibraryW(zk::product::CurrentBuild().files.optionUiListener.data());
      HMODULE module = module_;
      auto exec = module ? reinterpret_cast<std::int32_t (*)()>(GetProcAddress(module, "ExecOptUIListener")) : nullptr;
      shutdown_ = module ? reinterpret_cast<std::int32_t (*)()>(GetProcAddress(module, "ShutdownOptUIListener"))
                         : nullptr;
      loaded.set_value(exec != nullptr && shutdown_ != nullptr);
      if (exec != nullptr) exitCode_ = exec();
    });
    ASSERT_TRUE(loaded.get_future().get());
  }
  void TearDown() override {
    if (shutdown_ != nullptr) {
      EXPECT_EQ(shutdown_(), 0);
    }
    if (host_.joinable()) host_.join();
    // Only once no thread runs in it any more.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  static std::vector<driver::DialogView> Questions() { return driver::OpenDialogs(); }

  std::optional<zk::test::ChildProcess> manager_;
  std::thread host_;
  HMODULE module_ = nullptr;
  std::int32_t (*shutdown_)() = nullptr;
  std::int32_t exitCode_ = -2;
};

struct KindCase {
  std::int32_t kind;
  std::vector<int> buttons;  // in the template's order; the first one is the default
  std::vector<int> xs;
  bool retryDisabled;
};

TEST_F(ListenerTest, EachKindShowsItsDialogWithItsButtons) {
  const KindCase cases[] = {
      {-1, {kRetryButton, kCancelButton, kIgnoreButton}, {20, 80, 140}, false},
      {0, {kCancelButton}, {80}, false},
      {1, {kRetryButton, kCancelButton}, {50, 110}, false},
      {2, {kRetryButton, kCancelButton}, {50, 110}, true},
      {3, {kRetryButton, kCancelButton}, {50, 110}, false},
      {4, {kIgnoreButton}, {80}, false},
  };
  std::uint32_t address = 1;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto sent = zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, c.kind, address++, u"P"));
    ASSERT_TRUE(sent.ok) << std::hex << sent.code;
    ASSERT_TRUE(sent.Reply());
    EXPECT_EQ(sent.Reply()->answered, 0u);
    EXPECT_EQ(sent.Reply()->answer, 0);
    const auto open = Questions();
    ASSERT_FALSE(open.empty());
    const auto& dialog = open.back();
    EXPECT_EQ(dialog.caption, zk::product::CurrentBuild().shown.optionUiCaption);
    EXPECT_EQ(dialog.Text(kMessageText), u"Door open");
    EXPECT_EQ(dialog.Text(kPrinterLineText), u"Printer : P");
    EXPECT_EQ(dialog.Text(kStatusLineText), u"Status  : 0x0102D100");
    std::vector<int> buttons;
    for (const auto& control : dialog.controls) {
      if (control.controlClass != ControlClass::kButton) continue;
      buttons.push_back(control.id);
      EXPECT_EQ(control.isDefault, buttons.size() == 1);
      EXPECT_EQ(control.enabled, !(c.retryDisabled && control.id == kRetryButton));
    }
    EXPECT_EQ(buttons, c.buttons);
    const auto layout = zk::windows::LayoutOf(dialog.handle);
    ASSERT_TRUE(layout);
    std::vector<int> xs;
    for (const auto& item : layout->items) {
      if (item.controlClass == ControlClass::kButton) xs.push_back(item.x);
    }
    EXPECT_EQ(xs, c.xs);
  }
  EXPECT_EQ(Questions().size(), 6u);
}

TEST_F(ListenerTest, PollBeforeAndAfterCancelThenTheSlotIsFree) {
  const auto show = zk::test::Question(RequestCommand::kShow, 1, kAddress, u"192.168.0.5");
  auto poll = show;
  poll.command = RequestCommand::kPoll;
  ASSERT_TRUE(zk::test::SendRequest(show).Reply());

  auto early = zk::test::SendRequest(poll);
  ASSERT_TRUE(early.Reply());
  EXPECT_EQ(early.Reply()->answered, 0u);
  ASSERT_EQ(Questions().size(), 1u);

  // Escape is no answer; Cancel is.
  EXPECT_TRUE(driver::PressEscape(Questions()[0].handle));
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_TRUE(driver::Press(Questions()[0].handle, kCancelButton));
  EXPECT_TRUE(Questions().empty());

  auto answered = zk::test::SendRequest(poll);
  ASSERT_TRUE(answered.Reply());
  EXPECT_EQ(answered.Reply()->answered, 1u);
  EXPECT_EQ(answered.Reply()->answer, zk::optui::kAnswerCancel);
  EXPECT_TRUE(zk::test::SendRequest(poll).NoAnswer());
}

TEST_F(ListenerTest, EachButtonGivesItsAnswer) {
  const std::pair<int, std::int32_t> presses[] = {
      {kRetryButton, zk::optui::kAnswerRetry}, {kCancelButton, zk::optui::kAnswerCancel},
      {kIgnoreButton, zk::optui::kAnswerIgnore}};
  for (const auto& [button, answer] : presses) {
    auto request = zk::test::Question(RequestCommand::kShow, -1, kAddress, u"X");
    ASSERT_TRUE(zk::test::SendRequest(request).Reply());
    ASSERT_TRUE(driver::Press(Questions().at(0).handle, button));
    request.command = RequestCommand::kPoll;
    const auto reply = zk::test::SendRequest(request).Reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answered, 1u);
    EXPECT_EQ(reply->answer, answer);
  }
}

TEST_F(ListenerTest, ThirtyTwoOpenQuestionsAndAThirtyThirdGetsNothing) {
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, i, u"P")).Reply()) << i;
  }
  EXPECT_EQ(Questions().size(), kSlotCount);
  EXPECT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, 99, u"P")).NoAnswer());
  EXPECT_EQ(Questions().size(), kSlotCount);
  // A withdrawal frees one: the next show takes it.
  EXPECT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kWithdraw, 1, 7, u"P")).Reply());
  EXPECT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, 99, u"P")).Reply());
}

TEST_F(ListenerTest, RequestsThatGetNoAnswerChangeNothing) {
  auto request = zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P");
  const auto bytes = zk::optui::EncodeRequest(request);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
  };
  std::vector<Case> cases;
  for (std::int32_t kind : {5, -2, 0x7FFFFFFF}) {
    auto odd = request;
    odd.dialogKind = kind;
    const auto b = zk::optui::EncodeRequest(odd);
    cases.push_back({"kind outside the table", {b.begin(), b.end()}});
  }
  for (std::uint8_t command : {0, 4, 0xFF}) {
    auto b = bytes;
    b[0] = command;
    cases.push_back({"unknown command", {b.begin(), b.end()}});
  }
  cases.push_back({"one byte short", {bytes.begin(), bytes.end() - 1}});
  cases.push_back({"one byte long", {bytes.begin(), bytes.end()}});
  cases.back().payload.push_back(0);
  for (auto command : {RequestCommand::kPoll, RequestCommand::kWithdraw}) {
    auto other = request;
    other.command = command;
    const auto b = zk::optui::EncodeRequest(other);
    cases.push_back({"poll or withdraw of no question", {b.begin(), b.end()}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sent = zk::test::SendPayload(c.payload.data(), static_cast<DWORD>(c.payload.size()));
    EXPECT_TRUE(sent.NoAnswer()) << std::hex << sent.code << " " << sent.reply.size();
    EXPECT_TRUE(Questions().empty());
  }
  // Only the low byte of the command is read.
  auto high = bytes;
  high[1] = 0x12;
  high[3] = 0x80;
  EXPECT_TRUE(zk::test::SendPayload(high.data(), static_cast<DWORD>(high.size())).Reply());
  EXPECT_EQ(Questions().size(), 1u);
}

TEST_F(ListenerTest, KindTwoOffersOnlyCancelUntilTheMonitorWithdrawsIt) {
  auto request = zk::test::Question(RequestCommand::kShow, 2, kAddress, u"P");
  ASSERT_TRUE(zk::test::SendRequest(request).Reply());
  const HWND dialog = Questions().at(0).handle;
  EXPECT_FALSE(driver::Press(dialog, kRetryButton));
  request.command = RequestCommand::kPoll;
  EXPECT_EQ(zk::test::SendRequest(request).Reply()->answered, 0u);
  request.command = RequestCommand::kWithdraw;
  const auto withdrawn = zk::test::SendRequest(request).Reply();
  ASSERT_TRUE(withdrawn);
  EXPECT_EQ(withdrawn->answered, 0u);
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(IsWindow(dialog));
  request.command = RequestCommand::kPoll;
  EXPECT_TRUE(zk::test::SendRequest(request).NoAnswer());
}

TEST_F(ListenerTest, WithdrawingAnAnsweredQuestionDiscardsTheAnswer) {
  auto request = zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P");
  ASSERT_TRUE(zk::test::SendRequest(request).Reply());
  ASSERT_TRUE(driver::Press(Questions().at(0).handle, kRetryButton));
  request.command = RequestCommand::kWithdraw;
  EXPECT_EQ(zk::test::SendRequest(request).Reply()->answered, 0u);
  request.command = RequestCommand::kPoll;
  EXPECT_TRUE(zk::test::SendRequest(request).NoAnswer());
}

// Two askers with the same address and printer line (two processes
// printing to the printer): poll and withdrawal reach each asker's own.
TEST_F(ListenerTest, SameAddressAndPrinterLineOfTwoAskersReachEachItsOwn) {
  auto other = zk::test::AskerProcess::Start(zk::test::ListenerServer());
  ASSERT_TRUE(other);
  ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P", u"first")).Reply());
  ASSERT_EQ(other->Ask(RequestCommand::kShow, kAddress, "P", "second"), "reply 0 0");
  ASSERT_TRUE(driver::Press(Questions().at(1).handle, kRetryButton));  // the second one answered
  auto poll = zk::test::Question(RequestCommand::kPoll, 1, kAddress, u"P");
  EXPECT_EQ(zk::test::SendRequest(poll).Reply()->answered, 0u);  // the first one is still open
  poll.command = RequestCommand::kWithdraw;
  ASSERT_TRUE(zk::test::SendRequest(poll).Reply());
  ASSERT_TRUE(Questions().empty());
  EXPECT_EQ(other->Ask(RequestCommand::kPoll, kAddress, "P"), "reply 1 1");
}

TEST_F(ListenerTest, UsbQuestionsAreToldApartByPrinterLine) {
  for (const char16_t* printer : {u"USB001", u"USB002"}) {
    auto request = zk::test::Question(RequestCommand::kShow, 1, 0, printer);
    request.usbHostAdapter = 0;
    request.usbTarget = printer[5] - u'0';
    ASSERT_TRUE(zk::test::SendRequest(request).Reply());
  }
  const auto open = Questions();
  ASSERT_EQ(open.size(), 2u);
  ASSERT_TRUE(driver::Press(open[1].handle, kCancelButton));
  const auto first = zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, 0, u"USB001")).Reply();
  const auto second = zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, 0, u"USB002")).Reply();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->answered, 0u);
  EXPECT_EQ(second->answered, 1u);
  EXPECT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, 0, u"USB003")).NoAnswer());
}

TEST_F(ListenerTest, LongTextsAreShownWholeAndUnterminatedOnesStayInTheirFields) {
  const std::u16string printer(255 - 10, u'p'), status(255, u's'), message(255, u'm');
  auto request = zk::test::Question(RequestCommand::kShow, 1, kAddress, printer, message);
  request.statusLine = status;
  ASSERT_TRUE(zk::test::SendRequest(request).Reply());
  auto shown = Questions().at(0);
  EXPECT_EQ(shown.Text(kPrinterLineText), u"Printer : " + printer);
  EXPECT_EQ(shown.Text(kStatusLineText), status);
  EXPECT_EQ(shown.Text(kMessageText), message);

  // Fields filled to their last unit, without terminator, followed by the
  // next field: each text ends at its field's end.
  auto bytes = zk::optui::EncodeRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress + 1, u""));
  for (std::size_t i = zk::optui::RequestLayout::kPrinterLine; i < bytes.size(); i += 2) {
    bytes[i] = 'A';
    bytes[i + 1] = 0;
  }
  ASSERT_TRUE(zk::test::SendPayload(bytes.data(), static_cast<DWORD>(bytes.size())).Reply());
  shown = Questions().at(1);
  EXPECT_EQ(shown.Text(kPrinterLineText), std::u16string(256, u'A'));
  EXPECT_EQ(shown.Text(kMessageText), std::u16string(256, u'A'));
  // Its poll compares the whole field.
  const auto poll = zk::test::Question(RequestCommand::kPoll, 1, kAddress + 1, u"");
  auto pollBytes = zk::optui::EncodeRequest(poll);
  for (std::size_t i = 0; i < 256; ++i) pollBytes[zk::optui::RequestLayout::kPrinterLine + 2 * i] = 'A';
  EXPECT_TRUE(zk::test::SendPayload(pollBytes.data(), static_cast<DWORD>(pollBytes.size())).Reply());
}

TEST_F(ListenerTest, ShutdownClosesOpenQuestionsAndTheServer) {
  ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P")).Reply());
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(shutdown_(), 0);
  host_.join();
  EXPECT_EQ(exitCode_, 0);
  EXPECT_TRUE(Questions().empty());
  // No listener any more: the service answers for it.
  const auto sent = zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, kAddress, u"P"));
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.code, zk::rt::kNotDelivered);
  shutdown_ = nullptr;
}

// What the user sees of a Retry/Cancel question, pinned by the digest of
// its pixels (golden/question_dialog.png shows it to people).
constexpr std::uint64_t kQuestionPictureDigest = 0xC1D19100356E45DDull;

TEST_F(ListenerTest, TheQuestionDialogLooksAsPinned) {
  // The door-open message of the error tables, wrapped on the glyphs' widths.
  const auto doorOpen = zk::portmon::LookupError(zk::portmon::TcpIpErrorTables(), zk::portmon::JobPhase::kPrinting,
                                                 static_cast<zk::ResultCode>(0xFEFD2F00u));
  ASSERT_NE(doorOpen.row, nullptr);
  auto request = zk::test::Question(RequestCommand::kShow, 2, kAddress, u"192.168.10.20", std::u16string(doorOpen.message));
  request.statusLine = u"Status  : 0x0102D100";
  ASSERT_TRUE(zk::test::SendRequest(request).Reply());
  const HWND dialog = Questions().at(0).handle;
  const auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 321u);
  EXPECT_EQ(picture->height, 234u);
  const std::uint64_t digest = zk::digest::Fnv1a64(picture->rgb);
  const auto file = sysroot_.Path() / "question.png";
  EXPECT_EQ(zk::windows::RenderDialogToPng(dialog, file), std::nullopt);
  EXPECT_EQ(digest, kQuestionPictureDigest) << std::hex << "0x" << digest << ", see " << file;
}

// The monitor's side in a process of its own, as this test's user or as
// another user.
std::optional<zk::test::AskerProcess> StartAsker(uid_t user = ::geteuid(), std::vector<std::string> options = {}) {
  return zk::test::AskerProcess::Start(zk::test::ListenerServer(), user, options);
}

// The listener's looks at the askers run on its timer, on the fake clock:
// none comes unless a test moves the clock.
class ListenerAskerTest : public ListenerTest {
 protected:
  zk::FakeClock clock_;
  zk::ScopedClock scoped_{clock_};
};

TEST_F(ListenerAskerTest, AnAnswerGivenToAnotherAskersQuestionIsNeverTaken) {
  // An asker that ended before its question was answered; and this process
  // asking again about the same printer, which means it no longer waits for
  // its earlier question.
  for (const bool otherProcess : {true, false}) {
    SCOPED_TRACE(otherProcess ? "ended asker" : "same asker");
    if (otherProcess) {
      auto earlier = StartAsker();
      ASSERT_TRUE(earlier);
      ASSERT_EQ(earlier->Ask(RequestCommand::kShow, kAddress, "P", "first"), "reply 0 0");
      earlier->End();
    } else {
      ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P", u"first")).Reply());
    }
    auto open = Questions();
    ASSERT_EQ(open.size(), 1u);
    ASSERT_TRUE(driver::Press(open[0].handle, kCancelButton));
    ASSERT_TRUE(zk::test::SendRequest(zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P", u"second")).Reply());
    open = Questions();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Text(kMessageText), u"second");

    const auto poll = zk::test::Question(RequestCommand::kPoll, 1, kAddress, u"P");
    const auto reply = zk::test::SendRequest(poll).Reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answered, 0u);
    ASSERT_TRUE(driver::Press(open[0].handle, kRetryButton));
    const auto answered = zk::test::SendRequest(poll).Reply();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->answered, 1u);
    EXPECT_EQ(answered->answer, zk::optui::kAnswerRetry);
    // The ended asker's answer is never collected; its slot is freed by the
    // listener's next look at the askers (below), which the clock standing
    // still leaves to the end of the listener.
  }
}

// Root's question, answered by the user, asked about by everyone else: by
// another process of root's and by another user, with or without the
// question's asker id in the request's reserved bytes, through the service
// or with a sender of their own writing in the header. None gets root's
// answer or takes the question away; root then collects it.
TEST_F(ListenerTest, AnotherProcessOrUserReachesNoQuestionWhateverAskerItClaims) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  if (!zk::test::RunnableByOthers(ZK_ASKER_PATH)) GTEST_SKIP() << "the build folder is closed to other users";
  constexpr uid_t kOther = 64011;
  zk::test::OpenToEveryUser(sysroot_.Path());
  const auto question = zk::test::Question(RequestCommand::kShow, 1, kAddress, u"P");
  ASSERT_TRUE(zk::test::SendRequest(question).Reply());
  ASSERT_EQ(Questions().size(), 1u);
  ASSERT_TRUE(driver::Press(Questions()[0].handle, kCancelButton));

  const std::string self = std::to_string(::getpid());
  const std::string root = zk::text::Narrow(*zk::pipe::UserNameOf(0));
  struct Case {
    const char* what;
    uid_t user;
    std::vector<std::string> options;
    std::string refused;  // the outcome of a poll or withdrawal
  };
  const Case cases[] = {
      {"root's other process", 0, {}, "none"},
      {"root's other process claiming root's asker", 0, {"--claim", self}, "none"},
      {"another user", kOther, {}, "error 0x4010"},  // has no listener of its own
      {"another user claiming root's asker", kOther, {"--claim", self}, "error 0x4010"},
      {"another user naming root", kOther, {"--user", root, "--claim", self}, "error 0x0005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto asker = StartAsker(c.user, c.options);
    ASSERT_TRUE(asker);
    for (const auto command : {RequestCommand::kPoll, RequestCommand::kWithdraw}) {
      EXPECT_EQ(asker->Ask(command, kAddress, "P"), c.refused);
      // The header's sender is the service's to write: what the writer put
      // there is not taken.
      EXPECT_EQ(asker->Forge("-", ::getpid(), 0, command, kAddress, "P"), c.refused);
    }
    EXPECT_EQ(Questions().size(), 0u);
  }
  const auto reply = zk::test::SendRequest(zk::test::Question(RequestCommand::kPoll, 1, kAddress, u"P")).Reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->answered, 1u);
  EXPECT_EQ(reply->answer, zk::optui::kAnswerCancel);
}

TEST_F(ListenerAskerTest, TheQuestionOfAnAskerThatEndedLeavesTheDesktop) {
  auto ended = StartAsker();
  ASSERT_TRUE(ended);
  ASSERT_EQ(ended->Ask(RequestCommand::kShow, kAddress, "P", "orphan"), "reply 0 0");
  ended->End();
  auto kept = zk::test::Question(RequestCommand::kShow, 1, kAddress + 1, u"P", u"kept");
  ASSERT_TRUE(zk::test::SendRequest(kept).Reply());
  ASSERT_EQ(Questions().size(), 2u);

  clock_.Advance(kAskerCheckMs);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Questions().size() != 1u && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  const auto open = Questions();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].Text(kMessageText), u"kept");
  // The living asker's question stays.
  kept.command = RequestCommand::kPoll;
  EXPECT_EQ(zk::test::SendRequest(kept).Reply()->answered, 0u);
}

}  // namespace
