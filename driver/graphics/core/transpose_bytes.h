// A 16 x 16 block of bytes turned over its diagonal in SSE2 registers (the
// x86-64 baseline): four rounds of interleaving, 64 instructions for 256
// bytes.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace zk::graphics {

// Row k of the block in, column k out.
[[gnu::always_inline]] inline void TransposeBytes16(__m128i v[16]) {
  __m128i b[16], c[16], d[16];
  // b[8h + p]: columns 8h..8h+7 of rows 2p, 2p+1.
  for (int p = 0; p < 8; ++p) {
    b[p] = _mm_unpacklo_epi8(v[2 * p], v[2 * p + 1]);
    b[8 + p] = _mm_unpackhi_epi8(v[2 * p], v[2 * p + 1]);
  }
  // c[4g + q]: columns 4g..4g+3 of rows 4q..4q+3.
  for (int h = 0; h < 2; ++h) {
    for (int q = 0; q < 4; ++q) {
      c[8 * h + q] = _mm_unpacklo_epi16(b[8 * h + 2 * q], b[8 * h + 2 * q + 1]);
      c[8 * h + 4 + q] = _mm_unpackhi_epi16(b[8 * h + 2 * q], b[8 * h + 2 * q + 1]);
    }
  }
  // d[4g + 2s + o]: columns 4g+2s, 4g+2s+1 of rows 8o..8o+7.
  for (int g = 0; g < 4; ++g) {
    for (int o = 0; o < 2; ++o) {
      d[4 * g + o] = _mm_unpacklo_epi32(c[4 * g + 2 * o], c[4 * g + 2 * o + 1]);
      d[4 * g + 2 + o] = _mm_unpackhi_epi32(c[4 * g + 2 * o], c[4 * g + 2 * o + 1]);
    }
  }
  for (int g = 0; g < 4; ++g) {
    for (int s = 0; s < 2; ++s) {
      v[4 * g + 2 * s] = _mm_unpacklo_epi64(d[4 * g + 2 * s], d[4 * g + 2 * s + 1]);
      v[4 * g + 2 * s + 1] = _mm_unpackhi_epi64(d[4 * g + 2 * s], d[4 * g + 2 * s + 1]);
    }
  }
}

}  // namespace zk::graphics
#endif
