/*
 * Runs the per-user instance that keeps the option-UI host alive. Stop and child signals are
 * blocked first so that sigwait receives them in order; the instance then joins the session, lists
 * itself as a Run program of the service and spawns the host from its own folder with nothing
 * blocked. The host's own end finishes it with the host's exit code; a stop signal stops the host,
 * reaps it and exits with 0.
 */
#include "portmon/manager/ui_manage.h"

#include "platform/process/process_identity.h"
#include "platform/process/stop_processes.h"
#include "platform/service/service.h"
#include "product/product_build.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Handed to posix_spawn so the host inherits this process's environment.
extern char** environ;

namespace zk::manager {

int RunUiManage() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGCHLD);
  // Blocked before the spawn, so a SIGCHLD from a host that ends at once stays pending for sigwait
  // instead of being lost.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Ends with the user's session, and with the service however this
  // instance was started: it is one of the programs of the service's Run value.
  service::JoinUserSession();
  service::ListRunProgram(product::CurrentBuild().runtime.serviceName, ::getpid());

  std::error_code error;
  // The running program's own path, whose folder also holds the host.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return 1;
  const std::string host = (self.parent_path() / kListenerHostProgram).string();
  // The host starts with the signal mask it expects: nothing blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // Without this the host would inherit the blocked set above.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  char* arguments[] = {const_cast<char*>(host.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, host.c_str(), nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s\n", host.c_str());
    return 1;
  }
  for (;;) {
    int signal = 0;
    sigwait(&signals, &signal);
    int status = 0;
    if (signal == SIGCHLD) {
      // A SIGCHLD while the host cannot yet be reaped goes back to waiting.
      if (::waitpid(child, &status, WNOHANG) != child) continue;
      // A host ended by a signal gives exit code 1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    // The start time, 0 when unreadable, ties the pid to this host; the stop waits up to the limit
    // before killing.
    const process::ProcessIdentity started{child, process::ProcessStartTime(child).value_or(0)};
    process::StopProcesses({&started, 1}, kListenerHostStopLimitMs);
    ::waitpid(child, &status, 0);
    return 0;
  }
}

}  // namespace zk::manager
