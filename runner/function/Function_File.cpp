// The text and binary file built-ins (see Function_File.h and runner/file/FileSlots.h).
//
// Every id is checked against 1 to 31 before its slot is touched, for the text built-ins as for
// the binary ones. Reads never pass the end of a file's bytes (a number at the very end of a file
// is parsed from a bounded copy).
#include "runner/function/Function_File.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/buffer/IBuffer.h"
#include "runner/file/FileResolve.h"
#include "runner/file/FileSlots.h"
#include "runner/file/LoadSave.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

constexpr const char* kNotOpened = "File is not opened.";
constexpr const char* kNotForReading = "File is not opened for reading.";
constexpr const char* kNotForWriting = "File not opened for writing.";
constexpr const char* kMaximum = "Cannot open another file (maximum exceeded).";

// The save-area path of a name when the file exists there, else its bundle path when it exists
// there, else "" (*savePath gets the save-area path either way).
std::string ExistingPath(const char* name, std::string* savePath)
{
    const std::string save = File_ResolveForWrite(name);
    if (savePath) *savePath = save;
    if (!save.empty() && File_Exists(save.c_str())) return save;
    const std::string bundle = File_ResolveForRead(name);
    if (!bundle.empty() && File_Exists(bundle.c_str())) return bundle;
    return {};
}

BinaryFileSlot* OpenBinary(R* a)
{
    BinaryFileSlot* s = FileSlots_Binary(KZGI32(a, 0));
    if (!s) VM_ErrorText(kNotOpened);
    return s;
}

TextFileSlot* TextFor(R* a, int32_t mode)
{
    TextFileSlot* s = FileSlots_Text(KZGI32(a, 0), mode);
    if (!s || !s->handle) {
        VM_ErrorText(mode == eText_Read ? kNotForReading : kNotForWriting);
        return nullptr;
    }
    return s;
}

void SetText(R& r, const std::string& text) { RValue_SetString(&r, text.c_str()); }

}  // namespace

// ---- binary files ----

// file_bin_open(fname, mode): 0 read, 1 write (empty), 2 read and write; the id, or -1.
void F_file_bin_open(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t id = FileSlots_TakeBinary();
    if (id < 0) {
        VM_ErrorText(kMaximum);
        return;
    }
    const char* name = KZGS(a, 0);
    const int32_t mode = KZGI32(a, 1);
    std::string save;
    std::string path = ExistingPath(name, &save);
    if (path.empty()) path = save;
    const char* fmode = mode == eBinary_Write ? "wb" : mode == eBinary_ReadWrite ? "rw" : "rb";
    const bool writes = mode == eBinary_Write || mode == eBinary_ReadWrite;
    // A name ending in a separator names a folder: it cannot be written as a file.
    if (writes && File_NameEndsInSeparator(name)) path.clear();
    if (writes && !path.empty()) File_CreateDirectoryForPath(path.c_str());
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), fmode);
    if (!handle) {
        KZ_DEBUG_PRINTF("Error opening binary file %s\n", name);
        RValue_SetReal(&r, -1);
        return;
    }
    BinaryFileSlot* s = FileSlots_BinaryAny(id);
    s->open = true;
    s->path = path;
    s->mode = mode == eBinary_Write || mode == eBinary_ReadWrite ? mode : eBinary_Read;
    s->handle = handle;
    RValue_SetReal(&r, id);
}

// file_bin_rewrite(id): the file is written out and reopened empty for writing at position 0.
void F_file_bin_rewrite(R&, CInstance*, CInstance*, int32_t, R* a)
{
    BinaryFileSlot* s = FileSlots_Binary(KZGI32(a, 0));
    if (!s) {
        VM_ErrorText("Trying to rewrite unopened file.");
        return;
    }
    if (s->handle) LoadSave_fclose(s->handle);
    s->handle = LoadSave_fopen(s->path.c_str(), "wb+");
    if (s->handle) LoadSave_fseek(s->handle, 0, 0);
    s->mode = eBinary_Write;
}

// file_bin_close(id): 1 when the close wrote the file, else 0.
void F_file_bin_close(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t id = KZGI32(a, 0);
    if (!FileSlots_Binary(id)) {
        VM_ErrorText("Trying to close unopened file.");
        return;
    }
    RValue_SetReal(&r, FileSlots_CloseBinary(id) ? 1.0 : 0.0);
}

void F_file_bin_position(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (BinaryFileSlot* s = OpenBinary(a)) RValue_SetReal(&r, s->handle ? LoadSave_ftell(s->handle) : 0);
}

void F_file_bin_size(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    BinaryFileSlot* s = OpenBinary(a);
    if (!s) return;
    if (!s->handle) return RValue_SetReal(&r, 0);
    const int32_t position = LoadSave_ftell(s->handle);
    RValue_SetReal(&r, LoadSave_fseek(s->handle, 0, 2));
    LoadSave_fseek(s->handle, position, 0);
}

void F_file_bin_seek(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (BinaryFileSlot* s = OpenBinary(a))
        if (s->handle) LoadSave_fseek(s->handle, KZGI32(a, 1), 0);
}

// file_bin_read_byte(id): the byte at the position (read modes only); past the end, or in write
// mode, "Error reading byte." and 0.
void F_file_bin_read_byte(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    BinaryFileSlot* s = OpenBinary(a);
    if (!s) return;
    IBuffer* b = s->handle ? s->handle->buffer : nullptr;
    if (s->mode == eBinary_Write || !b || b->Tell() < 0 || b->Tell() >= b->UsedSize()) {
        VM_ErrorText("Error reading byte.");
        RValue_SetReal(&r, 0);
        return;
    }
    const uint8_t byte = b->Data()[b->Tell()];
    b->Seek(1, 1);
    RValue_SetReal(&r, byte);
}

// file_bin_write_byte(id, byte): the low 8 bits at the position (write modes only; a read-mode file
// is left as it is).
void F_file_bin_write_byte(R&, CInstance*, CInstance*, int32_t, R* a)
{
    BinaryFileSlot* s = OpenBinary(a);
    if (!s || !s->handle || s->mode == eBinary_Read) return;
    const uint8_t byte = uint8_t(KZGI32(a, 1) & 0xFF);
    LoadSave_fwrite(&byte, 1, 1, s->handle);
}

// ---- opening text files ----

void F_file_text_open_read(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t id = FileSlots_TakeText();
    if (id < 0) {
        VM_ErrorText(kMaximum);
        return;
    }
    const char* name = KZGS(a, 0);
    const std::string path = ExistingPath(name, nullptr);
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), "rt");
    if (!handle) {
        KZ_DEBUG_PRINTF("ERROR!!! :: Failed to open file: %s\n", path.empty() ? name : path.c_str());
        RValue_SetReal(&r, -1);
        return;
    }
    TextFileSlot* s = FileSlots_TextAny(id);
    s->mode = eText_Read;
    s->path = path;
    s->handle = handle;
    RValue_SetReal(&r, id);
}

namespace {

// Opens a save-area file for writing (mode "w" empty, "a+" keeping its content) into a new text
// slot: the id, or -1 with the console line.
int32_t OpenTextForWriting(const std::string& path, const char* mode)
{
    const int32_t id = FileSlots_TakeText();
    if (id < 0) {
        VM_ErrorText(kMaximum);
        return -1;
    }
    if (!path.empty()) File_CreateDirectoryForPath(path.c_str());
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), mode);
    if (!handle) {
        KZ_DEBUG_PRINTF("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return -1;
    }
    TextFileSlot* s = FileSlots_TextAny(id);
    s->mode = eText_Write;
    s->path = path;
    s->handle = handle;
    return id;
}

}  // namespace

void F_file_text_open_write(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    // A name ending in a separator names a folder, not a file to write (no path: the failure line).
    RValue_SetReal(&r, OpenTextForWriting(File_NameEndsInSeparator(name) ? std::string() : File_ResolveForWrite(name), "w"));
}

// file_text_open_append(fname): a file that exists only in the bundle is first copied into the
// save area, so the appended text follows the bundle file's content.
void F_file_text_open_append(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    const std::string save = File_NameEndsInSeparator(name) ? std::string() : File_ResolveForWrite(name);
    if (!save.empty() && !File_Exists(save.c_str()) && File_ExistsInBundle(name)) {
        int32_t size = 0;
        if (uint8_t* bytes = File_LoadFromBundle(name, &size)) {
            File_CreateDirectoryForPath(save.c_str());
            File_SaveToSaveArea(save.c_str(), bytes, size);
            MemoryManager_Free(bytes);
        }
    }
    RValue_SetReal(&r, OpenTextForWriting(save, "a+"));
}

// file_text_open_from_string(text): a memory file over a copy of the text, read like a file.
void F_file_text_open_from_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (a[0].Kind() != VALUE_STRING) {
        KZ_DEBUG_PRINTF("ERROR!!! :: wrong type for filename\n");
        RValue_SetReal(&r, -1);
        return;
    }
    const int32_t id = FileSlots_TakeText();
    if (id < 0) {
        VM_ErrorText(kMaximum);
        return;
    }
    const SharedString* str = a[0].str;
    const int32_t length = str && str->text ? int32_t(uint32_t(str->length) & 0x7FFFFFFFu) : 0;
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length) + 1, __FILE__, __LINE__, false));
    if (length) std::memcpy(bytes, str->text, size_t(length));
    bytes[length] = 0;
    LoadSaveFile* f = new LoadSaveFile();
    f->buffer = new Buffer_Standard(bytes, length, eBuffer_Grow, 1, true);
    f->buffer->SetUsedSize(length);
    f->textMode = true;
    TextFileSlot* s = FileSlots_TextAny(id);
    s->mode = eText_Read;
    s->path = "FileFromString";
    s->handle = f;
    RValue_SetReal(&r, id);
}

// file_text_close(id): 1 when the close wrote the file to disk, else 0 (a file open for reading
// writes nothing).
void F_file_text_close(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    TextFileSlot* s = FileSlots_TextAny(KZGI32(a, 0));
    if (!s) {
        VM_ErrorText("Trying to close text file that has not been opened.");
        return;
    }
    bool ok = false;
    if (s->mode != eText_Closed && s->handle) ok = LoadSave_fclose(s->handle);
    s->handle = nullptr;
    s->path.clear();
    s->mode = eText_Closed;
    RValue_SetReal(&r, ok ? 1.0 : 0.0);
}

// ---- reading text ----

namespace {

// The bytes of a text file and its position (the position may lie past the end).
struct TextCursor {
    const uint8_t* data;
    int64_t size;
    int64_t pos;
    explicit TextCursor(LoadSaveFile* f)
        : data(f->buffer->Data()), size(f->buffer->UsedSize()), pos(f->buffer->Tell())
    {
    }
};

}  // namespace

// file_text_readln(id): the rest of the line with its line break (a CR before the LF stays).
void F_file_text_readln(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    TextFileSlot* s = TextFor(a, eText_Read);
    if (!s) return;
    TextCursor c(s->handle);
    std::string line;
    while (c.pos < c.size) {
        const uint8_t ch = c.data[c.pos++];
        line += char(ch);
        if (ch == '\n') break;
    }
    if (c.pos > s->handle->buffer->Tell()) s->handle->buffer->Seek(0, c.pos);
    SetText(r, line);
}

// file_text_read_string(id): the rest of the line without its line break, which stays to be read.
void F_file_text_read_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    TextFileSlot* s = TextFor(a, eText_Read);
    if (!s) return;
    TextCursor c(s->handle);
    std::string text;
    while (c.pos < c.size) {
        const uint8_t ch = c.data[c.pos];
        if (ch == '\r' || ch == '\n') break;
        ++c.pos;
        if (ch != 0xFF) text += char(ch);
    }
    if (c.pos > s->handle->buffer->Tell()) s->handle->buffer->Seek(0, c.pos);
    SetText(r, text);
}

// file_text_read_real(id): the longest number after white space (strtod rules), 0 when none.
void F_file_text_read_real(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    TextFileSlot* s = TextFor(a, eText_Read);
    if (!s) return;
    double value = 0;
    LoadSave_ReadReal(s->handle, &value);
    RValue_SetReal(&r, value);
}

void F_file_text_eof(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (TextFileSlot* s = TextFor(a, eText_Read)) RValue_SetReal(&r, LoadSave_feof(s->handle) ? 1.0 : 0.0);
}

void F_file_text_eoln(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (TextFileSlot* s = TextFor(a, eText_Read)) RValue_SetReal(&r, LoadSave_eoln(s->handle) ? 1.0 : 0.0);
}

// ---- writing text ----

// file_text_write_string(id, str): every LF not preceded by CR is written as CR LF.
void F_file_text_write_string(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (TextFileSlot* s = TextFor(a, eText_Write)) LoadSave_WriteText(s->handle, KZGS(a, 1));
}

// file_text_write_real(id, x): "%g " (six significant digits and a blank).
void F_file_text_write_real(R&, CInstance*, CInstance*, int32_t, R* a)
{
    TextFileSlot* s = TextFor(a, eText_Write);
    if (!s) return;
    char text[64];
    std::snprintf(text, sizeof text, "%g ", KZGR(a, 1));
    LoadSave_WriteText(s->handle, text);
}

void F_file_text_writeln(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (TextFileSlot* s = TextFor(a, eText_Write)) LoadSave_WriteText(s->handle, "\r\n");
}
