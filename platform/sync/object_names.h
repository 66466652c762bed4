// The in-process object namespace: a named event or mutex created twice
// within the process is one object. Names are case-sensitive, as kernel
// object names; a name lives while some handle or user keeps its object.
// Names do not reach other processes.
#pragma once

#include "platform/sync/handle.h"

#include <functional>
#include <memory>

namespace zk::sync {

using ObjectFactory = std::function<std::shared_ptr<KernelObject>()>;
using KindCheck = bool (*)(const KernelObject&);

// Creates an object with `make` (which sets the last error when it returns
// nullptr) and opens a handle to it. Unnamed when `name` is null or empty.
// When an object of that name exists: a new handle to it with
// ERROR_ALREADY_EXISTS if `isSameKind` accepts it, else nullptr with
// ERROR_INVALID_HANDLE. A fresh object leaves ERROR_SUCCESS, so callers can
// tell the two apart.
HANDLE CreateNamedObject(const WCHAR* name, const ObjectFactory& make, KindCheck isSameKind);

}  // namespace zk::sync
