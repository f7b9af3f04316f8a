// Fuzz target for the text file readers (file_text_readln, _read_string, _read_real, _eof, _eoln)
// over arbitrary bytes held exactly (no terminator after the last byte), driven by a script of
// reads taken from the input's first bytes. No input may crash or read past the bytes; every read
// either moves the position forward or finds the end, and the position never passes the end.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/file/FileSlots.h"
#include "runner/file/LoadSave.h"
#include "runner/function/Function_File.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_text_file {

namespace {

void MakeSeeds(const std::string& folder)
{
    const char* seeds[] = {
        "\x05\x01\x02\x00\x04" "12.5 7\r\nx",
        "\x03\x02\x02\x02" "  -4.25e1",
        "\x04\x00\x00\x01\x03" "a\nb\r\nc\rd\xff",
        "\x02\x02\x02" "0x1p3 inf nan(123) 1e99999",
    };
    int i = 0;
    for (const char* s : seeds)
        fuzzseeds::Write(folder + "/seed" + std::to_string(i++), std::vector<uint8_t>(s, s + std::strlen(s)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    fuzzseeds::FromArguments(*argc, *argv, "text_file", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    const size_t steps = data[0] % 32;
    if (size < 1 + steps) return 0;
    const uint8_t* ops = data + 1;
    const size_t length = size - 1 - steps;
    // Exactly the file's bytes: a reader that looks one byte too far is caught.
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(length ? length : 1, __FILE__, __LINE__, false));
    if (length) std::memcpy(bytes, data + 1 + steps, length);
    FileSlots_Reset();
    const int32_t id = FileSlots_TakeText();
    TextFileSlot* slot = FileSlots_TextAny(id);
    LoadSaveFile* f = new LoadSaveFile();
    f->buffer = new Buffer_Standard(bytes, int32_t(length), eBuffer_Grow, 1, true);
    f->buffer->SetUsedSize(int32_t(length));
    f->textMode = true;
    slot->mode = eText_Read;
    slot->handle = f;
    RValue arg;
    RValue_SetReal(&arg, id);
    for (size_t i = 0; i < steps; ++i) {
        const int32_t before = f->buffer->Tell();
        RValue r;
        switch (ops[i] % 5) {
        case 0: F_file_text_readln(r, nullptr, nullptr, 1, &arg); break;
        case 1: F_file_text_read_string(r, nullptr, nullptr, 1, &arg); break;
        case 2: F_file_text_read_real(r, nullptr, nullptr, 1, &arg); break;
        case 3: F_file_text_eof(r, nullptr, nullptr, 1, &arg); break;
        default: F_file_text_eoln(r, nullptr, nullptr, 1, &arg); break;
        }
        const int32_t after = f->buffer->Tell();
        if (after < before || after > int32_t(length)) __builtin_trap();
        // A readln that did not move was at the end.
        if (ops[i] % 5 == 0 && after == before && before < int32_t(length)) __builtin_trap();
    }
    RValue r;
    F_file_text_close(r, nullptr, nullptr, 1, &arg);
    return 0;
}

}  // namespace fuzz_text_file
