// The GDI calls of the card application, checked: a call that fails throws
// GdiFailure naming the call and the last error, so the application stops at
// the first failure with a clear message. Owners release device contexts and
// drawing objects on every way out.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/win32/last_error.h"

namespace zk::cardapp {

class GdiFailure : public std::runtime_error {
 public:
  GdiFailure(std::string_view call, DWORD error)
      : std::runtime_error(std::string(call) + " failed: error " + std::to_string(error)) {}
};

// Throws for a false `ok`, with the last error of the failed call.
inline void Check(bool ok, std::string_view call) {
  if (!ok) throw GdiFailure(call, GetLastError());
}

// A device context, deleted at the end (an open document ends as aborted).
class DeviceContext {
 public:
  DeviceContext(HDC dc, std::string_view call) : dc_(dc) { Check(dc != nullptr, call); }
  ~DeviceContext() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A font, pen, brush or bitmap, deleted at the end.
template <class Handle>
class GdiObject {
 public:
  GdiObject(Handle object, std::string_view call) : object_(object) { Check(object != nullptr, call); }
  ~GdiObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GdiObject& operator=(GdiObject&&) = delete;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  Handle get() const { return object_; }

 private:
  Handle object_;
};

// An object selected into a DC for a scope; the former one comes back at the
// end, so the object can be deleted afterwards.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), former_(SelectObject(dc, object)) {
    Check(former_ != nullptr && former_ != HGDI_ERROR, "SelectObject");
  }
  ~Selection() { SelectObject(dc_, former_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ former_;
};

}  // namespace zk::cardapp
