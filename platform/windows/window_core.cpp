/*
 * Models the Win32 window manager inside the process. Windows live in one global table, keyed by
 * handles that are never reused, and each is owned by the queue of the thread that created it;
 * class names map to procedures, matched without regard to case. A message sent to a window of the
 * calling thread runs its procedure at once. One sent to another thread's window is queued as a
 * SentItem, and the sender waits, running sends addressed to itself meanwhile, until the owner's
 * GetMessageW or PeekMessageW runs it. GetMessageW and PeekMessageW hand out posted messages, then
 * a pending quit, then a due timer, and DispatchMessageW calls the procedure or the timer's
 * callback. When a thread ends, its QueueHolder fails the senders still waiting and drops its
 * windows; AwaitIdle lets another thread wait until a queue has nothing left to run.
 */
#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/broadcast.h"
#include "platform/windows/control_look.h"
#include "platform/windows/messages.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/window_info.h"
#include "platform/windows/window_place.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::windows::controls {
// A window's own scroll bars go with it (controls/scroll_bar.cpp).
void ForgetWindowBars(HWND window);
}  // namespace zk::windows::controls

namespace {

// Declared ahead because a Window refers back to its owning thread's queue.
struct Queue;

// The model state of one window. The procedure and the two flags are atomics, read without the
// table lock; userData and slots are reached under tableLock, as the fields below the comment are.
struct Window {
  // Replaced by a subclass (GWLP_WNDPROC) while messages run on other threads.
  std::atomic<WNDPROC> procedure{nullptr};
  // Weak, so a window does not keep an ended thread's queue alive; lock() yields null once that
  // thread is gone, and posts and sends to the window then fail.
  std::weak_ptr<Queue> owner;
  // A copy of the owner queue's model thread id, which GetWindowThreadProcessId returns.
  DWORD threadId = 0;
  LONG_PTR userData = 0;
  // Filled on first touch through Slot: reading an index nobody set yields 0.
  std::map<int, LONG_PTR> slots;  // GetWindowLongPtrW's non-negative indexes
  // Destroyed, after a modal loop ran it to its end.
  std::atomic<bool> gone{false};
  // Set by RunModalLoop when a loop run for this window ends; AwaitIdle reads it together with
  // gone.
  std::atomic<bool> modalEnded{false};
  // Guarded by the table lock.
  HWND parent = nullptr;      // a child's parent, or a top-level window's owner
  int id = 0;                 // a child's control id
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  // Mirrors Queue::focus, which only the owner thread may read; SetFocus keeps the two in step
  // under the table lock so that Describe can report it.
  bool focused = false;  // the keyboard focus of its thread, for other threads to read
};

// A message sent from another thread, waiting for the owner's procedure.
struct SentItem {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Written by the owner thread before done and doneEvent are set, so the sender reads it only
  // after it wakes.
  LRESULT result = 0;
  bool done = false;
  // Set by Fail when the window went or its thread ended before the message ran; the sender then
  // reports ERROR_INVALID_WINDOW_HANDLE.
  bool failed = false;
  // Manual reset: once set it stays set, so a sender that tests it late still sees the message
  // finished.
  zk::Event doneEvent{zk::ResetMode::Manual};
};

// One per thread. lock guards posted, sent, alive, quitCode, waiting and modalLoops. arrived is
// auto-reset: each Set wakes one wait of the owner thread.
struct Queue {
  std::mutex lock;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  zk::Event arrived{zk::ResetMode::Auto};
  // Cleared by QueueHolder when the thread ends; PostMessageW and SendAcross check it under lock
  // and refuse from then on.
  bool alive = true;
  // A single pending quit: a second PostQuitMessage before it is taken replaces the code.
  std::optional<int> quitCode;
  DWORD threadId = 0;
  HWND focus = nullptr;  // only the owner thread touches it
  // Set just before GetMessageW blocks, and only when nothing is queued; AwaitIdle takes it for an
  // idle thread.
  bool waiting = false;  // in GetMessageW with nothing to take
  int modalLoops = 0;    // modal loops running on the thread, one inside another
  // Notified whenever the queue may have become idle or ended; AwaitIdle waits on it under lock.
  std::condition_variable idle;
};

// due is a clock tick in milliseconds. A timer whose owner queue has ended matches no thread's
// queue, so nobody takes it.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapseMs;
  TIMERPROC procedure;
  std::uint64_t due;
  std::weak_ptr<Queue> owner;
};

// Never destroyed: threads that end while the process exits still remove
// their windows.
struct Tables {
  std::mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::map<std::u16string, WNDPROC> classes;
  std::vector<Timer> timers;
  std::uintptr_t nextWindow = 0x10004;  // never reused, so a stale handle stays invalid
};
// Allocated and never freed, so QueueHolder destructors that run late in process exit still find
// the table and its lock.
Tables& tables = *new Tables;
// Short names for the table's members; each is touched only under tableLock.
std::mutex& tableLock = tables.lock;
auto& windows = tables.windows;
auto& classes = tables.classes;
std::uintptr_t& nextWindow = tables.nextWindow;
// Model thread ids, handed out in the order threads first call OwnQueue, starting at 1.
std::atomic<DWORD> nextThreadId{1};

HWND HandleOf(std::uintptr_t key) { return reinterpret_cast<HWND>(key); }

std::uintptr_t KeyOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// Returns a shared reference, so the Window outlives its removal from the table while the caller
// uses it; SendAcross relies on this to read gone after a race with DestroyWindow.
std::shared_ptr<Window> Find(HWND window) {
  std::lock_guard guard(tableLock);
  const auto it = windows.find(KeyOf(window));
  return it == windows.end() ? nullptr : it->second;
}

// failed and done are written before the event is set, so a sender that wakes on it reads both.
void Fail(SentItem& item) {
  item.failed = true;
  item.done = true;
  item.doneEvent.Set();
}

// The calling thread's queue; when the thread ends its windows go and every
// sender still waiting on them is released with a failure.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  // The queue is marked dead and its sends taken in one locked step, so no send or post can slip
  // in afterwards. Idle waiters are woken to see !alive, then senders are failed, and the thread's
  // windows leave the table without WM_DESTROY.
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentItem>> pending;
    {
      std::lock_guard guard(queue->lock);
      queue->alive = false;
      pending.swap(queue->sent);
    }
    queue->idle.notify_all();
    for (auto& item : pending) Fail(*item);
    std::lock_guard guard(tableLock);
    std::erase_if(windows, [&](const auto& entry) { return entry.second->owner.lock() == queue; });
    zk::windows::NoteModelChange();
  }
};

// thread_local: each thread gets its own holder, and its destructor runs when the thread ends.
thread_local QueueHolder holder;

// Creates the queue lazily on the thread's first call, giving it the next model thread id.
const std::shared_ptr<Queue>& OwnQueue() {
  if (!holder.queue) {
    holder.queue = std::make_shared<Queue>();
    holder.queue->threadId = nextThreadId.fetch_add(1);
  }
  return holder.queue;
}

// Runs every message other threads have sent to this thread's windows.
void RunSent() {
  const auto& queue = OwnQueue();
  // Each item is popped under the lock and run with the lock released, so its procedure may itself
  // send or post to this thread.
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard guard(queue->lock);
      if (queue->sent.empty()) return;
      item = queue->sent.front();
      queue->sent.pop_front();
    }
    // The window may have been removed between the send being queued and run; the sender is failed
    // instead.
    const auto window = Find(item->window);
    if (!window) {
      Fail(*item);
      continue;
    }
    // The current procedure is loaded at run time, so a subclass installed after the send was
    // queued still sees it.
    item->result = window->procedure.load()(item->window, item->message, item->wParam, item->lParam);
    item->done = true;
    item->doneEvent.Set();
  }
}

// Queues the message on the owner's queue, wakes the owner, then waits for the item or for sends
// to itself. On timeout the item stays queued, and if the owner runs it later its result is
// dropped.
std::optional<LRESULT> SendAcross(const Window& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                                  DWORD timeoutMs) {
  const auto target = window.owner.lock();
  auto item = std::make_shared<SentItem>();
  item->window = handle;
  item->message = message;
  item->wParam = wParam;
  item->lParam = lParam;
  {
    // Null when the owner thread has ended.
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return std::nullopt;
    }
    std::lock_guard guard(target->lock);
    // A window destroyed since it was found: its queue has been swept of
    // the sends for it already, and this one would never be run.
    if (!target->alive || window.gone) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return std::nullopt;
    }
    target->sent.push_back(item);
  }
  target->arrived.Set();
  const auto& own = OwnQueue();
  // A finite timeout becomes an absolute deadline: with 500 ms asked at tick 1000, the deadline is
  // 1500; at tick 1400 the wait is 100 ms, and from 1500 on it is 0.
  const std::optional<std::uint64_t> deadline =
      timeoutMs != INFINITE ? std::optional(zk::CurrentClock().TickMs() + timeoutMs) : std::nullopt;
  for (;;) {
    DWORD wait = INFINITE;
    if (deadline) {
      const std::uint64_t now = zk::CurrentClock().TickMs();
      wait = now >= *deadline ? 0 : static_cast<DWORD>(*deadline - now);
    }
    const HANDLE handles[2] = {item->doneEvent.Handle(), own->arrived.Handle()};
    // With bWaitAll FALSE the lowest signalled index wins, so a finished item is preferred to
    // incoming sends.
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, wait);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1) {
      // Sends to this thread run while it waits, so two threads that send
      // to each other do not stall; posted messages stay queued.
      RunSent();
      // RunSent consumed the auto-reset signal, which may also have announced posted messages;
      // setting it again keeps that wakeup for this thread's next GetMessageW.
      own->arrived.Set();
      // The item may have finished while this thread ran its own sends; stop without another wait.
      if (item->done) break;
      continue;
    }
    // Any other wait result, WAIT_TIMEOUT included, counts as a timeout.
    SetLastError(ERROR_TIMEOUT);
    return std::nullopt;
  }
  if (item->failed) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  return item->result;
}

// timeoutMs INFINITE: no limit.
std::optional<LRESULT> Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  // A send to the calling thread's own window calls the procedure directly, and timeoutMs plays no
  // part.
  if (window->owner.lock() == OwnQueue()) return window->procedure.load()(handle, message, wParam, lParam);
  return SendAcross(*window, handle, message, wParam, lParam, timeoutMs);
}

// A WM_TIMER of the calling thread's that is due, made when nothing else is
// posted; taking it starts the timer's next period.
bool TakeDueTimer(MSG* message, HWND filter, bool remove) {
  const auto& queue = OwnQueue();
  const std::uint64_t now = zk::CurrentClock().TickMs();
  std::lock_guard guard(tableLock);
  // The first due timer of this thread in table order is taken, which need not be the one due
  // earliest.
  for (Timer& timer : tables.timers) {
    if (timer.owner.lock() != queue || timer.due > now) continue;
    if (filter != nullptr && timer.window != filter) continue;
    // lParam carries the callback so DispatchMessageW can call it instead of the window's
    // procedure; time is the current tick cut to a DWORD.
    if (message != nullptr) {
      *message = MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                     static_cast<DWORD>(now), {}};
    }
    // Only removal starts the next period, counted from now rather than from the old due time:
    // period 100, due 1000, taken at 1250 gives next due 1350, with no catch-up for the missed
    // ticks.
    if (remove) timer.due = now + std::max<UINT>(timer.elapseMs, 1);
    return true;
  }
  return false;
}

// Milliseconds until the calling thread's next timer is due; INFINITE for none.
DWORD UntilNextTimer() {
  const auto& queue = OwnQueue();
  const std::uint64_t now = zk::CurrentClock().TickMs();
  std::lock_guard guard(tableLock);
  std::optional<std::uint64_t> next;
  for (const Timer& timer : tables.timers) {
    // The smallest due time among this thread's timers.
    if (timer.owner.lock() == queue) next = std::min(next.value_or(timer.due), timer.due);
  }
  if (!next) return INFINITE;
  // An overdue timer gives 0; the cap keeps a far deadline from reading as INFINITE. Due 1200 at
  // tick 1000 gives 200.
  return *next <= now ? 0 : static_cast<DWORD>(std::min<std::uint64_t>(*next - now, INFINITE - 1));
}

// Releases the senders still waiting on a window that is going: its thread
// will never run their messages.
void FailSentTo(HWND handle) {
  // Sweeps the calling thread's queue; DestroyWindow calls this only after checking that the
  // calling thread owns the window.
  const auto& queue = OwnQueue();
  std::vector<std::shared_ptr<SentItem>> orphans;
  {
    std::lock_guard guard(queue->lock);
    for (auto it = queue->sent.begin(); it != queue->sent.end();) {
      if ((*it)->window == handle) {
        orphans.push_back(*it);
        it = queue->sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& item : orphans) Fail(*item);
}

// Posted messages first, then the quit, then a due timer.
bool TakePosted(MSG* message, HWND filter, bool remove) {
  const auto& queue = OwnQueue();
  {
    std::lock_guard guard(queue->lock);
    // The oldest posted message for the filter window, or for any window with no filter.
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
      if (filter != nullptr && it->hwnd != filter) continue;
      if (message != nullptr) *message = *it;
      // The iterator is invalidated by the erase, but the loop returns at once.
      if (remove) queue->posted.erase(it);
      return true;
    }
    // A quit is offered only to an unfiltered call, and removing it clears the slot, so one
    // PostQuitMessage yields one WM_QUIT.
    if (queue->quitCode && filter == nullptr) {
      if (message != nullptr) *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*queue->quitCode), 0, 0, {}};
      if (remove) queue->quitCode.reset();
      return true;
    }
  }
  // Timers come last, so queued posts are served before any due timer.
  return TakeDueTimer(message, filter, remove);
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  // Only the procedure and the name are kept; other class fields are ignored.
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard guard(tableLock);
  // The name is case-folded, so a second registration that differs only in case is refused.
  const auto [it, added] = classes.emplace(zk::text::FoldCase(windowClass->lpszClassName), windowClass->lpfnWndProc);
  if (!added) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The atom is derived from the class count: the first class in an empty table gets 0xC001.
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(const WCHAR* className, HINSTANCE) {
  std::lock_guard guard(tableLock);
  // The name is matched after case folding, as in RegisterClassW; a null name fails the same way
  // as an unknown one.
  if (className == nullptr || classes.erase(zk::text::FoldCase(className)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int, int, int, int,
                     HWND parent, HMENU menu, HINSTANCE, void*) {
  auto window = std::make_shared<Window>();
  // Position and size are ignored. A parent must be a known window, except HWND_MESSAGE, which
  // leaves the window with no parent.
  if (parent != nullptr && parent != HWND_MESSAGE && !Find(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  window->parent = parent == HWND_MESSAGE ? nullptr : parent;
  // A child's control id comes from the menu argument; other windows get 0.
  window->id = (style & WS_CHILD) != 0 ? static_cast<int>(reinterpret_cast<std::intptr_t>(menu)) : 0;
  window->className = className == nullptr ? u"" : className;
  window->text = windowName == nullptr ? u"" : windowName;
  window->style = style;
  window->exStyle = exStyle;
  HWND handle;
  {
    std::lock_guard guard(tableLock);
    const auto it = className == nullptr ? classes.end() : classes.find(zk::text::FoldCase(className));
    if (it == classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    window->procedure = it->second;
    window->owner = OwnQueue();
    window->threadId = OwnQueue()->threadId;
    // Handles step by 4 from the table's counter and are never taken back.
    handle = reinterpret_cast<HWND>(nextWindow);
    nextWindow += 4;
    windows[KeyOf(handle)] = window;
  }
  // Noted before WM_CREATE, so the window is visible to the model while its procedure runs.
  zk::windows::NoteModelChange();
  // WM_CREATE carries no CREATESTRUCT. An answer of -1 removes the window again without
  // WM_DESTROY.
  if (window->procedure.load()(handle, WM_CREATE, 0, 0) == -1) {
    std::lock_guard guard(tableLock);
    windows.erase(KeyOf(handle));
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return handle;
}

BOOL DestroyWindow(HWND handle) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the owning thread may destroy a window; another thread gets ERROR_ACCESS_DENIED.
  if (window->owner.lock() != OwnQueue()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Owned and child windows go first, as they would with their owner.
  for (HWND dependent : zk::windows::DependentsOf(handle)) DestroyWindow(dependent);
  // Sent while the window is still in the table, so its procedure can still query it.
  window->procedure.load()(handle, WM_DESTROY, 0, 0);
  {
    std::lock_guard guard(tableLock);
    windows.erase(KeyOf(handle));
    // The window's timers go with it, so none is handed out for a dead handle.
    std::erase_if(tables.timers, [&](const Timer& timer) { return timer.window == handle; });
  }
  zk::windows::controls::ForgetWindowBars(handle);
  zk::windows::ForgetLook(handle);
  zk::windows::NoteModelChange();
  // The focus is dropped without WM_KILLFOCUS, since the window has already left the table.
  if (OwnQueue()->focus == handle) OwnQueue()->focus = nullptr;
  // Marked before the sweep, which takes the queue's lock: a sender queues
  // under that lock either before the sweep or after it sees the mark. A
  // waiter between its test and its wait hears the news the same way.
  window->gone = true;
  FailSentTo(handle);
  // Wakes AwaitIdle so it can re-check gone and modalEnded.
  OwnQueue()->idle.notify_all();
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The look code may answer first; anything it does not claim falls through to the cases below.
  if (const auto answer = zk::windows::LookMessage(window, message, wParam, lParam)) return *answer;
  // Destroys the window and falls through to answer 0.
  if (message == WM_CLOSE) DestroyWindow(window);
  if (message == WM_WINDOWPOSCHANGED && lParam != 0) {
    zk::windows::TellPlaceChanged(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
    return 0;
  }
  // Stores the new text, null meaning empty, and answers TRUE, which SetWindowTextW needs to
  // succeed.
  if (message == WM_SETTEXT) {
    const auto target = Find(window);
    if (!target) return FALSE;
    const auto* text = reinterpret_cast<const WCHAR*>(lParam);
    {
      std::lock_guard guard(tableLock);
      target->text = text == nullptr ? u"" : text;
    }
    zk::windows::NoteModelChange();
    return TRUE;
  }
  return 0;
}

namespace {

// The slot a window-long index names; null for an index the model lacks.
LONG_PTR* Slot(Window& window, int index) {
  if (index == GWLP_USERDATA) return &window.userData;
  if (index == GWL_STYLE) return reinterpret_cast<LONG_PTR*>(&window.style);
  // Non-negative offsets that are multiples of sizeof(LONG_PTR) name extra slots; with an 8-byte
  // LONG_PTR, 8 is accepted and 4 refused.
  if (index >= 0 && index % static_cast<int>(sizeof(LONG_PTR)) == 0) return &window.slots[index];
  return nullptr;
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The procedure is read atomically without the table lock, like a subclass change.
  if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(window->procedure.load());
  std::lock_guard guard(tableLock);
  if (index == GWL_STYLE) return static_cast<LONG_PTR>(window->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG_PTR>(window->exStyle);
  // GWLP_ID is read directly from the control id.
  if (index == GWLP_ID) return window->id;
  LONG_PTR* slot = Slot(*window, index);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return *slot;
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A style change is noted for the model, and the former bits are returned.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    DWORD before;
    {
      std::lock_guard guard(tableLock);
      before = std::exchange(index == GWL_STYLE ? window->style : window->exStyle, static_cast<DWORD>(value));
    }
    zk::windows::NoteModelChange();
    return static_cast<LONG_PTR>(before);
  }
  // An atomic swap: a message running on another thread calls either the old procedure or the new
  // one. Zero is refused and returns 0.
  if (index == GWLP_WNDPROC) {
    if (value == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return reinterpret_cast<LONG_PTR>(window->procedure.exchange(reinterpret_cast<WNDPROC>(value)));
  }
  std::lock_guard guard(tableLock);
  // GWLP_ID swaps the control id directly and returns the former one.
  if (index == GWLP_ID) return std::exchange(window->id, static_cast<int>(value));
  LONG_PTR* slot = index == GWL_STYLE ? nullptr : Slot(*window, index);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(*slot, value);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure answers 0.
  return procedure == nullptr ? 0 : procedure(window, message, wParam, lParam);
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Every window reports the current process; the thread id is the model's counter value, not a
  // system id.
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return window->threadId;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto window = Find(handle);
  // Fails both for an unknown handle and for a window whose thread has ended.
  const auto target = window ? window->owner.lock() : nullptr;
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard guard(target->lock);
    // Checked under the queue lock that QueueHolder takes to clear alive, so a post never lands on
    // a queue after its sends were swept.
    if (!target->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    target->posted.push_back(MSG{handle, message, wParam, lParam, 0, {}});
  }
  target->arrived.Set();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Records the quit on the calling thread's queue, whatever window is involved.
  const auto& queue = OwnQueue();
  {
    std::lock_guard guard(queue->lock);
    queue->quitCode = exitCode;
  }
  queue->arrived.Set();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam, INFINITE).value_or(0);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  if (window == HWND_BROADCAST) return zk::windows::RecordBroadcast(message, wParam, lParam, flags, timeoutMs, result);
  // SMTO_NOTIMEOUTIFNOTHUNG waits with no limit; other flags change nothing.
  const DWORD limit = (flags & SMTO_NOTIMEOUTIFNOTHUNG) != 0 ? INFINITE : timeoutMs;
  const auto answer = Send(window, message, wParam, lParam, limit);
  // 0 on failure or timeout; otherwise 1, with the procedure's answer stored in result.
  if (!answer) return 0;
  if (result != nullptr) *result = static_cast<DWORD_PTR>(*answer);
  return 1;
}

BOOL GetMessageW(MSG* message, HWND window, UINT, UINT) {
  const auto& queue = OwnQueue();
  // The message range arguments are ignored. Each pass runs pending sends, then tries posts, quit
  // and timers, and blocks only when none is there.
  for (;;) {
    RunSent();
    MSG taken{};
    if (TakePosted(&taken, window, true)) {
      if (message != nullptr) *message = taken;
      return taken.message == WM_QUIT ? FALSE : TRUE;
    }
    {
      std::lock_guard guard(queue->lock);
      // With a window filter, posts for other windows can remain; waiting then stays false, and
      // AwaitIdle does not count this thread as idle.
      queue->waiting = queue->posted.empty() && queue->sent.empty();
    }
    queue->idle.notify_all();
    // A due timer ends the wait on the clock.
    WaitForSingleObject(queue->arrived.Handle(), UntilNextTimer());
    std::lock_guard guard(queue->lock);
    queue->waiting = false;
  }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT, UINT, UINT removeFlags) {
  // Sends are run even when nothing is taken; this call never blocks, and the message range is
  // ignored.
  RunSent();
  return TakePosted(message, window, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// No key translation happens in the model, so no WM_CHAR is made here.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  // A timer with a callback calls it in place of the window's procedure, passing the message time
  // as the last argument.
  if (message->message == WM_TIMER && message->lParam != 0) {
    reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, message->time);
    return 0;
  }
  const auto window = Find(message->hwnd);
  // A message for a window destroyed since it was posted is dropped and answers 0.
  if (!window) return 0;
  return window->procedure.load()(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
  const auto window = Find(handle);
  const auto owner = window ? window->owner.lock() : nullptr;
  if (!owner) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const UINT period = std::max<UINT>(elapseMs, 10);  // the system's shortest period
  {
    std::lock_guard guard(tableLock);
    // Setting the same window and id again replaces the timer and restarts its period.
    std::erase_if(tables.timers, [&](const Timer& t) { return t.window == handle && t.id == id; });
    tables.timers.push_back(Timer{handle, id, period, procedure, zk::CurrentClock().TickMs() + period, owner});
  }
  // The owner may be waiting for an earlier deadline, or for none.
  owner->arrived.Set();
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
  // No window check: an unknown handle simply matches no timer and fails.
  std::lock_guard guard(tableLock);
  const auto removed =
      std::erase_if(tables.timers, [&](const Timer& t) { return t.window == handle && t.id == id; });
  if (removed == 0) SetLastError(ERROR_INVALID_PARAMETER);
  return removed != 0 ? TRUE : FALSE;
}

HWND SetFocus(HWND handle) {
  const auto& queue = OwnQueue();
  if (handle != nullptr) {
    const auto window = Find(handle);
    // Only the calling thread's windows can take its focus; null clears it.
    if (!window || window->owner.lock() != queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  const HWND former = queue->focus;
  // Setting the focus to the window that already has it sends nothing.
  if (former == handle) return former;
  queue->focus = handle;
  {
    const zk::windows::ModelChangeNote note(true);
    std::lock_guard guard(tableLock);
    // Both windows' focused flags change under the lock, so a reader never sees two focused
    // windows of one thread.
    for (HWND window : {former, handle}) {
      const auto it = windows.find(KeyOf(window));
      if (window != nullptr && it != windows.end()) it->second->focused = window == handle;
    }
  }
  // Sent after the lock is released, since the procedures may call back in: WM_KILLFOCUS names the
  // new window and WM_SETFOCUS the former one.
  if (former != nullptr && IsWindow(former)) SendMessageW(former, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  if (handle != nullptr) SendMessageW(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(former), 0);
  return former;
}

HWND GetFocus() { return OwnQueue()->focus; }

BOOL SetWindowTextW(HWND handle, const WCHAR* text) {
  // Goes through WM_SETTEXT, so the procedure or a subclass sees the change; the look refreshes
  // only when the procedure answers nonzero.
  const auto sent = Send(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text == nullptr ? u"" : text), INFINITE);
  if (!sent || *sent == 0) return FALSE;
  zk::windows::RefreshLook(handle);
  return TRUE;
}

int GetWindowTextW(HWND handle, WCHAR* buffer, int capacity) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // An unknown window still leaves an empty string in a usable buffer.
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
  }
  if (buffer == nullptr || capacity <= 0) return 0;
  std::lock_guard guard(tableLock);
  // At most capacity - 1 characters plus a terminator: "Hello" into 4 gives "Hel" and returns 3.
  const std::size_t count = std::min(window->text.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(window->text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND handle) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard guard(tableLock);
  // The length excludes the terminator.
  return static_cast<int>(window->text.size());
}

namespace {

// Sets or clears style bits; the former bits, or nullopt for no window.
std::optional<DWORD> ChangeStyle(HWND handle, DWORD bits, bool set) {
  const auto window = Find(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  // Read and written in one locked step, so two threads changing different bits do not lose each
  // other's change.
  DWORD before;
  {
    std::lock_guard guard(tableLock);
    before = window->style;
    window->style = set ? (before | bits) : (before & ~bits);
  }
  zk::windows::NoteModelChange();
  return before;
}

}  // namespace

BOOL EnableWindow(HWND handle, BOOL enable) {
  // enable FALSE sets WS_DISABLED. The result tells whether the window was disabled before, and is
  // FALSE for an unknown window.
  const auto before = ChangeStyle(handle, WS_DISABLED, enable == FALSE);
  if (before) zk::windows::RefreshLook(handle);
  return before && (*before & WS_DISABLED) != 0 ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
  const auto info = zk::windows::Describe(handle);
  return info && (info->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command) {
  // Any command other than SW_HIDE shows the window. The result is whether it was visible before,
  // and the look refreshes only on show.
  const auto before = ChangeStyle(handle, WS_VISIBLE, command != SW_HIDE);
  if (before && command != SW_HIDE) zk::windows::RefreshLook(handle);
  return before && (*before & WS_VISIBLE) != 0 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
  const auto info = zk::windows::Describe(handle);
  return info && (info->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
}

HWND GetParent(HWND handle) {
  const auto info = zk::windows::Describe(handle);
  return info ? info->parent : nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  // Children are listed in handle order, which is creation order, so the first child with a
  // matching id wins.
  for (HWND child : zk::windows::ChildrenOf(dialog)) {
    const auto info = zk::windows::Describe(child);
    if (info && info->id == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  const auto info = zk::windows::Describe(control);
  // 0 for an unknown window as well as for a window with id 0.
  return info ? info->id : 0;
}

namespace zk::windows {

bool OwnedByCallingThread(HWND handle) {
  const auto window = Find(handle);
  return window && window->owner.lock() == OwnQueue();
}

std::optional<WindowInfo> Describe(HWND handle) {
  // A copy taken under the lock, consistent at that moment.
  std::lock_guard guard(tableLock);
  const auto it = tables.windows.find(KeyOf(handle));
  if (it == tables.windows.end()) return std::nullopt;
  const Window& w = *it->second;
  return WindowInfo{handle, w.parent, w.id, w.className, w.text, w.style, w.threadId, w.focused};
}

bool HasCloseBox(HWND handle) {
  const auto info = Describe(handle);
  return info && (info->style & WS_SYSMENU) != 0;
}

bool AwaitIdle(HWND handle, std::chrono::milliseconds realLimit) {
  const auto window = Find(handle);
  const auto queue = window ? window->owner.lock() : nullptr;
  // An unknown window, or one of the calling thread, counts as idle at once: waiting on one's own
  // thread could never end.
  if (!queue || queue == OwnQueue()) return true;
  std::unique_lock guard(queue->lock);
  // A modal dialog the action ended, in no other modal loop of its thread,
  // needs no more once it is gone: its thread may go on to other work
  // without pumping again (a program that ends, say).
  return queue->idle.wait_for(guard, realLimit, [&] {
    // Idle when the thread has ended, or when the window was destroyed after its modal loop and no
    // loop remains, or when the thread is blocked in GetMessageW with nothing queued. False once
    // realLimit passes.
    return !queue->alive || (window->gone && window->modalEnded && queue->modalLoops == 0) ||
           (queue->waiting && queue->posted.empty() && queue->sent.empty());
  });
}

void RunModalLoop(HWND window, const std::function<bool()>& done) {
  const auto& queue = OwnQueue();
  {
    std::lock_guard guard(queue->lock);
    // Counts nested loops on this thread, which AwaitIdle consults.
    ++queue->modalLoops;
  }
  // On the way out, however it ends: the window's loop is over.
  struct Leave {
    const std::shared_ptr<Queue>& queue;
    HWND window;
    ~Leave() {
      if (const auto found = Find(window)) found->modalEnded = true;
      {
        std::lock_guard guard(queue->lock);
        --queue->modalLoops;
      }
      queue->idle.notify_all();
    }
  } leave{queue, window};
  // Ends when done() holds or the window is gone, checked before each message.
  while (!done() && IsWindow(window)) {
    MSG message{};
    if (!GetMessageW(&message, nullptr, 0, 0)) {
      // The quit is posted again so the loop around this one sees it and ends too.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::vector<HWND> AllWindows() {
  std::lock_guard guard(tableLock);
  std::vector<HWND> all;
  // Listed in handle order, which is creation order.
  for (const auto& entry : tables.windows) all.push_back(HandleOf(entry.first));
  return all;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::lock_guard guard(tableLock);
  std::vector<HWND> children;
  for (const auto& [key, w] : tables.windows) {
    // Only WS_CHILD windows count; owned top-level windows are excluded.
    if (w->parent == parent && (w->style & WS_CHILD) != 0) children.push_back(HandleOf(key));
  }
  return children;
}

std::vector<HWND> DependentsOf(HWND window) {
  std::lock_guard guard(tableLock);
  std::vector<HWND> dependents;
  for (const auto& [key, w] : tables.windows) {
    // Both children and owned windows count, which DestroyWindow needs to take them down first.
    if (w->parent == window) dependents.push_back(HandleOf(key));
  }
  return dependents;
}

}  // namespace zk::windows
