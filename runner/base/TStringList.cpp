/*
 * Decodes a UTF-8 string into one buffer of code points and chains line records that point into
 * it, so Decode has to run before any Append.
 */
#include "runner/base/TStringList.h"

#include <cstddef>

#include "runner/platform/UTF8.h"

void TStringList::Clear() {
  for (TextLine* l = head; l;) {
    TextLine* next = l->next;
    delete l;
    l = next;
  }
  head = tail = nullptr;
  count = 0;
  buffer.clear();
}

void TStringList::Decode(const char* utf8) {
  Clear();
  if (utf8) {
    buffer.reserve(size_t(UTF8_Length(utf8)) + 1);
    const char* cursor = utf8;
    while (uint32_t c = UTF8_GetChar(&cursor)) buffer.push_back(c);
  }
  buffer.push_back(0);
}

TextLine* TStringList::Append(int32_t start) {
  auto* line = new TextLine();
  // This is a raw pointer into the vector, so growing the buffer after the first Append can leave
  // earlier lines dangling.
  line->text = buffer.data() + start;
  (tail ? tail->next : head) = line;
  tail = line;
  ++count;
  return line;
}

bool Text_IsWhitespace(uint32_t c) {
  switch (c) {
    case 0: case 9: case 10: case 11: case 12: case 13: case 32: case 133: case 5760: case 6158: case 8232:
    case 8233: case 8287: case 12288:
      return true;
    default:
      return (c >= 8192 && c <= 8198) || (c >= 8200 && c <= 8205);
  }
}
