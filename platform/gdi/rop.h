// Raster operations: ternary (ROP3: pattern, source, destination), the
// ROP4 pair of foreground and background ROP3 used with a mask, and the
// binary mixes (ROP2: pen, destination) of lines, paths, paints and text.
#pragma once

#include "platform/gdi/types.h"

// ROP3 codes (the low byte of the Win32 32-bit raster-operation value).
inline constexpr BYTE ROP3_BLACKNESS = 0x00;
inline constexpr BYTE ROP3_NOTSRCERASE = 0x11;
inline constexpr BYTE ROP3_NOTSRCCOPY = 0x33;
inline constexpr BYTE ROP3_SRCERASE = 0x44;
inline constexpr BYTE ROP3_DSTINVERT = 0x55;
inline constexpr BYTE ROP3_PATINVERT = 0x5A;
inline constexpr BYTE ROP3_SRCINVERT = 0x66;
inline constexpr BYTE ROP3_SRCAND = 0x88;
inline constexpr BYTE ROP3_NOP = 0xAA;
inline constexpr BYTE ROP3_MERGEPAINT = 0xBB;
inline constexpr BYTE ROP3_MERGECOPY = 0xC0;
inline constexpr BYTE ROP3_SRCCOPY = 0xCC;
inline constexpr BYTE ROP3_SRCPAINT = 0xEE;
inline constexpr BYTE ROP3_PATCOPY = 0xF0;
inline constexpr BYTE ROP3_PATPAINT = 0xFB;
inline constexpr BYTE ROP3_WHITENESS = 0xFF;

// Win32 raster-operation values as applications pass them to BitBlt.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// ROP4: foreground ROP3 in the low byte (mask bit 1), background in the next.
constexpr ROP4 MakeRop4(BYTE fore, BYTE back) { return static_cast<ROP4>(fore | (back << 8)); }
constexpr ROP4 Rop4FromRop3(DWORD rop) { return MakeRop4(static_cast<BYTE>(rop >> 16), static_cast<BYTE>(rop >> 16)); }

// Which operands a ROP3 reads.
constexpr bool Rop3UsesPattern(BYTE r) { return ((r >> 4) ^ r) & 0x0F; }
constexpr bool Rop3UsesSource(BYTE r) { return ((r >> 2) ^ r) & 0x33; }
constexpr bool Rop3UsesDest(BYTE r) { return ((r >> 1) ^ r) & 0x55; }

// ROP2 codes (R2_BLACK .. R2_WHITE); a MIX holds the foreground in its low
// byte and the background in the next.
inline constexpr BYTE R2_BLACK = 1;
inline constexpr BYTE R2_NOTMERGEPEN = 2;
inline constexpr BYTE R2_MASKNOTPEN = 3;
inline constexpr BYTE R2_NOTCOPYPEN = 4;
inline constexpr BYTE R2_MASKPENNOT = 5;
inline constexpr BYTE R2_NOT = 6;
inline constexpr BYTE R2_XORPEN = 7;
inline constexpr BYTE R2_NOTMASKPEN = 8;
inline constexpr BYTE R2_MASKPEN = 9;
inline constexpr BYTE R2_NOTXORPEN = 10;
inline constexpr BYTE R2_NOP = 11;
inline constexpr BYTE R2_MERGENOTPEN = 12;
inline constexpr BYTE R2_COPYPEN = 13;
inline constexpr BYTE R2_MERGEPENNOT = 14;
inline constexpr BYTE R2_MERGEPEN = 15;
inline constexpr BYTE R2_WHITE = 16;

constexpr MIX MakeMix(BYTE fore, BYTE back) { return static_cast<MIX>(fore | (back << 8)); }

// ROP2 r has the truth table r - 1 over (pen << 1 | dest); the ROP3 with the
// same result reads the pattern as the pen and ignores the source. Values
// outside 1..16 wrap as the engine's mixes do.
constexpr BYTE Rop3FromRop2(BYTE rop2) {
  const unsigned table = (static_cast<unsigned>(rop2) - 1u) & 0x0Fu;
  unsigned rop3 = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned p = i >> 2;
    const unsigned d = i & 1u;
    rop3 |= ((table >> ((p << 1) | d)) & 1u) << i;
  }
  return static_cast<BYTE>(rop3);
}
static_assert(Rop3FromRop2(R2_COPYPEN) == ROP3_PATCOPY);
static_assert(Rop3FromRop2(R2_NOT) == ROP3_DSTINVERT);
static_assert(Rop3FromRop2(R2_XORPEN) == ROP3_PATINVERT);
static_assert(Rop3FromRop2(R2_NOP) == ROP3_NOP);
