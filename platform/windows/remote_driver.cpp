#include "platform/windows/remote_driver.h"

#include "platform/sysroot/sysroot.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zk::windows::driver {
namespace {

// Bounds what one connection may make the server hold.
constexpr std::size_t kMaxLine = 64 * 1024;

bool ValidName(std::string_view name) {
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<sockaddr_un> AddressOf(std::string_view name) {
  if (!ValidName(name)) return std::nullopt;
  const std::string path = (sysroot::RunDirectory() / ("ui-driver-" + std::string(name))).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Texts travel as hex UTF-16 units, so any text fits on one line.
std::string Hex(std::u16string_view text) {
  std::string out;
  char unit[5];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
    out += unit;
  }
  return out.empty() ? "-" : out;
}

std::u16string Unhex(std::string_view hex) {
  std::u16string out;
  if (hex == "-") return out;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    out.push_back(static_cast<char16_t>(std::strtoul(std::string(hex.substr(i, 4)).c_str(), nullptr, 16)));
  }
  return out;
}

std::string HandleText(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }
HWND HandleFrom(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(text.c_str(), nullptr, 10)));
}

bool SendAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One line from the socket, without its newline; nullopt at the end or past
// the bound.
std::optional<std::string> ReadLine(int fd, std::string& pending) {
  for (;;) {
    const auto end = pending.find('\n');
    if (end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    if (pending.size() > kMaxLine) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string ListReply() {
  std::ostringstream out;
  for (const DialogView& dialog : OpenDialogs()) {
    out << "dialog " << HandleText(dialog.handle) << ' ' << HandleText(dialog.owner) << ' ' << dialog.enabled << ' '
        << dialog.visible << ' ' << Hex(dialog.caption) << '\n';
    for (const ControlView& c : dialog.controls) {
      out << "control " << c.id << ' ' << static_cast<int>(c.controlClass) << ' ' << c.enabled << ' ' << c.visible
          << ' ' << c.isDefault << ' ' << c.icon << ' ' << c.state.checked << ' ' << Hex(c.text) << '\n';
    }
  }
  out << "end\n";
  return out.str();
}

std::string Perform(const std::string& line) {
  std::istringstream in(line);
  std::string command, handle;
  int id = 0;
  in >> command >> handle;
  if (command == "list") return ListReply();
  bool done = false;
  if (command == "press" && in >> id) {
    done = Press(HandleFrom(handle), id);
  } else if (command == "escape") {
    done = PressEscape(HandleFrom(handle));
  } else if (command == "type" && in >> id) {
    std::string hex;
    in >> hex;
    done = Type(HandleFrom(handle), id, Unhex(hex));
  }
  return done ? "ok\nend\n" : "no\nend\n";
}

}  // namespace

std::unique_ptr<RemoteDriverServer> RemoteDriverServer::Start(std::string_view name) {
  const auto address = AddressOf(name);
  if (!address) return nullptr;
  posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return nullptr;
  ::unlink(address->sun_path);
  const mode_t former = ::umask(077);  // the sysroot's user only
  const int bound = ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  ::umask(former);
  if (bound != 0 || ::listen(socket.Get(), 4) != 0) return nullptr;
  std::unique_ptr<RemoteDriverServer> server(new RemoteDriverServer(std::move(socket)));
  server->thread_ = std::thread([s = server.get()] { s->Serve(); });
  return server;
}

std::unique_ptr<RemoteDriverServer> RemoteDriverServer::StartFromEnvironment() {
  const char* name = std::getenv(kRemoteDriverVariable);
  return name == nullptr ? nullptr : Start(name);
}

RemoteDriverServer::RemoteDriverServer(posix::UniqueFd socket) : socket_(std::move(socket)) {}

RemoteDriverServer::~RemoteDriverServer() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
    ::shutdown(socket_.Get(), SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
}

void RemoteDriverServer::Serve() {
  for (;;) {
    posix::UniqueFd connection(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) return;
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
      connection_ = connection.Get();
    }
    std::string pending;
    while (const auto line = ReadLine(connection.Get(), pending)) {
      if (!SendAll(connection.Get(), Perform(*line))) break;
    }
    std::lock_guard guard(lock_);
    connection_ = -1;
  }
}

std::optional<RemoteDriver> RemoteDriver::Connect(std::string_view name) {
  const auto address = AddressOf(name);
  if (!address) return std::nullopt;
  posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket || ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::nullopt;
  }
  return RemoteDriver(std::move(socket));
}

std::optional<std::vector<std::string>> RemoteDriver::Ask(const std::string& command) {
  if (!SendAll(socket_.Get(), command + "\n")) return std::nullopt;
  std::vector<std::string> lines;
  while (auto line = ReadLine(socket_.Get(), pending_)) {
    if (*line == "end") return lines;
    lines.push_back(std::move(*line));
  }
  return std::nullopt;
}

std::vector<DialogView> RemoteDriver::OpenDialogs() {
  std::vector<DialogView> dialogs;
  const auto lines = Ask("list");
  if (!lines) return dialogs;
  for (const std::string& line : *lines) {
    std::istringstream in(line);
    std::string kind, handle, owner, text;
    in >> kind;
    if (kind == "dialog") {
      DialogView view;
      in >> handle >> owner >> view.enabled >> view.visible >> text;
      view.handle = HandleFrom(handle);
      view.owner = HandleFrom(owner);
      view.caption = Unhex(text);
      dialogs.push_back(std::move(view));
    } else if (kind == "control" && !dialogs.empty()) {
      ControlView c;
      int controlClass = 0;
      in >> c.id >> controlClass >> c.enabled >> c.visible >> c.isDefault >> c.icon >> c.state.checked >> text;
      c.controlClass = static_cast<ControlClass>(controlClass);
      c.text = Unhex(text);
      dialogs.back().controls.push_back(std::move(c));
    }
  }
  return dialogs;
}

bool RemoteDriver::Press(HWND dialog, int id) {
  const auto lines = Ask("press " + HandleText(dialog) + " " + std::to_string(id));
  return lines && !lines->empty() && lines->front() == "ok";
}

bool RemoteDriver::PressEscape(HWND dialog) {
  const auto lines = Ask("escape " + HandleText(dialog));
  return lines && !lines->empty() && lines->front() == "ok";
}

bool RemoteDriver::Type(HWND dialog, int id, std::u16string_view text) {
  const auto lines = Ask("type " + HandleText(dialog) + " " + std::to_string(id) + " " + Hex(text));
  return lines && !lines->empty() && lines->front() == "ok";
}

}  // namespace zk::windows::driver
