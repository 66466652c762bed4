/*
 * Lets another process drive the program's dialogs over a Unix socket named after a short name,
 * one text line per request. RemoteDriverServer takes the name's lock file, binds the socket and
 * serves one connection at a time on its own thread, running each line through Perform against
 * this process's dialogs. RemoteDriver is the client side: each call sends one command and reads
 * lines up to "end". Dialog snapshots travel as the line format of WriteDialog and ReadDialogs,
 * with texts as hex UTF-16 so no field holds a space. The destructor, AwaitName and Serve share
 * stopping_, answering_ and connection_ under lock_.
 */
#include "platform/windows/remote_driver.h"

#include "platform/sysroot/sysroot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

namespace zk::windows::driver {
namespace {

// Bounds what one connection may make the server hold.
constexpr std::size_t kMaxLine = 64 * 1024;
// How long a server that is ending lets an action under way send its answer
// (the action that ended the program, say) before it cuts the connection.
constexpr std::chrono::seconds kLastAnswerBound{5};
// How long a program waits for its name while a live process holds it, and
// how often it looks.
constexpr std::chrono::seconds kNameWaitBound{30};
constexpr std::chrono::milliseconds kNameRetry{20};

// Accepts 1 to 32 ASCII letters, digits, '-' or '_', so a name can never add a path separator or a
// space to the socket path.
bool ValidName(std::string_view name) {
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::filesystem::path SocketPath(std::string_view name) {
  return sysroot::RunDirectory() / ("ui-driver-" + std::string(name));
}

// nullopt for an invalid name or a path too long for sun_path; the copy includes the terminating
// NUL, hence the strict comparison.
std::optional<sockaddr_un> AddressOf(std::string_view name) {
  if (!ValidName(name)) return std::nullopt;
  const std::string path = SocketPath(name).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Texts travel as hex UTF-16 units, so any text fits on one line.
std::string Hex(std::u16string_view text) {
  // Each unit becomes four upper-case digits, so u"Ab" becomes "00410062".
  std::string out;
  char unit[5];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
    out += unit;
  }
  // An empty text is written as "-" so the field still exists as a token when the line is read
  // back with >>.
  return out.empty() ? "-" : out;
}

std::u16string Unhex(std::string_view hex) {
  std::u16string out;
  if (hex == "-") return out;
  // Reads whole groups of four; a trailing group shorter than four digits is dropped.
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    out.push_back(static_cast<char16_t>(std::strtoul(std::string(hex.substr(i, 4)).c_str(), nullptr, 16)));
  }
  return out;
}

// The handle's value in decimal, so a null handle travels as "0" and HandleFrom turns it back into
// nullptr.
std::string HandleText(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }
HWND HandleFrom(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(text.c_str(), nullptr, 10)));
}

bool SendAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error here rather than as SIGPIPE to the
    // whole process.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One line from the socket, without its newline; nullopt at the end or past
// the bound.
std::optional<std::string> ReadLine(int fd, std::string& pending) {
  // pending holds bytes received past the last newline; the caller keeps it per connection so they
  // start the next line.
  for (;;) {
    const auto end = pending.find('\n');
    if (end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    // Only checked when no newline is buffered, so it ends a connection that sends more than
    // kMaxLine bytes without one.
    if (pending.size() > kMaxLine) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// A dialog as lines: the dialog, its pages, then each control followed by
// its items, columns and rows.
void WriteDialog(std::ostream& out, const DialogView& dialog) {
  // Booleans are written as 0 and 1, matching what ReadDialogs reads back with >>.
  out << "dialog " << HandleText(dialog.handle) << ' ' << HandleText(dialog.owner) << ' ' << dialog.enabled << ' '
      << dialog.visible << ' ' << dialog.x << ' ' << dialog.y << ' ' << Hex(dialog.caption) << '\n';
  for (HWND page : dialog.pages) out << "page " << HandleText(page) << '\n';
  for (const ControlView& c : dialog.controls) {
    const ControlState& st = c.state;
    out << "control " << HandleText(c.handle) << ' ' << c.id << ' ' << static_cast<int>(c.controlClass) << ' '
        << c.enabled << ' ' << c.visible << ' ' << c.isDefault << ' ' << c.readOnly << ' ' << c.style << ' ' << c.icon
        << ' ' << st.checked << ' ' << st.indeterminate << ' ' << st.dropped << ' ' << st.selection << ' '
        << st.position << ' ' << st.rangeMin << ' ' << st.rangeMax << ' ' << st.page << ' ' << HandleText(st.buddy)
        << ' ' << st.checkBoxes << ' ' << st.fullRowSelect << ' ' << Hex(c.text) << '\n';
    for (const auto& item : st.items) out << "item " << Hex(item) << '\n';
    for (const auto& column : st.columns) out << "column " << Hex(column) << '\n';
    for (std::size_t r = 0; r < st.cells.size(); ++r) {
      // A row whose selected or checked flag is missing from the shorter vector is written as 0.
      out << "row " << (r < st.rowSelected.size() && st.rowSelected[r]) << ' '
          << (r < st.rowChecked.size() && st.rowChecked[r]);
      for (const auto& cell : st.cells[r]) out << ' ' << Hex(cell);
      out << '\n';
    }
  }
}

// The dialogs the lines describe, as WriteDialog wrote them.
std::vector<DialogView> ReadDialogs(const std::vector<std::string>& lines) {
  std::vector<DialogView> dialogs;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind, handle, owner, text;
    in >> kind;
    if (kind == "dialog") {
      DialogView view;
      in >> handle >> owner >> view.enabled >> view.visible >> view.x >> view.y >> text;
      view.handle = HandleFrom(handle);
      view.owner = HandleFrom(owner);
      view.caption = Unhex(text);
      dialogs.push_back(std::move(view));
      continue;
    }
    // Lines before the first "dialog" line, and lines of unknown kind, are skipped.
    if (dialogs.empty()) continue;
    DialogView& dialog = dialogs.back();
    if (kind == "page" && in >> handle) {
      dialog.pages.push_back(HandleFrom(handle));
    } else if (kind == "control") {
      ControlView c;
      ControlState& st = c.state;
      int controlClass = 0;
      std::string buddy;
      in >> handle >> c.id >> controlClass >> c.enabled >> c.visible >> c.isDefault >> c.readOnly >> c.style >>
          c.icon >> st.checked >> st.indeterminate >> st.dropped >> st.selection >> st.position >> st.rangeMin >>
          st.rangeMax >> st.page >> buddy >> st.checkBoxes >> st.fullRowSelect >> text;
      c.handle = HandleFrom(handle);
      c.controlClass = static_cast<ControlClass>(controlClass);
      st.buddy = HandleFrom(buddy);
      c.text = Unhex(text);
      dialog.controls.push_back(std::move(c));
    } else if (!dialog.controls.empty()) {
      ControlState& st = dialog.controls.back().state;
      if (kind == "item" && in >> text) {
        st.items.push_back(Unhex(text));
      } else if (kind == "column" && in >> text) {
        st.columns.push_back(Unhex(text));
      } else if (kind == "row") {
        bool selected = false, checked = false;
        in >> selected >> checked;
        st.rowSelected.push_back(selected);
        st.rowChecked.push_back(checked);
        // The row's cells are every hex token after the two flags, however many there are.
        st.cells.emplace_back();
        while (in >> text) st.cells.back().push_back(Unhex(text));
      }
    }
  }
  return dialogs;
}

// Atomic because SetPictureWriter may run on another thread while the server thread reads it.
std::atomic<PictureWriter> g_pictureWriter{nullptr};

std::string Perform(const std::string& line) {
  std::istringstream in(line);
  std::string command, handle;
  in >> command >> handle;
  const HWND dialog = HandleFrom(handle);
  std::ostringstream out;
  // The queries answer with dialog, page or control lines; only the actions below answer "ok" or
  // "no". Every answer ends with "end".
  if (command == "list") {
    for (const DialogView& view : OpenDialogs()) WriteDialog(out, view);
    out << "end\n";
    return out.str();
  }
  if (command == "view") {
    if (const auto view = ViewOf(dialog)) WriteDialog(out, *view);
    out << "end\n";
    return out.str();
  }
  if (command == "shown") {
    out << "page " << HandleText(ShownPage(dialog)) << "\nend\n";
    return out.str();
  }
  // The actions: the dialog, then the control's id and one number (the key
  // and Shift for "key"; "scroll" adds the bar), or the text for "type".
  long long id = 0, number = 0;
  bool done = false;
  // "press" and "type" are tried before the generic id-and-number form because a type line's third
  // token is hex text, not a number.
  if (command == "escape") {
    done = PressEscape(dialog);
  } else if (command == "picture") {
    std::string hex;
    const PictureWriter writer = g_pictureWriter.load();
    // The hex token is the file's path as UTF-16 units; with no writer set the answer is "no".
    done = in >> hex && writer != nullptr && !writer(dialog, std::filesystem::path(Unhex(hex)));
  } else if (command == "press" && in >> id) {
    done = Press(dialog, static_cast<int>(id));
  } else if (command == "type" && in >> id) {
    std::string hex;
    in >> hex;
    done = Type(dialog, static_cast<int>(id), Unhex(hex));
  } else if (in >> id >> number) {
    const int control = static_cast<int>(id), value = static_cast<int>(number);
    if (command == "select") done = Select(dialog, control, value);
    if (command == "slide") done = Slide(dialog, control, value);
    if (command == "spin") done = Spin(dialog, control, value != 0);
    int bar = SB_CTL;
    // A scroll line needs a fifth token, the bar; without it the answer is "no".
    if (command == "scroll" && in >> bar) done = ScrollBy(dialog, control, static_cast<WORD>(value), bar);
    if (command == "checkrow") done = CheckRow(dialog, control, value);
    if (command == "drop") done = Drop(dialog, control, value != 0);
    // A negative position is refused before the cast to size_t.
    if (command == "caret") done = value >= 0 && PlaceCaret(dialog, control, static_cast<std::size_t>(value));
    // For "key" the id field carries the key code and the number is the Shift flag.
    if (command == "key") done = Key(dialog, static_cast<WPARAM>(id), value != 0);
  }
  // An unknown command, or one whose numbers do not parse, answers "no".
  return done ? "ok\nend\n" : "no\nend\n";
}

}  // namespace

namespace {

// The name's lock, taken when no live process holds it.
posix::UniqueFd TakeName(std::string_view name) {
  // The name's server holds its lock while it lives, and the kernel lets go
  // of it when that process ends: a name held by a live process is not
  // taken over (every program a served one starts inherits the name, and
  // StartFromEnvironment waits for it), a socket left by a dead one is
  // replaced.
  posix::UniqueFd held(::open((SocketPath(name).string() + ".lock").c_str(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  // The lock lives as long as the returned descriptor is open; a lock already held makes this
  // return an empty descriptor at once rather than block.
  if (!held || ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0) return {};
  return held;
}

// The name's socket, listening; empty when it cannot be bound.
posix::UniqueFd BindName(const sockaddr_un& address) {
  posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return {};
  ::unlink(address.sun_path);
  // Sockets bind with the process umask, so the file is created with owner-only access and the
  // former mask is put back straight after.
  const mode_t former = ::umask(077);  // the sysroot's user only
  const int bound = ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(former);
  if (bound != 0 || ::listen(socket.Get(), 4) != 0) return {};
  return socket;
}

}  // namespace

// The name is checked, then the lock is taken before binding, so BindName's unlink cannot remove
// the socket of a live server.
std::unique_ptr<RemoteDriverServer> RemoteDriverServer::Start(std::string_view name) {
  const auto address = AddressOf(name);
  if (!address) return nullptr;
  posix::UniqueFd held = TakeName(name);
  if (!held) return nullptr;
  posix::UniqueFd socket = BindName(*address);
  if (!socket) return nullptr;
  std::unique_ptr<RemoteDriverServer> server(new RemoteDriverServer(std::move(socket), std::move(held)));
  // The thread gets a raw pointer; the destructor joins it before the members it uses are
  // destroyed.
  server->thread_ = std::thread([s = server.get()] { s->Serve(); });
  return server;
}

void SetPictureWriter(PictureWriter writer) { g_pictureWriter.store(writer); }

std::unique_ptr<RemoteDriverServer> RemoteDriverServer::StartFromEnvironment() {
  const char* name = std::getenv(kRemoteDriverVariable);
  if (name == nullptr) return nullptr;
  // Start also fails for reasons other than a held lock; each of them leads to the wait below all
  // the same.
  if (auto server = Start(name)) return server;
  // Held by a live process: most often the one that started this program
  // and is about to end (an uninstall run started by its request). The name
  // is taken once it is let go, within a bound; a loaded machine may end
  // the starter well after this program has begun.
  const auto address = AddressOf(name);
  if (!address) return nullptr;
  // Both descriptors are empty until AwaitName fills them.
  std::unique_ptr<RemoteDriverServer> server(new RemoteDriverServer({}, {}));
  server->thread_ = std::thread([s = server.get(), n = std::string(name), a = *address] { s->AwaitName(n, a); });
  return server;
}

// Polls for the lock every kNameRetry until kNameWaitBound has passed, then serves as Start would
// have; it gives up quietly on timeout, on a failed bind or when the destructor sets stopping_.
void RemoteDriverServer::AwaitName(const std::string& name, const sockaddr_un& address) {
  const auto end = std::chrono::steady_clock::now() + kNameWaitBound;
  for (;;) {
    {
      std::unique_lock guard(lock_);
      if (stopping_) return;
      if (posix::UniqueFd held = TakeName(name)) {
        socket_ = BindName(address);
        if (!socket_) return;
        held_ = std::move(held);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return;
      // The destructor's notify_all on answered_ ends this wait early, so stopping does not wait
      // out the retry interval.
      answered_.wait_for(guard, kNameRetry, [&] { return stopping_; });
    }
  }
  Serve();
}

RemoteDriverServer::RemoteDriverServer(posix::UniqueFd socket, posix::UniqueFd held)
    : socket_(std::move(socket)), held_(std::move(held)) {}

// The order matters: stopping_ first so no new line is taken up, then a bounded wait for the
// answer in progress, then shutdowns that end the blocking accept4 and recv in Serve so the join
// can return.
RemoteDriverServer::~RemoteDriverServer() {
  {
    std::unique_lock guard(lock_);
    stopping_ = true;
    answered_.notify_all();
    answered_.wait_for(guard, kLastAnswerBound, [&] { return !answering_; });
    // connection_ is only set while Serve still has that descriptor open, so this never shuts down
    // a descriptor already closed.
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
    ::shutdown(socket_.Get(), SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
}

void RemoteDriverServer::Serve() {
  for (;;) {
    // Fails once the listening socket is shut down, which ends the thread.
    posix::UniqueFd connection(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) return;
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
      // Recorded so the destructor can shut the connection down and end a blocking recv.
      connection_ = connection.Get();
    }
    std::string pending;
    while (const auto line = ReadLine(connection.Get(), pending)) {
      {
        std::lock_guard guard(lock_);
        if (stopping_) break;
        // While set, the destructor waits up to kLastAnswerBound before cutting the connection.
        answering_ = true;
      }
      const bool sent = SendAll(connection.Get(), Perform(*line));
      {
        std::lock_guard guard(lock_);
        answering_ = false;
      }
      answered_.notify_all();
      // A peer that went away ends this connection; the server goes back to accept4 for the next
      // one.
      if (!sent) break;
    }
    std::lock_guard guard(lock_);
    // Cleared under the lock before the connection's descriptor closes at the end of this
    // iteration, because the guard is destroyed before the descriptor.
    connection_ = -1;
  }
}

// nullopt when the name is invalid or no server is listening on it.
std::optional<RemoteDriver> RemoteDriver::Connect(std::string_view name) {
  const auto address = AddressOf(name);
  if (!address) return std::nullopt;
  posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket || ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::nullopt;
  }
  return RemoteDriver(std::move(socket));
}

// Collects the lines before "end"; nullopt when the send fails or the connection ends or overflows
// first. Bytes past "end" stay in pending_ for the next call.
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
  const auto lines = Ask("list");
  return lines ? ReadDialogs(*lines) : std::vector<DialogView>{};
}

std::optional<DialogView> RemoteDriver::ViewOf(HWND dialog) {
  const auto lines = Ask("view " + HandleText(dialog));
  if (!lines) return std::nullopt;
  auto dialogs = ReadDialogs(*lines);
  if (dialogs.empty()) return std::nullopt;
  return std::move(dialogs.front());
}

HWND RemoteDriver::ShownPage(HWND sheet) {
  const auto lines = Ask("shown " + HandleText(sheet));
  // A missing or malformed "page" line gives nullptr, as does a server answering "page 0".
  if (!lines || lines->empty() || lines->front().rfind("page ", 0) != 0) return nullptr;
  return HandleFrom(lines->front().substr(5));
}

bool RemoteDriver::Act(const std::string& command) {
  const auto lines = Ask(command);
  // Only an "ok" first line counts as done; a lost connection counts as not done.
  return lines && !lines->empty() && lines->front() == "ok";
}

// Builds "<command> <dialog> <id> <number>", e.g. "select 1234 1001 2" for index 2 of control 1001
// in dialog 1234.
std::string RemoteDriver::Target(const char* command, HWND dialog, long long id, long long number) {
  return std::string(command) + " " + HandleText(dialog) + " " + std::to_string(id) + " " + std::to_string(number);
}

bool RemoteDriver::Press(HWND dialog, int id) { return Act("press " + HandleText(dialog) + " " + std::to_string(id)); }

bool RemoteDriver::PressEscape(HWND dialog) { return Act("escape " + HandleText(dialog)); }

bool RemoteDriver::WritePicture(HWND dialog, const std::filesystem::path& file) {
  return Act("picture " + HandleText(dialog) + " " + Hex(file.u16string()));
}

bool RemoteDriver::Type(HWND dialog, int id, std::u16string_view text) {
  return Act("type " + HandleText(dialog) + " " + std::to_string(id) + " " + Hex(text));
}

bool RemoteDriver::Select(HWND dialog, int id, int index) { return Act(Target("select", dialog, id, index)); }
bool RemoteDriver::Slide(HWND dialog, int id, int position) { return Act(Target("slide", dialog, id, position)); }
bool RemoteDriver::Spin(HWND dialog, int id, bool up) { return Act(Target("spin", dialog, id, up ? 1 : 0)); }
bool RemoteDriver::ScrollBy(HWND dialog, int id, WORD request, int bar) {
  return Act(Target("scroll", dialog, id, request) + " " + std::to_string(bar));
}
bool RemoteDriver::CheckRow(HWND dialog, int id, int row) { return Act(Target("checkrow", dialog, id, row)); }
bool RemoteDriver::Drop(HWND dialog, int id, bool open) { return Act(Target("drop", dialog, id, open ? 1 : 0)); }
bool RemoteDriver::PlaceCaret(HWND dialog, int id, std::size_t position) {
  return Act(Target("caret", dialog, id, static_cast<long long>(position)));
}
// The key code goes in the id slot and Shift as 1 or 0, which is how Perform reads a "key" line.
bool RemoteDriver::Key(HWND dialog, WPARAM key, bool shift) {
  return Act(Target("key", dialog, static_cast<long long>(key), shift ? 1 : 0));
}

}  // namespace zk::windows::driver
