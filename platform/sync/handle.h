// Kernel objects behind handles. A HANDLE is an opaque token naming a slot of
// the process's handle table; the slot holds a shared reference to the
// object, so several handles (and a running wait or thread) keep one object
// alive, and it goes when the last of them lets go.
//
// Tokens fit in 31 bits and are multiples of four, as real handle values,
// so they survive the 32-bit handle fields of x86 records. A slot's
// generation is part of its token and a freed slot is reused only after a
// thousand others, oldest first, so a handle used after close is refused
// (ERROR_INVALID_HANDLE) rather than reaching whatever object took the slot.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <memory>

using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// Closes any kernel object's handle. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open.
BOOL CloseHandle(HANDLE handle);

namespace zk::sync {

// Base of everything a handle can stand for (events, mutexes, threads, and
// later pipes and files).
class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;
};

// A new handle to `object`; nullptr with ERROR_NOT_ENOUGH_MEMORY when the
// table is full.
HANDLE OpenHandle(std::shared_ptr<KernelObject> object);

// The object behind an open handle, or nullptr (no last error set).
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);

void SetInvalidHandleError();

// The object behind an open handle if it is a T; otherwise nullptr with
// ERROR_INVALID_HANDLE set.
template <class T>
std::shared_ptr<T> ObjectAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(ObjectOf(handle));
  if (!object) SetInvalidHandleError();
  return object;
}

// For the C++ wrappers: throws std::runtime_error naming the failed call and
// the last error.
[[noreturn]] void ThrowLastError(const char* call);

// A second handle to the object behind `handle`, or nullptr with
// ERROR_INVALID_HANDLE.
HANDLE DuplicateObjectHandle(HANDLE handle);

}  // namespace zk::sync

namespace zk {

// Owns one handle and closes it on destruction.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return handle_; }
  // Both failure values of the create calls count as empty.
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = nullptr;
    return h;
  }
  void Reset(HANDLE handle = nullptr) {
    if (*this) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace zk
