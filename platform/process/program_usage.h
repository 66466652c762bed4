// How the suite's command-line programs answer for their arguments: --help
// prints the usage on standard output and ends with 0; an argument the
// program does not take prints what was wrong and the usage on standard
// error and ends with 2, before the program has done anything.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zk::process {

inline constexpr int kUsageExit = 2;

struct ProgramUsage {
  std::string_view program;  // "zkrestart"
  std::string_view text;     // the whole usage, "usage: zkrestart\n..."
};

// The arguments after the program's name.
inline std::span<char* const> Arguments(int argc, char* const* argv) {
  return argc > 1 ? std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
                  : std::span<char* const>();
}

// --help as the first argument.
inline bool AsksForHelp(std::span<char* const> arguments) {
  return !arguments.empty() && std::string_view(arguments.front()) == "--help";
}

inline int ShowUsage(const ProgramUsage& usage) {
  std::fwrite(usage.text.data(), 1, usage.text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// "program: problem" and the usage; the exit status 2.
inline int RefuseArguments(const ProgramUsage& usage, std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(usage.program.size()), usage.program.data(),
               static_cast<int>(problem.size()), problem.data());
  std::fwrite(usage.text.data(), 1, usage.text.size(), stderr);
  return kUsageExit;
}

// An option the program does not know: "unknown option --x".
inline int RefuseOption(const ProgramUsage& usage, std::string_view option) {
  return RefuseArguments(usage, "unknown option " + std::string(option));
}

// For a program that takes no argument: the exit status when it is to end
// at once (--help shown, or an argument refused); nothing when it runs.
inline std::optional<int> TakeNoArguments(const ProgramUsage& usage, int argc, char* const* argv) {
  const auto arguments = Arguments(argc, argv);
  if (AsksForHelp(arguments)) return ShowUsage(usage);
  if (!arguments.empty()) return RefuseArguments(usage, "takes no argument");
  return std::nullopt;
}

// A 32-bit number given as an argument, decimal or with "0x" hexadecimal;
// nothing for any other text, a sign, or a number that does not fit.
inline std::optional<std::uint32_t> NumberArgument(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether an argument is meant as an option ("--x", "-x"); "-" alone is not.
inline bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

}  // namespace zk::process
