// zkwizardwalk's walk through the install pages, on the windows of this
// process served as the launcher serves them: it may look before the
// wizard shows a page.
#include "platform/clock/clock.h"
#include "platform/spooler/spooler_store.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/package_names.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/quick_clock.h"
#include "tools/zkwizardwalk/install_walk.h"

#include <functional>
#include <thread>

namespace zk::setup::testing {
namespace {

const std::u16string kWalkTitle = u"ZK-710プリンタのインストール";

// The quick clock, which runs `first` at the first sleep of the thread that
// made it: by then that thread has looked once and waits for more.
class FirstSleepClock final : public Clock {
 public:
  explicit FirstSleepClock(std::function<void()> first) : first_(std::move(first)) {}
  std::uint64_t TickMs() override { return quick_.TickMs(); }
  std::int64_t WallMs() override { return quick_.WallMs(); }
  void Sleep(std::uint32_t ms) override {
    if (first_ && std::this_thread::get_id() == owner_) std::exchange(first_, nullptr)();
    quick_.Sleep(ms);
  }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override { return quick_.Poll(fds, deadline); }

 private:
  zk::test::QuickClock quick_;
  std::function<void()> first_;
  const std::thread::id owner_ = std::this_thread::get_id();
};

class WalkerTest : public WizardTest {};

// The walk connects as soon as the launcher serves its windows, before the
// wizard shows its licence page: it waits for whichever page comes first.
TEST_F(WalkerTest, AWalkStartedBeforeTheWizardShowsAgreesToTheLicenceThatComesLater) {
  const auto server = drv::RemoteDriverServer::Start("walker-test");
  ASSERT_TRUE(server);
  auto remote = drv::RemoteDriver::Connect("walker-test");
  ASSERT_TRUE(remote);
  std::future<std::int32_t> result;
  FirstSleepClock clock([&] { result = Launch(); });
  const ScopedClock scoped(clock);
  ASSERT_TRUE(drv::OpenDialogs().empty());

  tools::InstallWalk walk(std::move(*remote));
  ASSERT_TRUE(walk.InputPages(u"Walked", engine_test::kTcpRow, false));
  // The engine makes the port in the monitor's own dialog; the name is ours.
  ASSERT_TRUE(AnswerPortDialog(u"ZKNET1"));
  ASSERT_TRUE(walk.Progress());
  EXPECT_EQ(result.get(), 1);
  const auto printer = spooler::ReadPrinter(u"Walked");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->port, u"ZKNET1");
}

}  // namespace
}  // namespace zk::setup::testing
