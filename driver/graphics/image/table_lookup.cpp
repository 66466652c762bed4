#include "driver/graphics/image/table_lookup.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zk::image {

namespace {

// Eight dots a word: one load and one store for eight look-ups, and the
// table, a local copy, cannot change under the stores.
std::size_t LookUpWords(const ToneTable& curve, std::uint8_t* p, std::size_t length) {
  const ToneTable table = curve;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t in;
    std::memcpy(&in, p + i, sizeof in);
    const auto at = [&](unsigned k) { return std::uint64_t{table[(in >> (8 * k)) & 0xFFu]} << (8 * k); };
    const std::uint64_t out = at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
    std::memcpy(p + i, &out, sizeof out);
  }
  return i;
}

#if defined(__x86_64__)
// Each permute picks by the index's low seven bits from 128 entries; the
// index's top bit chooses the table's lower or upper half.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t LookUpVbmi(const ToneTable& table,
                                                                               std::uint8_t* p, std::size_t length) {
  const __m512i t0 = _mm512_loadu_si512(table.data());
  const __m512i t1 = _mm512_loadu_si512(table.data() + 64);
  const __m512i t2 = _mm512_loadu_si512(table.data() + 128);
  const __m512i t3 = _mm512_loadu_si512(table.data() + 192);
  std::size_t i = 0;
  for (; i + 64 <= length; i += 64) {
    const __m512i index = _mm512_loadu_si512(p + i);
    const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
    _mm512_storeu_si512(p + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
  }
  return i;
}
#endif

}  // namespace

LookupSet BestLookupSet() {
#if defined(__x86_64__)
  static const LookupSet best = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")
                                    ? LookupSet::kAvx512Vbmi
                                    : LookupSet::kPortable;
  return best;
#else
  return LookupSet::kPortable;
#endif
}

void LookUpInPlace(const ToneTable& table, PlaneSpan bytes, LookupSet set) {
  std::uint8_t* const p = bytes.data();
  const std::size_t length = bytes.size();
  std::size_t done = 0;
#if defined(__x86_64__)
  if (set == LookupSet::kAvx512Vbmi) done = LookUpVbmi(table, p, length);
#else
  (void)set;
#endif
  done += LookUpWords(table, p + done, length - done);
  for (std::size_t i = done; i < length; ++i) p[i] = table[p[i]];
}

}  // namespace zk::image
