// A port monitor's side of the questions in a process of its own
// (zk_question_asker), as this test's user or as another local user: one
// request a call, its outcome as the program prints it.
#pragma once

#include "portmon/common/opt_ui_records.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::test {

class AskerProcess {
 public:
  // `user` other than this process's runs it as that user (through setpriv);
  // `options` are the program's after the server name.
  static std::optional<AskerProcess> Start(const std::u16string& server, uid_t user = ::geteuid(),
                                           const std::vector<std::string>& options = {}) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<std::string> arguments{std::string(server.begin(), server.end())};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::string program = ZK_ASKER_PATH;
    if (user != ::geteuid()) {
      const std::string id = std::to_string(user);
      arguments.insert(arguments.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", program});
      program = "/usr/bin/setpriv";
    }
    ChildOptions childOptions;
    childOptions.standardInput = input[0];
    auto child = ChildProcess::Start(program, arguments, childOptions);
    ::close(input[0]);
    if (!child) {
      ::close(input[1]);
      return std::nullopt;
    }
    return AskerProcess(std::move(*child), input[1]);
  }

  AskerProcess(AskerProcess&& other) noexcept : child_(std::move(other.child_)), input_(std::exchange(other.input_, -1)) {}
  AskerProcess& operator=(AskerProcess&&) = delete;
  ~AskerProcess() { End(); }

  // One line of the program; its answer line, or "no line" when none came.
  std::string Line(const std::string& line) {
    const std::string whole = line + "\n";
    if (input_ < 0 || ::write(input_, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) return "no line";
    return child_.ReadLine().value_or("no line");
  }
  // "ask CMD KIND IPV4 PRINTER MESSAGE".
  std::string Ask(optui::RequestCommand command, std::uint32_t ipv4, const std::string& printer,
                  const std::string& message = "Door", std::int32_t kind = 1) {
    return Line("ask " + Word(command) + " " + std::to_string(kind) + " " + std::to_string(ipv4) + " " + printer + " " +
                message);
  }
  // The same request written straight to `pipe` ("-": the registration
  // pipe) with a sender of the caller's choosing in its header.
  std::string Forge(const std::string& pipe, pid_t processId, uid_t userId, optui::RequestCommand command,
                    std::uint32_t ipv4, const std::string& printer) {
    return Line("forge " + pipe + " " + std::to_string(processId) + " " + std::to_string(userId) + " " +
                Word(command) + " 1 " + std::to_string(ipv4) + " " + printer + " Door");
  }
  // Ends the program (its input ends) and waits for it.
  void End() {
    if (input_ < 0) return;
    ::close(input_);
    input_ = -1;
    child_.Wait();
  }
  pid_t Pid() const { return child_.Pid(); }

 private:
  AskerProcess(ChildProcess child, int input) : child_(std::move(child)), input_(input) {}
  static std::string Word(optui::RequestCommand command) {
    switch (command) {
      case optui::RequestCommand::kShow:
        return "show";
      case optui::RequestCommand::kPoll:
        return "poll";
      case optui::RequestCommand::kWithdraw:
        return "withdraw";
    }
    return "?";
  }

  ChildProcess child_;
  int input_ = -1;
};

}  // namespace zk::test
