// Path objects the engine hands to drivers, built figure by figure in
// 28.4 fixed point, and the transform object of geometric lines.
#pragma once

#include "platform/gdi/objects.h"

#include <memory>

namespace zk::gdi {

namespace detail {
struct PathImpl;
struct XformImpl;
}  // namespace detail

class PathObject {
 public:
  PathObject();
  PathObject(PathObject&&) noexcept;
  PathObject& operator=(PathObject&&) noexcept;
  ~PathObject();

  // Starts a new figure at p.
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  // Closes the current figure back to its first point.
  void CloseFigure();

  PATHOBJ* get() const;

 private:
  std::unique_ptr<detail::PathImpl> impl_;
};

class XformObject {
 public:
  explicit XformObject(const XFORML& xform);
  XformObject(XformObject&&) noexcept;
  XformObject& operator=(XformObject&&) noexcept;
  ~XformObject();

  XFORMOBJ* get() const;

 private:
  std::unique_ptr<detail::XformImpl> impl_;
};

}  // namespace zk::gdi
