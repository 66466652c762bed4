#include "platform/gdi/fonts.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace zk::gdi {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/";
constexpr const char* kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/";
constexpr const char* kZenHei = "/usr/share/fonts/truetype/wqy/";

enum class Family { Sans, Serif, Mono, Gothic, PGothic, Mincho, PMincho, Chinese };

// Faces are chosen by the style words in the requested name, so any face an
// application asks for lands on the nearest installed family without a table
// of other makers' font names.
std::u16string Folded(std::u16string_view face) {
  std::u16string out(face);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c >= u'\uFF21' && c <= u'\uFF3A') c = char16_t(c - 0xFF21 + u'a');  // full-width capitals
    if (c >= u'\uFF41' && c <= u'\uFF5A') c = char16_t(c - 0xFF41 + u'a');  // full-width small letters
  }
  return out;
}

bool Has(std::u16string_view folded, std::u16string_view word) {
  return folded.find(word) != std::u16string_view::npos;
}

Family FamilyOf(std::u16string_view face) {
  if (!face.empty() && face.front() == u'@') face.remove_prefix(1);  // vertical variants
  const std::u16string f = Folded(face);
  // Japanese proportional faces carry a "P" right before the style word, or
  // "UI" (the user-interface face, proportional too).
  if (Has(f, u"\u660E\u671D") || Has(f, u"mincho")) {  // Mincho
    return Has(f, u"p\u660E\u671D") || Has(f, u"pmincho") ? Family::PMincho : Family::Mincho;
  }
  if (Has(f, u"\u30B4\u30B7\u30C3\u30AF") || Has(f, u"gothic")) {  // Gothic
    return Has(f, u"p\u30B4\u30B7\u30C3\u30AF") || Has(f, u"pgothic") || Has(f, u"ui gothic") ? Family::PGothic
                                                                                              : Family::Gothic;
  }
  // Simplified Chinese faces: Song (宋), Hei (黑) and Kai (楷) styles.
  if (Has(f, u"song") || Has(f, u"simsun") || Has(f, u"\u5B8B") || Has(f, u"hei") || Has(f, u"\u9ED1") ||
      Has(f, u"kaiti") || Has(f, u"\u6977")) {
    return Family::Chinese;
  }
  if (Has(f, u"mono") || Has(f, u"courier") || Has(f, u"console") || Has(f, u"fixed") ||
      Has(f, u"terminal")) {
    return Family::Mono;
  }
  if ((Has(f, u"serif") && !Has(f, u"sans")) || Has(f, u"roman") || Has(f, u"times")) {
    return Family::Serif;
  }
  return Family::Sans;
}

bool Japanese(Family f) {
  return f == Family::Gothic || f == Family::PGothic || f == Family::Mincho ||
         f == Family::PMincho;
}

std::string FileOf(Family family, bool bold) {
  switch (family) {
    case Family::Sans: return std::string(kDejaVu) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    case Family::Serif:
      return std::string(kDejaVu) + (bold ? "DejaVuSerif-Bold.ttf" : "DejaVuSerif.ttf");
    case Family::Mono:
      return std::string(kDejaVu) + (bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf");
    case Family::Gothic: return std::string(kIpaGothic) + "ipag.ttf";
    case Family::PGothic: return std::string(kIpaGothic) + "ipagp.ttf";
    case Family::Mincho: return std::string(kIpaMincho) + "ipam.ttf";
    case Family::PMincho: return std::string(kIpaMincho) + "ipamp.ttf";
    case Family::Chinese: return std::string(kZenHei) + "wqy-zenhei.ttc";
  }
  return {};
}

// A weight at or above this is drawn bold.
constexpr LONG kBoldWeight = FW_SEMIBOLD;
constexpr LONG kDefaultEm = 16;
// The handle keeps the face slot in its top byte.
constexpr int kSlotShift = 24;
constexpr HGLYPH kIndexMask = (1u << kSlotShift) - 1;

// One FreeType library and one face per font file for the whole process:
// opening a face parses its file (the Japanese fallback is several
// megabytes), so fonts share faces and keep only their own size object.
// FreeType objects are not thread-safe, so every use of a face holds its
// mutex; faces live while a font or the cache holds them.
struct SharedLibrary {
  FT_Library library = nullptr;
  SharedLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~SharedLibrary() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
};

struct SharedFace {
  std::shared_ptr<SharedLibrary> library;  // outlives the face
  FT_Face face = nullptr;
  std::mutex mutex;
  ~SharedFace() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

class FaceCache {
 public:
  // Null when the file cannot be opened (not remembered: it may appear).
  std::shared_ptr<SharedFace> Get(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (const auto it = faces_.find(path); it != faces_.end()) return it->second;
    if (!library_) library_ = std::make_shared<SharedLibrary>();
    if (library_->library == nullptr) return nullptr;
    auto shared = std::make_shared<SharedFace>();
    shared->library = library_;
    if (FT_New_Face(library_->library, path.c_str(), 0, &shared->face) != 0) {
      shared->face = nullptr;
      return nullptr;
    }
    faces_.emplace(path, shared);
    return shared;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<SharedLibrary> library_;
  std::unordered_map<std::string, std::shared_ptr<SharedFace>> faces_;
};

FaceCache& Faces() {
  static FaceCache cache;
  return cache;
}

// A face at one font's size: the size object is the font's own, activated
// on the shared face under its lock before each use.
class SizedFace {
 public:
  SizedFace() = default;
  explicit SizedFace(std::shared_ptr<SharedFace> shared) : shared_(std::move(shared)) {
    std::lock_guard lock(shared_->mutex);
    if (FT_New_Size(shared_->face, &size_) != 0) size_ = nullptr;
  }
  ~SizedFace() {
    if (shared_ && size_ != nullptr) {
      std::lock_guard lock(shared_->mutex);
      FT_Done_Size(size_);
    }
  }
  SizedFace(SizedFace&& other) noexcept
      : shared_(std::move(other.shared_)), size_(std::exchange(other.size_, nullptr)) {}
  SizedFace& operator=(SizedFace&& other) noexcept {
    SizedFace old(std::move(*this));
    shared_ = std::move(other.shared_);
    size_ = std::exchange(other.size_, nullptr);
    return *this;
  }

  explicit operator bool() const { return shared_ && size_ != nullptr; }
  // The face with this font's size active, while the lock is held.
  FT_Face Activate(std::unique_lock<std::mutex>& lock) const {
    lock = std::unique_lock(shared_->mutex);
    FT_Activate_Size(size_);
    return shared_->face;
  }

 private:
  std::shared_ptr<SharedFace> shared_;
  FT_Size size_ = nullptr;
};

}  // namespace

struct Font::State {
  // Slot 0: the requested face; slot 1: the other family (Latin or
  // Japanese), for characters the first lacks; slot 2: the Chinese family,
  // for the simplified characters neither has.
  std::array<SizedFace, 3> faces;
  std::string path;
  GlyphDepth depth = GlyphDepth::Mono;
  LONG em = kDefaultEm;
  LONG ascent = 0;
  LONG descent = 0;
  FT_Pos embolden = 0;  // 26.6; synthetic bold when the file is not bold
  bool italic = false;
  mutable std::mutex mutex;
  mutable std::unordered_map<HGLYPH, GlyphImage> glyphs;
};

std::string FontFileFor(std::u16string_view faceName, LONG weight) {
  return FileOf(FamilyOf(faceName), weight >= kBoldWeight);
}

std::shared_ptr<Font> Font::Open(const FontRequest& request) {
  const Family family = FamilyOf(request.faceName);
  const bool bold = request.weight >= kBoldWeight;
  auto state = std::make_unique<State>();
  state->path = FileOf(family, bold);
  state->depth = request.depth;
  state->italic = request.italic;
  const std::string fallback = Japanese(family) || family == Family::Chinese ? FileOf(Family::Sans, bold)
                                                                           : FileOf(Family::Gothic, bold);
  const std::string chinese = family == Family::Chinese ? FileOf(Family::Gothic, bold) : FileOf(Family::Chinese, bold);
  const std::array<std::string, 3> paths{state->path, fallback, chinese};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto shared = Faces().Get(paths[i]);
    if (shared) state->faces[i] = SizedFace(std::move(shared));
    if (!state->faces[i]) {
      if (i == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      continue;  // no fallback: missing characters stay blank
    }
  }

  // The em size: given, or from the cell height by the primary face's
  // Windows metrics (usWinAscent + usWinDescent per em). The Japanese faces
  // stand in for the system's, whose cell is their em: theirs is the em box
  // of their typographic metrics, so a line of them is as tall as there.
  double unitsAscent = 0;
  double unitsDescent = 0;
  double upem = 0;
  bool emCell = false;
  {
    std::unique_lock<std::mutex> lock;
    const FT_Face primary = state->faces[0].Activate(lock);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
    emCell = os2 != nullptr && Japanese(family) && os2->sTypoAscender > 0 && os2->sTypoDescender <= 0;
    unitsAscent = emCell ? os2->sTypoAscender : os2 ? os2->usWinAscent : primary->ascender;
    unitsDescent = emCell ? -os2->sTypoDescender : os2 ? os2->usWinDescent : -primary->descender;
    upem = primary->units_per_EM;
  }
  double em = kDefaultEm;
  if (request.height < 0) em = -request.height;
  if (request.height > 0) em = request.height * upem / (unitsAscent + unitsDescent);
  state->em = std::lround(em);
  const auto em26 = static_cast<FT_F26Dot6>(std::lround(em * 64));
  const double across = request.widthScale > 0 ? request.widthScale : 1.0;
  const auto width26 = static_cast<FT_F26Dot6>(std::max(1L, std::lround(em * 64 * across)));
  for (const SizedFace& face : state->faces) {
    if (!face) continue;
    std::unique_lock<std::mutex> lock;
    FT_Set_Char_Size(face.Activate(lock), width26, em26, 72, 72);
  }
  state->ascent = static_cast<LONG>(std::ceil(unitsAscent * em / upem));
  state->descent = static_cast<LONG>(std::ceil(unitsDescent * em / upem));
  if (emCell) {
    // The cell is the em itself, split where the em box puts the baseline.
    state->ascent = std::lround(unitsAscent * em / upem);
    state->descent = std::max(0L, std::lround((unitsAscent + unitsDescent) * em / upem) - state->ascent);
  }
  const bool boldFile = family == Family::Sans || family == Family::Serif || family == Family::Mono;
  if (bold && !boldFile) state->embolden = std::max<FT_Pos>(64, em26 / 24);
  return std::shared_ptr<Font>(new Font(std::move(state)));
}

Font::Font(std::unique_ptr<State> state) : state_(std::move(state)) {}
Font::~Font() = default;

const std::string& Font::FilePath() const { return state_->path; }
GlyphDepth Font::Depth() const { return state_->depth; }
LONG Font::EmHeight() const { return state_->em; }
LONG Font::Ascent() const { return state_->ascent; }
LONG Font::Descent() const { return state_->descent; }

std::vector<PlacedGlyph> Font::Layout(std::u16string_view text, POINTL origin) const {
  std::vector<PlacedGlyph> out;
  FIX pen = 0;  // 28.4 from the origin
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    HGLYPH handle = 0;
    for (HGLYPH slot = 0; slot < state_->faces.size(); ++slot) {
      if (!state_->faces[slot]) continue;
      FT_UInt index = 0;
      {
        std::unique_lock<std::mutex> lock;
        index = FT_Get_Char_Index(state_->faces[slot].Activate(lock), c);
      }
      if (index != 0 || slot + 1 == state_->faces.size()) {
        handle = (slot << kSlotShift) | index;
        if (index != 0) break;
      }
    }
    if ((handle & kIndexMask) == 0) handle = 0;  // the primary face's missing glyph
    const GlyphImage* image = Glyph(handle);
    out.push_back({handle, {origin.x + (pen + kFixOne / 2) / kFixOne, origin.y}});
    pen += image != nullptr ? image->advance : 0;
  }
  return out;
}

const GlyphImage* Font::Glyph(HGLYPH glyph) const {
  std::lock_guard lock(state_->mutex);
  if (const auto it = state_->glyphs.find(glyph); it != state_->glyphs.end()) return &it->second;
  const HGLYPH slot = glyph >> kSlotShift;
  if (slot >= state_->faces.size() || !state_->faces[slot]) return nullptr;
  std::unique_lock<std::mutex> faceLock;
  FT_Face face = state_->faces[slot].Activate(faceLock);
  if (FT_Load_Glyph(face, glyph & kIndexMask, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return nullptr;
  }
  FT_GlyphSlot g = face->glyph;
  FT_Pos advance = g->advance.x;
  if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (state_->embolden > 0) {
      FT_Outline_Embolden(&g->outline, state_->embolden);
      advance += state_->embolden;
    }
    if (state_->italic) {
      const FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
      FT_Outline_Transform(&g->outline, &shear);
    }
  }
  const bool mono = state_->depth == GlyphDepth::Mono;
  if (FT_Render_Glyph(g, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bitmap = g->bitmap;
  GlyphImage image{};
  image.depth = state_->depth;
  image.advance = static_cast<FIX>(advance / 4);  // 26.6 to 28.4
  if (bitmap.width == 0 || bitmap.rows == 0) {
    image.origin = {0, 0};
    image.size = {1, 1};
    image.stride = 1;
    image.bits.assign(1, 0);
  } else {
    image.origin = {g->bitmap_left, -g->bitmap_top};
    image.size = {static_cast<LONG>(bitmap.width), static_cast<LONG>(bitmap.rows)};
    image.stride = mono ? static_cast<LONG>((bitmap.width + 7) / 8) : static_cast<LONG>(bitmap.width);
    image.bits.resize(static_cast<std::size_t>(image.stride) * bitmap.rows);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::copy(row, row + image.stride, image.bits.begin() + static_cast<std::ptrdiff_t>(y) * image.stride);
    }
  }
  return &state_->glyphs.emplace(glyph, std::move(image)).first->second;
}

}  // namespace zk::gdi
