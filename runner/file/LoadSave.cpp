#include "runner/file/LoadSave.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"

namespace {

// The number text the converter looks at first; a number filling all of it is converted whole.
constexpr size_t kMaxNumberText = 512;

// Makes room for n more bytes at the position of a file open for writing. The block grows by
// doubling, so that a file written a byte or a line at a time costs amortised constant time per
// write (growing to exactly the end each time copied the whole file on every write); the file's
// length is its used size, which the writes raise exactly, and which every reader below takes as
// the end of the file.
void Reserve(LoadSaveFile* f, int64_t n)
{
    IBuffer* b = f->buffer;
    if (n <= 0 || b->Type() != eBuffer_Grow) return;
    const int64_t end = int64_t(b->Tell()) + n;
    if (end <= b->Size() || end > INT32_MAX) return;
    int64_t grown = int64_t(b->Size()) * 2;
    if (grown < 64) grown = 64;
    if (grown < end) grown = end;
    if (grown > INT32_MAX) grown = INT32_MAX;
    b->Resize(grown);
}

// The end of a file's bytes: its used size (the block may be larger while it is written).
int64_t End(LoadSaveFile* f) { return f->buffer->UsedSize(); }

}  // namespace

LoadSaveFile* LoadSave_fopen(const char* name, const char* mode)
{
    if (!name || !mode) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool read = std::strchr(mode, 'r') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool write = std::strchr(mode, 'w') != nullptr || append || std::strchr(mode, '+') != nullptr;
    LoadSaveFile* f = nullptr;
    if (read || append) {
        int32_t size = 0;
        uint8_t* bytes = File_LoadFromBundle(name, &size);
        if (!bytes) bytes = File_LoadFromSaveArea(name, &size);
        if (bytes) {
            f = new LoadSaveFile();
            // A grow buffer of exactly the file's size over the loaded block (which it owns).
            f->buffer = new Buffer_Standard(bytes, size, eBuffer_Grow, 1, true);
            f->buffer->SetUsedSize(size);
            if (text && size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) f->buffer->Seek(0, 3);
        }
    }
    if (write) {
        if (!f) {
            f = new LoadSaveFile();
            f->buffer = new Buffer_Standard();
        } else if (append) {
            f->buffer->Seek(2, 0);
        }
        f->buffer->SetUsedSize(f->buffer->Tell());
        f->writePath = String_Dup(name);
        f->writeOnClose = 1;
    }
    if (f) f->textMode = text;
    return f;
}

bool LoadSave_fclose(LoadSaveFile* f)
{
    if (!f) return false;
    bool written = false;
    if (f->writeOnClose && f->writePath) written = f->buffer->Save(f->writePath, 0, -1);
    MemoryManager_Free(f->writePath);
    delete f->buffer;
    delete f;
    return written;
}

int32_t LoadSave_fgetc(LoadSaveFile* f)
{
    if (f->buffer->Tell() >= End(f)) {
        f->buffer->Seek(1, 1);
        return 255;
    }
    RValue v;
    f->buffer->Read(eBuffer_U8, &v);
    return v.v32 & 0xFF;
}

int32_t LoadSave_fread(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* f)
{
    const int64_t n = int64_t(elementSize) * count;
    const int64_t left = End(f) - f->buffer->Tell();
    if (n > left) return left > 0 ? f->buffer->ReadBytes(destination, 1, int32_t(left)) : 0;
    return f->buffer->ReadBytes(destination, elementSize, count);
}

int32_t LoadSave_fwrite(const void* source, int32_t elementSize, int32_t count, LoadSaveFile* f)
{
    Reserve(f, int64_t(elementSize) * count);
    return f->buffer->WriteBytes(source, elementSize, count);
}

int32_t LoadSave_WriteText(LoadSaveFile* f, const char* text)
{
    if (!text) return 0;
    const size_t length = std::strlen(text);
    size_t bare = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare;
    Reserve(f, int64_t(length + bare));
    if (bare == 0) return f->buffer->WriteBytes(text, 1, int32_t(length));
    std::vector<char> out;
    out.reserve(length + bare);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return f->buffer->WriteBytes(out.data(), 1, int32_t(out.size()));
}

int32_t LoadSave_ReadReal(LoadSaveFile* f, double* out)
{
    IBuffer* b = f->buffer;
    const uint8_t* data = b->Data();
    const int64_t start = b->Tell();
    int64_t pos = start;
    const int64_t size = End(f);
    while (pos < size && std::isspace(data[pos])) ++pos;
    // The data has no terminator of its own: the conversion works on a bounded copy.
    char text[kMaxNumberText + 1];
    size_t n = 0;
    while (pos + int64_t(n) < size && n < kMaxNumberText && data[pos + int64_t(n)] != 0) {
        text[n] = char(data[pos + int64_t(n)]);
        ++n;
    }
    text[n] = '\0';
    // Only decimal numbers are read: strtod would take "0x1A" as hexadecimal, where the decimal
    // reading is the 0 before the "x".
    const size_t digit = n > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digit + 1 < n && text[digit] == '0' && (text[digit + 1] == 'x' || text[digit + 1] == 'X')) text[digit + 1] = '\0';
    char* end = text;
    double value = std::strtod(text, &end);
    int64_t used = end - text;
    if (used == int64_t(kMaxNumberText)) {
        // The number fills the whole copy and may go on past it: convert it whole, so that the
        // position ends after its last digit rather than in the middle of it.
        int64_t stop = pos + used;
        while (stop < size && data[stop] != 0 && !std::isspace(data[stop])) ++stop;
        const std::string whole(reinterpret_cast<const char*>(data + pos), size_t(stop - pos));
        char* wholeEnd = nullptr;
        value = std::strtod(whole.c_str(), &wholeEnd);
        used = wholeEnd - whole.c_str();
    }
    // No number leaves the position where it was, white space included.
    *out = used > 0 ? value : 0.0;
    b->Seek(0, used > 0 ? pos + used : start);
    return int32_t(used);
}

int32_t LoadSave_fseek(LoadSaveFile* f, int32_t offset, int32_t whence)
{
    switch (whence) {
    case 0: return f->buffer->Seek(0, offset);
    case 1: return f->buffer->Seek(1, offset);
    case 2: return f->buffer->Seek(0, End(f) + offset);
    default: return f->buffer->Tell();
    }
}

int32_t LoadSave_ftell(LoadSaveFile* f) { return f->buffer->Tell(); }

bool LoadSave_feof(LoadSaveFile* f) { return f->buffer->Tell() >= End(f); }

bool LoadSave_eoln(LoadSaveFile* f)
{
    if (LoadSave_feof(f)) return true;
    const uint8_t c = f->buffer->Data()[f->buffer->Tell()];
    return c == '\r' || c == '\n';
}
