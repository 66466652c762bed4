// The manager program: "-service" serves the registration pipe until it is
// stopped (SIGTERM or SIGINT); "-uimanage" is the instance started in each
// user's session, which runs the option-UI listener's host; "-install" and
// "-remove" set the service up or remove it.
#include "platform/sync/event.h"
#include "platform/text/utf.h"
#include "portmon/manager/manager_service.h"
#include "portmon/manager/ui_manage.h"
#include "product/product_build.h"

#include <signal.h>

#include <cstdio>
#include <string_view>
#include <thread>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: %s -service | -uimanage | -install | -remove\n",
               zk::text::Narrow(zk::product::CurrentBuild().files.managerProgramX64).c_str());
  return 2;
}

int Serve() {
  // Blocked here, before any thread starts, so only the waiter below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  zk::Event stop(zk::ResetMode::Manual);
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stop.Set();
  });
  zk::manager::ManagerService service;
  const std::string pipe = zk::text::Narrow(zk::product::CurrentBuild().runtime.registrationPipe);
  const bool served = service.Run(stop.Handle(), [&] {
    std::fprintf(stderr, "serving \\\\.\\pipe\\%s\n", pipe.c_str());
    std::fflush(stderr);
  });
  if (!served) std::fprintf(stderr, "cannot serve \\\\.\\pipe\\%s\n", pipe.c_str());
  // The waiter still sits in sigwait when the service ended on its own.
  if (served) {
    waiter.join();
  } else {
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
  }
  return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "-service") return Serve();
  if (command == "-uimanage") return zk::manager::RunUiManage();
  if (command == "-install" || command == "-remove") {
    std::fprintf(stderr, "service set-up is not available in this build\n");
    return 1;
  }
  return Usage();
}
