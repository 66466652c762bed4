#include "portmon/manager/registrations.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace {

using zk::manager::Registrations;

TEST(RegistrationsTest, TheOldestLiveRegistrationReceivesAndOnlyItsOwnerRemovesIt) {
  std::set<pid_t> alive{10, 20, 30};
  Registrations table(u"svc", [&](const zk::manager::Registration& r) { return alive.count(r.processId) != 0; });
  const auto a = table.Register(u"Listener", 10, u"alice");
  const auto b = table.Register(u"LISTENER", 20, u"bob");
  table.Register(u"Other", 30, u"carol");
  EXPECT_NE(a, b);
  EXPECT_EQ(table.Route(u"listener")->pipeName, a);

  EXPECT_FALSE(table.Unregister(u"Listener", 20, u"alice"));  // another process
  EXPECT_FALSE(table.Unregister(u"Listener", 10, u"bob"));    // another user
  EXPECT_EQ(table.Route(u"Listener")->processId, 10);

  alive.erase(10);  // a registrant that died is dropped when met
  EXPECT_EQ(table.Route(u"Listener")->processId, 20);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_TRUE(table.Unregister(u"listener", 20, u"bob"));
  EXPECT_FALSE(table.Route(u"Listener"));
  EXPECT_EQ(table.Route(u"Other")->userName, u"carol");
}

TEST(RegistrationsTest, ARegistrantThatEndedIsDeadEvenWhileItsProcessIdStillAnswers) {
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(gate[1]);
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(gate[0], &byte, 1);
    ::_exit(0);
  }
  ::close(gate[0]);
  Registrations table(u"svc");
  table.Register(u"Listener", child, u"alice");  // registered while it runs
  table.Register(u"Listener", ::getpid(), u"bob");
  EXPECT_EQ(table.Route(u"Listener")->processId, child);
  // It ends; not yet reaped, its id still answers a signal probe.
  ::close(gate[1]);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(table.Route(u"Listener")->processId, ::getpid());
  EXPECT_EQ(table.Count(), 1u);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
