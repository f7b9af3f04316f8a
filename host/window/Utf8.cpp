/*
 * Decodes in one forward pass: the lead byte picks the payload bits, the number of continuation
 * bytes and the smallest value allowed, and only a value that passes the final range test reaches
 * the callback.
 */
#include "host/window/Utf8.h"

size_t Window_DecodeUtf8(const char* s, size_t len, void (*fn)(uint32_t, void*), void* user) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0, count = 0;
  while (i < len && p[i] != 0) {
    const unsigned char lead = p[i];
    uint32_t c;
    size_t extra;
    uint32_t min;
    if (lead < 0x80) {
      c = lead;
      extra = 0;
      min = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1Fu;
      extra = 1;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0Fu;
      extra = 2;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07u;
      extra = 3;
      min = 0x10000;
    } else {
      ++i;  // stray continuation byte or invalid lead
      continue;
    }
    size_t k = 1;
    for (; k <= extra; ++k) {
      // The bound is tested before the read; a NUL also breaks here, and the outer loop then stops
      // at it.
      if (i + k >= len || (p[i + k] & 0xC0) != 0x80) break;
      c = (c << 6) | (p[i + k] & 0x3Fu);
    }
    if (k <= extra) {
      i += k;  // truncated: resume at the byte that broke the sequence
      continue;
    }
    i += extra + 1;
    // C0 80 decodes to 0, below its min of 0x80, so both bytes are skipped uncounted.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    fn(c, user);
    ++count;
  }
  return count;
}
