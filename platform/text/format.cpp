#include "platform/text/format.h"

#include "platform/text/utf.h"

#include <algorithm>

namespace zk::text::format_detail {
namespace {

// Bounds a width or precision, so that a bad format cannot ask for gigabytes.
constexpr std::size_t kMaxWidth = 4096;

struct Conversion {
  bool left = false;
  bool zero = false;
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
  char16_t letter = 0;  // the conversion character
};

std::size_t ParseNumber(std::u16string_view format, std::size_t& i) {
  std::size_t n = 0;
  for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i) {
    n = std::min(n * 10 + (format[i] - u'0'), kMaxWidth);
  }
  return n;
}

// h, hh, l, ll, L, j, z, t, w and the I, I32, I64 of the Windows runtime.
void SkipLengthModifier(std::u16string_view format, std::size_t& i) {
  while (i < format.size()) {
    const char16_t c = format[i];
    if (c == u'I') {
      ++i;
      const std::u16string_view rest = format.substr(i);
      if (rest.starts_with(u"64") || rest.starts_with(u"32")) i += 2;
    } else if (std::u16string_view(u"hlLjztw").find(c) != std::u16string_view::npos) {
      ++i;
    } else {
      break;
    }
  }
}

// The value as C would see it through a conversion of the other signedness:
// the argument's bits at the argument's own size.
std::int64_t AsSigned(const Arg& arg) {
  if (arg.kind == Arg::Kind::Signed || arg.bytes >= 8) return static_cast<std::int64_t>(arg.bits);
  const unsigned shift = 64 - 8 * arg.bytes;
  return static_cast<std::int64_t>(arg.bits << shift) >> shift;
}

std::uint64_t AsUnsigned(const Arg& arg) {
  if (arg.kind == Arg::Kind::Unsigned || arg.bytes >= 8) return arg.bits;
  return arg.bits & ((std::uint64_t{1} << (8 * arg.bytes)) - 1);
}

void AppendMarker(std::u16string& out, char16_t conversion, std::u16string_view reason) {
  out += u"%!";
  out += conversion;
  out += u'(';
  out += reason;
  out += u')';
}

// Pads body to the width with spaces; with the zero flag (integers only) the
// zeros go between the sign and the digits.
void AppendPadded(std::u16string& out, const Conversion& conversion, std::u16string_view sign,
                  std::u16string_view body, bool zeroAllowed) {
  const std::size_t length = sign.size() + body.size();
  const std::size_t pad = conversion.width > length ? conversion.width - length : 0;
  if (conversion.left) {
    out += sign;
    out += body;
    out.append(pad, u' ');
  } else if (conversion.zero && zeroAllowed) {
    out += sign;
    out.append(pad, u'0');
    out += body;
  } else {
    out.append(pad, u' ');
    out += sign;
    out += body;
  }
}

void AppendInteger(std::u16string& out, const Conversion& conversion, const Arg& arg) {
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (conversion.letter == u'd' || conversion.letter == u'i') {
    const std::int64_t value = AsSigned(arg);
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  } else {
    magnitude = AsUnsigned(arg);
  }
  const bool hex = conversion.letter == u'x' || conversion.letter == u'X';
  const char* digitSet = conversion.letter == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = hex ? 16 : 10;

  std::u16string digits;
  // As in C, precision 0 prints no digits for the value 0.
  if (!(conversion.hasPrecision && conversion.precision == 0 && magnitude == 0)) {
    do {
      digits += static_cast<char16_t>(digitSet[magnitude % base]);
      magnitude /= base;
    } while (magnitude != 0);
  }
  if (conversion.hasPrecision && digits.size() < conversion.precision) {
    digits.append(conversion.precision - digits.size(), u'0');
  }
  std::reverse(digits.begin(), digits.end());
  // A precision turns the zero flag off, as in C.
  AppendPadded(out, conversion, negative ? u"-" : u"", digits, !conversion.hasPrecision);
}

void AppendCharacter(std::u16string& out, const Conversion& conversion, const Arg& arg) {
  const std::uint64_t value = AsUnsigned(arg);
  std::u16string unit;
  if (value <= 0xFFFF) {
    unit += static_cast<char16_t>(value);
  } else if (value <= 0x10FFFF) {
    unit += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    unit += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  } else {
    AppendMarker(out, conversion.letter, u"range");
    return;
  }
  AppendPadded(out, conversion, u"", unit, false);
}

void AppendConversion(std::u16string& out, const Conversion& conversion, const Arg* arg) {
  switch (conversion.letter) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'c':
      if (arg == nullptr) return AppendMarker(out, conversion.letter, u"missing");
      if (arg->kind == Arg::Kind::Text) return AppendMarker(out, conversion.letter, u"text");
      if (conversion.letter == u'c') return AppendCharacter(out, conversion, *arg);
      return AppendInteger(out, conversion, *arg);
    case u's':
      if (arg == nullptr) return AppendMarker(out, conversion.letter, u"missing");
      if (arg->kind != Arg::Kind::Text) return AppendMarker(out, conversion.letter, u"integer");
      return AppendPadded(out, conversion, u"",
                          conversion.hasPrecision ? TruncateUtf16(arg->text, conversion.precision) : arg->text,
                          false);
    default:
      return AppendMarker(out, conversion.letter, u"unknown");
  }
}

}  // namespace

std::u16string FormatArgs(std::u16string_view format, std::span<const Arg> args) {
  std::u16string out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t nextArg = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == u'%') {
      out += u'%';
      continue;
    }
    Conversion conversion;
    for (; i < format.size(); ++i) {
      if (format[i] == u'-') {
        conversion.left = true;
      } else if (format[i] == u'0') {
        conversion.zero = true;
      } else {
        break;
      }
    }
    conversion.width = ParseNumber(format, i);
    if (i < format.size() && format[i] == u'.') {
      ++i;
      conversion.hasPrecision = true;
      conversion.precision = ParseNumber(format, i);
    }
    SkipLengthModifier(format, i);
    if (i >= format.size()) {
      out += u"%!(incomplete)";
      break;
    }
    conversion.letter = format[i];
    // Every conversion, known or not, takes its argument, so that one bad
    // conversion does not shift the ones after it.
    const Arg* arg = nextArg < args.size() ? &args[nextArg++] : nullptr;
    AppendConversion(out, conversion, arg);
  }
  return out;
}

}  // namespace zk::text::format_detail
