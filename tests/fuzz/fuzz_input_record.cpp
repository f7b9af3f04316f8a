// Fuzz target for input recordings (decompressed), the command-line frame blocks of -playback and
// the virtual-key block of game saves: no input may crash or read outside its bytes; playback stops
// by itself, the keyboard string never passes its 1024 characters, and a block's pad values stay in
// the pad's ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/io/IO_Record.h"
#include "runner/io/IO_State.h"
#include "runner/io/IO_VirtualKey.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_input_record {

namespace {

void MakeSeeds(const std::string& folder)
{
    for (int32_t flags : {1, 3, 4, 7}) {
        InputRecorder_Reset();
        IO_Init();
        InputRecorder_StartRecording(flags);
        for (int f = 0; f < 6; ++f) {
            IO_OnKeyDown(37 + f % 4);
            IO_OnChar('a' + f);
            IO_OnMouseDown(1 + f % 3, f * 10, f * 20);
            IO_OnPointerDown(100 + f, f, f);
            IO_Update();
        }
        std::vector<uint8_t> plain;
        InputRecorder_Serialise(&plain);
        fuzzseeds::Write(folder + "/flags" + std::to_string(flags), plain);
        if (flags == 7) {
            plain.resize(plain.size() / 2);
            fuzzseeds::Write(folder + "/cut", plain);
        }
    }
    // Command-line frame blocks (-record / -playback) go in after a leading 'B' byte.
    {
        IO_Init();
        std::vector<uint8_t> blocks{'B'};
        std::vector<uint8_t> block(kIOFrameBlockSize);
        for (int f = 0; f < 2; ++f) {
            IO_OnKeyDown(65 + f);
            IO_OnChar('x');
            IO_Update();
            IO_WriteFrameBlock(block.data());
            IOPadFrame pad;
            pad.connected = true;
            pad.buttons[12] = 1.0f;
            pad.axes[f] = -0.5f;
            IO_PutPadFrame(block.data(), pad);
            blocks.insert(blocks.end(), block.begin(), block.end());
        }
        fuzzseeds::Write(folder + "/blocks", blocks);
    }
    // Virtual-key blocks go in after a leading 'V' byte.
    IO_Init();
    VirtualKey_Add(1, 2, 3, 4, 65);
    std::vector<uint8_t> block{'V'};
    VirtualKey_Save(&block);
    fuzzseeds::Write(folder + "/vkeys", block);
    InputRecorder_Reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "input_record", MakeSeeds);
    InputRecorder_SetStopNotifier([] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so any read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && data[0] == 'V') {
        IO_Init();
        VirtualKey_Add(0, 0, 10, 10, 66);
        const bool ok = VirtualKey_Load(bytes.data() + 1, size - 1);
        // A refused block leaves the table as it was.
        if (!ok && VirtualKey_Get(0)->key != 66) std::abort();
        IO_Update();
        return 0;
    }
    if (size > 0 && data[0] == 'B') {
        // Whole blocks only, as playback reads them; the pad's values stay in its ranges.
        IO_Init();
        for (size_t at = 1; at + size_t(kIOFrameBlockSize) <= size; at += size_t(kIOFrameBlockSize)) {
            IO_ReadFrameBlock(bytes.data() + at);
            if (IO_GetKeyboardStringLength() > kIOStringMax) std::abort();
            const IOPadFrame pad = IO_GetPadFrame(bytes.data() + at);
            for (float v : pad.buttons)
                if (!(v >= 0.0f && v <= 1.0f)) std::abort();
            for (float v : pad.axes)
                if (!(v >= -1.0f && v <= 1.0f)) std::abort();
        }
        return 0;
    }
    InputRecorder_Reset();
    IO_Init();
    if (InputRecorder_LoadPlain(bytes.data(), bytes.size())) {
        InputRecorder_StartPlayback();
        for (int f = 0; f < 10000 && InputRecorder_IsPlaying(); ++f) {
            IO_Update();
            if (IO_GetKeyboardStringLength() > kIOStringMax) std::abort();
        }
        if (InputRecorder_IsPlaying()) std::abort();
    }
    InputRecorder_Reset();
    return 0;
}

}  // namespace fuzz_input_record
