/*
 * Converts between Windows code-page bytes and UTF-16 through iconv. The strict pair of
 * conversions refuses anything lossy, while the replacing pair puts in default characters. Each
 * thread keeps one pair of descriptors per code page, found through ConvertersFor. Convert drives
 * a descriptor over the whole input, growing its output and flushing the shift state. The
 * replacing forms work character by character or byte by byte, so one bad unit costs only itself.
 */
#include "platform/text/ansi.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace zk::text {
namespace {

// Native byte order lets the UTF-16 bytes iconv writes be copied straight into char16_t units, and
// lets UTF-16 text be handed to iconv as raw bytes.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Descriptor {
 public:
  Descriptor(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Descriptor() {
    if (valid()) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // iconv_open reports failure as (iconv_t)-1, so that value marks a descriptor that is never used
  // or closed.
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

struct CodePageConverters {
  explicit CodePageConverters(unsigned page)
      : codePage(page),
        toUtf16(kUtf16, "CP" + std::to_string(page)),
        fromUtf16("CP" + std::to_string(page), kUtf16) {}

  unsigned codePage;
  Descriptor toUtf16;
  Descriptor fromUtf16;
};

// An iconv descriptor carries conversion state and must not be shared between
// threads, so each thread keeps its own, opened on first use.
const CodePageConverters* ConvertersFor(unsigned codePage) {
  thread_local std::vector<std::unique_ptr<CodePageConverters>> cache;
  for (const auto& entry : cache) {
    if (entry->codePage == codePage) return entry.get();
  }
  auto entry = std::make_unique<CodePageConverters>(codePage);
  // A code page that fails to open is not cached, so every later call tries iconv_open again.
  if (!entry->toUtf16.valid() || !entry->fromUtf16.valid()) return nullptr;
  cache.push_back(std::move(entry));
  return cache.back().get();
}

// Converts all of in; false on invalid, incomplete or unconvertible input and
// on any conversion iconv counts as irreversible (a substitution).
bool Convert(iconv_t cd, const void* in, std::size_t inBytes, std::vector<char>& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  // The starting room is twice the input plus 16 bytes: 3 input bytes get 22.
  out.assign(inBytes * 2 + 16, '\0');
  char* inPtr = static_cast<char*>(const_cast<void*>(in));
  std::size_t inLeft = inBytes;
  std::size_t used = 0;
  for (bool flushing = false;;) {
    // The pointers are rebuilt from `used` on each pass because the resize below may move the
    // buffer.
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                        : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    used = out.size() - outLeft;
    if (result == static_cast<std::size_t>(-1)) {
      if (errno != E2BIG) return false;
      out.resize(out.size() * 2);
      continue;
    }
    // A positive count means iconv made irreversible substitutions, which the strict conversions
    // refuse.
    if (result != 0) return false;
    if (flushing) break;
    flushing = true;  // then write any closing shift sequence
  }
  out.resize(used);
  return true;
}

}  // namespace

std::optional<std::u16string> AnsiToUtf16(std::string_view ansi, unsigned codePage) {
  const CodePageConverters* converters = ConvertersFor(codePage);
  if (converters == nullptr) return std::nullopt;
  std::vector<char> bytes;
  if (!Convert(converters->toUtf16.get(), ansi.data(), ansi.size(), bytes)) return std::nullopt;
  if (bytes.size() % sizeof(char16_t) != 0) return std::nullopt;
  std::u16string out(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::optional<std::string> Utf16ToAnsi(std::u16string_view utf16, unsigned codePage) {
  const CodePageConverters* converters = ConvertersFor(codePage);
  if (converters == nullptr) return std::nullopt;
  std::vector<char> bytes;
  if (!Convert(converters->fromUtf16.get(), utf16.data(), utf16.size() * sizeof(char16_t), bytes)) {
    return std::nullopt;
  }
  std::string out(bytes.begin(), bytes.end());
  // iconv maps some characters the code page lacks to a look-alike without
  // saying so (U+00A5 to CP932's 0x5C backslash); such text does not come
  // back unchanged.
  const std::optional<std::u16string> back = AnsiToUtf16(out, codePage);
  if (!back || *back != utf16) return std::nullopt;
  return out;
}

std::string Utf16ToAnsiReplacing(std::u16string_view utf16, unsigned codePage, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size();) {
    // A high surrogate followed by a low one converts as one character. A lone surrogate goes
    // alone, fails in Utf16ToAnsi and becomes kAnsiDefaultChar.
    const bool pair = utf16[i] >= 0xD800 && utf16[i] < 0xDC00 && i + 1 < utf16.size() &&
                      utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
    const std::size_t units = pair ? 2 : 1;
    const auto bytes = utf16[i] == u'\0' ? std::optional<std::string>(std::in_place, 1, '\0')
                                           : Utf16ToAnsi(utf16.substr(i, units), codePage);
    const std::string_view character = bytes ? std::string_view(*bytes) : std::string_view(&kAnsiDefaultChar, 1);
    // The room left is limit minus what is already written, floored at zero. With limit 5 and 4
    // bytes written, a two-byte character (2 > 1) ends the loop instead of being split.
    if (character.size() > limit - std::min(limit, out.size())) break;
    out.append(character.data(), character.size());
    i += units;
  }
  return out;
}

std::u16string AnsiToUtf16Replacing(std::string_view ansi, unsigned codePage) {
  const char16_t fallback = UnicodeDefaultChar(codePage);
  std::u16string out;
  const CodePageConverters* converters = ConvertersFor(codePage);
  if (converters == nullptr) {
    for (const char byte : ansi) out += static_cast<unsigned char>(byte) < 0x80 ? char16_t(byte) : fallback;
    return out;
  }
  const iconv_t cd = converters->toUtf16.get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(ansi.data());
  std::size_t inLeft = ansi.size();
  // The buffer holds at least as many units as there are input bytes, and at least 16. An E2BIG
  // pass appends what it wrote and loops again with the buffer reused.
  std::vector<char16_t> buffer(std::max<std::size_t>(inLeft, 16));
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer.data());
    std::size_t outLeft = buffer.size() * sizeof(char16_t);
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    // Whatever iconv wrote before stopping is kept, on error as on success.
    out.append(buffer.data(), (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t));
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ or EINVAL: `in` is at the byte that starts no character.
    out += fallback;
    // One byte is skipped and the shift state is reset, so conversion resumes at the next byte.
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

char16_t UnicodeDefaultChar(unsigned codePage) {
  // 0x81 is a lead byte in each double-byte code page IsLeadByte knows (932, 936, 949, 950) and in
  // no other, so it selects the default.
  return IsLeadByte(0x81, codePage) ? u'\u30FB' : u'?';
}

bool IsLeadByte(unsigned char byte, unsigned codePage) {
  switch (codePage) {
    case 932:  // Shift-JIS
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // GBK
    case 949:  // Unified Hangul
    case 950:  // Big5
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

}  // namespace zk::text
