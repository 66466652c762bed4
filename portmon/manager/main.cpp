// The manager program: without a switch it runs under the service control
// manager; "-service" serves the registration pipe until it is stopped
// (SIGTERM or SIGINT); "-uimanage" is the instance started in each user's
// session, which runs the option-UI listener's host; "-install" and
// "-remove" set the service up or remove it.
#include "platform/process/program_usage.h"
#include "platform/sync/event.h"
#include "platform/text/utf.h"
#include "portmon/manager/manager_service.h"
#include "portmon/manager/service_main.h"
#include "portmon/manager/ui_manage.h"
#include "portmon/runtime/service_setup.h"
#include "product/product_build.h"

#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace {

const std::string kProgram = zk::text::Narrow(zk::product::CurrentBuild().files.managerProgramX64);
const std::string kUsageText =
    "usage: " + kProgram + " [-service | -uimanage | -install | -remove]\n"
    "The port monitors' manager service. Without a switch it runs under the service control manager;\n"
    "-service serves the registration pipe until SIGTERM or SIGINT; -uimanage is the instance of a\n"
    "user's session, which runs the option-UI listener's host; -install and -remove set the service\n"
    "up or take it away. The sysroot is $ZK_ROOT.\n";
const zk::process::ProgramUsage kProgramUsage{kProgram, kUsageText};

int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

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
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  if (argc == 1) {
    if (const auto code = zk::manager::RunAsService()) return *code;
    return Usage("not started by the service control manager");
  }
  if (argc != 2) return Usage("takes one switch");
  const std::string_view command = argv[1];
  if (command == "-service") return Serve();
  if (command == "-uimanage") return zk::manager::RunUiManage();
  if (command == "-install") return CouSetupService(TRUE) ? 0 : 1;
  if (command == "-remove") return CouSetupService(FALSE) ? 0 : 1;
  return Usage("unknown switch");
}
