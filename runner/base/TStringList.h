// A list of lines over one decoded text: the whole string decoded from UTF-8 into 32-bit code points
// (ending in 0), and lines that point into that buffer. Splitters end each line by writing a 0 code
// point into the buffer. Text layout fills the placement fields of each line; plain splitting only
// `next` and `text`.
//
// The owner frees the lines and the buffer (Clear, or the destructor). Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct TextLine {
  TextLine* next = nullptr;
  uint32_t* text = nullptr;  // the line's first code point, in the list's buffer
  float x = 0, y = 0;        // placement (layouts)
  float wordGap = 0;         // extra advance after each space (justification)
  float width = 0;
  bool paragraphEnd = false;
  int32_t wordCount = 0;
};

class TStringList {
 public:
  TextLine* head = nullptr;
  TextLine* tail = nullptr;
  int32_t count = 0;
  std::vector<uint32_t> buffer;  // code points, then one 0

  TStringList() = default;
  ~TStringList() { Clear(); }
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  // Frees every line and the buffer.
  void Clear();
  // Clear, then the text decoded into the buffer (an empty buffer of one 0 for null).
  void Decode(const char* utf8);
  // Number of code points in the buffer (before its final 0).
  int32_t Length() const { return buffer.empty() ? 0 : int32_t(buffer.size() - 1); }
  // A new line starting at buffer position `start`, appended.
  TextLine* Append(int32_t start);
};

// The white space of line breaking: 0, 9-13, 32, 133, 5760, 6158, 8192-8198, 8200-8205, 8232, 8233,
// 8287 and 12288 (the non-breaking spaces 160 and 8199 are not white space here).
bool Text_IsWhitespace(uint32_t c);
