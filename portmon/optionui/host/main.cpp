// zkoptuihost: runs the option-UI listener in the user's session. It loads
// the listener library (by absolute path, through the loader), runs its
// message loop on the loading thread, and ends it on a stop request (SIGTERM,
// SIGINT) or when the session ends (the manager instance that started it
// goes away). Its one line on standard error says that the loop runs. With
// ZK_DESKTOP=1 in its environment and a display, the questions are real
// windows of the display; without a display it says so and ends.
#include "platform/desktop/ui_hosts.h"
#include "platform/loader/loader.h"
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "product/product_build.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <thread>

namespace {

using ListenerCall = std::int32_t (*)();

constexpr zk::process::ProgramUsage kUsage{
    "zkoptuihost",
    "usage: zkoptuihost\n"
    "Runs the option-UI listener in the user's session, showing the port monitors' questions, until\n"
    "SIGTERM or SIGINT or the end of the session; the manager service's per-user instance starts it\n"
    "(TKW10PM_SV64 -uimanage). With ZK_DESKTOP=1 the questions are windows of the display.\n"
    "Exit status: the listener's result; 1 when it cannot be loaded (or shown: ZK_DESKTOP=1 on no\n"
    "display), 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto done = zk::process::TakeNoArguments(kUsage, argc, argv)) return *done;
  // The session's end reaches this program as a stop request.
  const pid_t session = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGUSR1);
  // Blocked before any thread starts, so only the waiter below takes them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  if (::getppid() != session) return 0;

  const std::u16string name(zk::product::CurrentBuild().files.optionUiListener);
  HMODULE listener = LoadLibraryW(name.c_str());
  if (listener == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", zk::text::Narrow(name).c_str());
    return 1;
  }
  auto exec = reinterpret_cast<ListenerCall>(GetProcAddress(listener, "ExecOptUIListener"));
  auto shutdown = reinterpret_cast<ListenerCall>(GetProcAddress(listener, "ShutdownOptUIListener"));
  if (exec == nullptr || shutdown == nullptr) {
    std::fprintf(stderr, "%s lacks its exports\n", zk::text::Narrow(name).c_str());
    FreeLibrary(listener);
    return 1;
  }
  // Asked for the desktop on no display, the host ends (said on standard
  // error instead of its ready line): a question shown headless would wait
  // for an answer no one can give, while without a listener the monitor's
  // question ends unanswered within its bound.
  auto desktop = zk::desktop::DesktopHost::StartFromEnvironment();
  if (!desktop) {
    FreeLibrary(listener);
    return 1;
  }
  // Test set-ups ask for the dialogs to be reachable from another process.
  auto driver = zk::desktop::ServeUiDriver();

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    shutdown();
  });
  const auto& build = zk::product::CurrentBuild();
  std::fprintf(stderr, "listening as %s and %s\n", zk::text::Narrow(build.tcpIp.optionUiServer).c_str(),
               zk::text::Narrow(build.usb.optionUiServer).c_str());
  std::fflush(stderr);
  const int code = exec();
  // The loop may also have ended on its own: release the waiter.
  pthread_kill(waiter.native_handle(), SIGUSR1);
  waiter.join();
  // On the listener's thread, which runs what the host still sends it.
  desktop->reset();
  driver.reset();
  FreeLibrary(listener);
  return code;
}
