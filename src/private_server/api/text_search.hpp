#pragma once

// Finding a short term in the short texts of list rows, many rows per page.

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvane::private_server {

// Whether `term` occurs in `text`; an empty term occurs everywhere. Sixteen places at a time
// are tested for the term's first and last byte, and only places holding both are compared:
// a row's texts are short, so a search that sets up tables per call costs more than it saves,
// and a scan for the first byte alone stops at every common letter.
inline bool text_contains(std::string_view text, std::string_view term) {
  const size_t size = term.size();
  // Fewer than sixteen places, or a term of one byte: a scan for the first byte does well.
  if (size < 2 || text.size() < size + 15) return text.find(term) != std::string_view::npos;
  const char* const data = text.data();
  const size_t starts = text.size() - size + 1;  // places a match can begin
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(term.front());
  const __m128i last = _mm_set1_epi8(term.back());
  // Both loads end within the text while at + 16 <= starts.
  for (; at + 16 <= starts; at += 16) {
    const __m128i begins = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + size - 1));
    auto places = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(begins, first), _mm_cmpeq_epi8(ends, last))));
    for (; places != 0; places &= places - 1) {
      const size_t place = at + static_cast<size_t>(std::countr_zero(places));
      if (std::memcmp(data + place + 1, term.data() + 1, size - 2) == 0) return true;
    }
  }
#endif
  // The last places, fewer than sixteen.
  return text.find(term, at) != std::string_view::npos;
}

}  // namespace tolvane::private_server
