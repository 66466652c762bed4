// A recording stand-in for the drawing engine, for tests of a driver's
// drawing hooks: while a RecordingEngine lives, every drawing routine
// (EngBitBlt ... EngTextOut) appends one EngineCall to its log, holding the
// arguments as the caller gave them, and then hands the call on to the table
// that was installed before, so the pixels are still drawn. Surface and
// palette management passes straight through unrecorded: a driver's hooks
// never call it, and logging it would bury the drawing under test set-up.
//
// A record holds values only (objects are copied field by field when the
// call is made), so it stays valid after the caller's objects are gone.
// Fields are named by role, shared by the routines that take that role; a
// field is empty when the routine has no such parameter or was given a null
// pointer.
#pragma once

#include "platform/gdi/engine.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

namespace zk::gdi::recording {

enum class Routine {
  kBitBlt,
  kCopyBits,
  kStretchBlt,
  kStretchBltROP,
  kPlgBlt,
  kAlphaBlend,
  kGradientFill,
  kTransparentBlt,
  kLineTo,
  kStrokePath,
  kFillPath,
  kStrokeAndFillPath,
  kPaint,
  kTextOut,
};

// The routine's exported name, e.g. "EngStretchBlt".
std::string_view RoutineName(Routine routine);

struct Point {
  LONG x;
  LONG y;
  bool operator==(const Point&) const = default;
};

struct FixPoint {  // 28.4 fixed point
  FIX x;
  FIX y;
  bool operator==(const FixPoint&) const = default;
};

struct Rect {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
  bool operator==(const Rect&) const = default;
};

struct Surface {
  HSURF handle;
  LONG width;
  LONG height;
  ULONG format;  // BMF_*
  bool operator==(const Surface&) const = default;
};

struct Clip {
  BYTE complexity;  // iDComplexity
  Rect bounds;
  bool operator==(const Clip&) const = default;
};

struct Xlate {
  FLONG flags;
  USHORT sourceType;
  USHORT destType;
  std::vector<ULONG> table;  // with XO_TABLE
  bool operator==(const Xlate&) const = default;
};

struct ColorAdjustment {
  WORD size;
  WORD flags;
  WORD illuminantIndex;
  WORD redGamma;
  WORD greenGamma;
  WORD blueGamma;
  WORD referenceBlack;
  WORD referenceWhite;
  SHORT contrast;
  SHORT brightness;
  SHORT colorfulness;
  SHORT redGreenTint;
  bool operator==(const ColorAdjustment&) const = default;
};

struct Path {
  FLONG flags;
  ULONG curves;
  Rect bounds;  // 28.4 fixed point
  bool operator==(const Path&) const = default;
};

struct Transform {
  FLOATL m11;
  FLOATL m12;
  FLOATL m21;
  FLOATL m22;
  FLOATL dx;
  FLOATL dy;
  bool operator==(const Transform&) const = default;
};

// FLOAT_LONG values are kept as their bits (the float's bits for geometric
// lines), so that equality is exact whichever member the caller set.
struct LineAttrs {
  FLONG flags;
  ULONG join;
  ULONG endCap;
  LONG width;
  FLOATL miterLimit;
  std::vector<LONG> style;
  LONG styleState;
  bool operator==(const LineAttrs&) const = default;
};

struct Blend {
  BYTE op;
  BYTE flags;
  BYTE constantAlpha;
  BYTE alphaFormat;
  bool operator==(const Blend&) const = default;
};

struct Vertex {
  LONG x;
  LONG y;
  COLOR16 red;
  COLOR16 green;
  COLOR16 blue;
  COLOR16 alpha;
  bool operator==(const Vertex&) const = default;
};

struct Text {
  ULONG glyphs;
  Rect background;
  std::vector<Point> positions;
  bool operator==(const Text&) const = default;
};

struct Font {
  ULONG uniq;
  FLONG type;
  bool operator==(const Font&) const = default;
};

struct EngineCall {
  Routine routine{};
  std::optional<Surface> target;  // psoTrg, psoDest, psoDst, pso
  std::optional<Surface> source;
  std::optional<Surface> mask;
  std::optional<Clip> clip;
  std::optional<Xlate> xlate;
  std::optional<ColorAdjustment> colorAdjustment;
  std::optional<Point> origin;        // brush, halftone, dither or text origin
  std::optional<Rect> destRect;       // prclTrg, prclDest, prclDst, prclExtents
  std::optional<Rect> sourceRect;     // prclSrc; EngPlgBlt's prcl
  std::optional<Point> sourcePoint;   // pptlSrc
  std::optional<Point> maskPoint;     // pptlMask; EngPlgBlt's pptl
  std::optional<std::array<FixPoint, 3>> parallelogram;  // EngPlgBlt's pptfx
  std::optional<Point> lineFrom;      // EngLineTo's (x1, y1)
  std::optional<Point> lineTo;        // EngLineTo's (x2, y2)
  std::optional<Rect> bounds;         // EngLineTo's prclBounds
  std::optional<ULONG> mode;          // iMode; EngGradientFill's ulMode
  std::optional<ROP4> rop4;
  std::optional<MIX> mix;             // mix, mixFill
  std::optional<ULONG> brushColor;    // iSolidColor of pbo, pboStroke, pboFore
  std::optional<ULONG> fillBrushColor;  // iSolidColor of pboFill, pboOpaque
  std::optional<FLONG> options;       // flOptions
  std::optional<Path> path;
  std::optional<Transform> transform;
  std::optional<LineAttrs> lineAttrs;
  std::optional<Blend> blend;
  std::optional<std::vector<Vertex>> vertices;
  std::optional<std::vector<ULONG>> mesh;  // vertex indexes, 2 a rectangle, 3 a triangle
  std::optional<ULONG> transparentColor;
  std::optional<ULONG> calledFromBitBlt;
  std::optional<Text> text;
  std::optional<Font> font;
  std::optional<Rect> opaqueRect;
  std::optional<std::vector<Rect>> extraRects;  // without the closing all-zero one

  bool operator==(const EngineCall&) const = default;
};

// An argument as the recorder records it, for building expectations.
std::optional<Point> Recorded(const POINTL* p);
std::optional<Rect> Recorded(const RECTL* r);
std::optional<Surface> Recorded(const SURFOBJ* so);
std::optional<Clip> Recorded(const CLIPOBJ* co);
std::optional<Xlate> Recorded(const XLATEOBJ* xo);
std::optional<ColorAdjustment> Recorded(const COLORADJUSTMENT* ca);
std::optional<ULONG> Recorded(const BRUSHOBJ* bo);  // its iSolidColor

enum class Forwarding {
  kDraw,        // hand every call on, so the pixels are drawn
  kRecordOnly,  // draw nothing; every routine returns TRUE
};

// Installs the recording table for the whole process and restores the one
// it replaced when destroyed. One at a time: a second one while another
// lives throws std::logic_error. Calls may come from any thread; destroy it
// only once no thread still draws through it.
class RecordingEngine {
 public:
  explicit RecordingEngine(Forwarding forwarding = Forwarding::kDraw);
  ~RecordingEngine();
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  // The calls so far, in the order they reached the engine.
  std::vector<EngineCall> Calls() const;

 private:
  friend class RecordingEngineAccess;

  EngineServices table_;
  const EngineServices* previous_;
  Forwarding forwarding_;
  std::vector<EngineCall> calls_;  // guarded by the recorder's process-wide lock
};

// Readable forms for test failures, e.g.
// EngStretchBlt(target=surface 0x... 16x8 fmt 5, origin={-7, -9}, mode=4).
std::ostream& operator<<(std::ostream& os, Routine routine);
std::ostream& operator<<(std::ostream& os, const Point& p);
std::ostream& operator<<(std::ostream& os, const FixPoint& p);
std::ostream& operator<<(std::ostream& os, const Rect& r);
std::ostream& operator<<(std::ostream& os, const Surface& s);
std::ostream& operator<<(std::ostream& os, const Clip& c);
std::ostream& operator<<(std::ostream& os, const Xlate& x);
std::ostream& operator<<(std::ostream& os, const ColorAdjustment& ca);
std::ostream& operator<<(std::ostream& os, const Path& p);
std::ostream& operator<<(std::ostream& os, const Transform& t);
std::ostream& operator<<(std::ostream& os, const LineAttrs& la);
std::ostream& operator<<(std::ostream& os, const Blend& b);
std::ostream& operator<<(std::ostream& os, const Vertex& v);
std::ostream& operator<<(std::ostream& os, const Text& t);
std::ostream& operator<<(std::ostream& os, const Font& f);
std::ostream& operator<<(std::ostream& os, const EngineCall& call);

}  // namespace zk::gdi::recording
