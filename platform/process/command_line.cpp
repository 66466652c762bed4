/*
 * Splits a Windows command line into arguments, and quotes one argument so that splitting gives it
 * back. SplitCommandLine walks the text once. Before each character it counts the run of
 * backslashes in front of it, which decides whether a following quote is literal or toggles
 * quoting. QuoteArgument doubles only the backslashes that would otherwise be read as escaping a
 * quote.
 */
#include "platform/process/command_line.h"

namespace zk::process {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        // An odd run escapes the quote: three backslashes and a quote give one backslash and a
        // literal quote. An even run, such as two, gives one backslash, and the quote toggles
        // quoting.
        arg.append(slashes / 2, u'\\');
        if (slashes % 2 == 1) {
          arg.push_back(u'"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg.push_back(u'"');  // "" inside quotes stands for one quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, u'\\');
        if (i < line.size() && (quoted || !blank(line[i]))) arg.push_back(line[i++]);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  std::u16string quoted = u"\"";
  std::size_t slashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * slashes + 1 : slashes, u'\\');
    slashes = 0;
    quoted.push_back(c);
  }
  // A trailing run is doubled so that the closing quote added next is not read as escaped.
  quoted.append(2 * slashes, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

}  // namespace zk::process
