/*
 * Writes each frame's input as a run of little-endian 32-bit values in memory, and feeds such a
 * run back into the frame state. Recording goes from StartRecording, which writes the header,
 * through RecordFrame to Save, which compresses and drops the buffer. Playback goes from Load
 * through LoadBytes to LoadPlain, which parses the header, then StartPlayback and PlayFrame. The
 * values carry no tags, so RecordFrame and PlayFrame must handle the same fields in the same
 * order. Both directions share the state in s_rec.
 */
#include "runner/io/IO_Record.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/io/IO_Input.h"
#include "runner/io/IO_State.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"

namespace {

struct Recorder {
    std::string label;
    bool hasLabel = false;
    // Separate from `recording`: it stays true after a failed save, so Save can be tried again,
    // and StartRecording refuses until the buffer is saved or the recorder is reset.
    bool hasRecordBuffer = false;
    std::vector<uint8_t> record;
    bool hasPlayBuffer = false;
    std::vector<uint8_t> play;
    size_t readPos = 0;
    int32_t frameCount = 0;
    // Byte offset in `record` of the frame count, which is written as 0 at the start and filled in
    // by InputRecorder_Serialise on its copy.
    size_t frameCountPos = 0;
    int32_t playbackSize = 0;
    int32_t flags = 0;
    // Length of the keyboard string when the last frame was recorded; the next frame stores only
    // the change from it.
    int32_t stringMark = 0;
    bool playing = false, recording = false;
};
Recorder s_rec;
std::string s_lastMessage;
void (*s_stopNotifier)() = nullptr;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Keeps the line for InputRecorder_LastMessage and prints it, cut to 511 characters. It returns
// void so that callers can refuse with `return Say(...)`.
void Say(const char* format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    s_lastMessage = buf;
    // The text goes through "%s" because a file name in it may contain percent signs.
    KZ_DEBUG_PRINTF("%s", buf);
}

// Appends four bytes, lowest first: 258 becomes 2, 1, 0, 0. The unsigned copy keeps the shifts
// well defined for negative values.
void Put(std::vector<uint8_t>& o, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(u >> (8 * i)));
}

// Reads bounded by the playback size: a value past the end reads as 0 and the position stops there.
int32_t Get()
{
    // With 10 bytes and the position at 8, 12 is past the end: the two odd bytes are skipped and
    // the position becomes 10.
    if (s_rec.readPos + 4 > s_rec.play.size()) {
        s_rec.readPos = s_rec.play.size();
        return 0;
    }
    const uint8_t* p = &s_rec.play[s_rec.readPos];
    s_rec.readPos += 4;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Flags 3 give all the devices, since bit 1 is tested first; flags 4 give none.
int32_t DeviceCount(int32_t flags) { return (flags & kInputRecordAllDevices) ? kIODevices : (flags & kInputRecordDevice0) ? 1 : 0; }

// Appends the unpacked bytes to `out` and succeeds only when zlib reports the end of the stream.
// Input cut short leaves inflate without progress, which ends the loop with an error and returns
// false.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // avail_out is the unused part of the chunk: 384 left over means 16000 bytes were
        // produced.
        out->insert(out->end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // A recording never needs more than this; a hostile stream stops here.
        if (out->size() > (size_t(1) << 30)) rc = Z_MEM_ERROR;
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

}  // namespace

void InputRecorder_Reset()
{
    // The stop notifier lives outside s_rec and so survives a reset.
    s_rec = Recorder();
    s_lastMessage.clear();
}

const std::string& InputRecorder_LastMessage() { return s_lastMessage; }
void InputRecorder_SetStopNotifier(void (*notify)()) { s_stopNotifier = notify; }
bool InputRecorder_IsRecording() { return s_rec.recording; }
bool InputRecorder_IsPlaying() { return s_rec.playing; }
int32_t InputRecorder_GetFrameCount() { return s_rec.frameCount; }

void InputRecorder_StartRecording(int32_t flags)
{
    if (s_rec.playing) return Say("Input already playing back, can't record\n");
    if (s_rec.recording) return Say("Input already recording, can't record\n");
    if (s_rec.hasRecordBuffer) return Say("Record buffer already set, can't record\n");
    s_rec.hasRecordBuffer = true;
    s_rec.record.clear();
    s_rec.record.reserve(1024);
    s_rec.recording = true;
    s_rec.flags = flags;
    s_rec.frameCount = 0;
    std::vector<uint8_t>& o = s_rec.record;
    Put(o, kInputRecordVersion);
    // Taken when recording starts, before the first recorded frame, so the replay can begin from
    // the same generator state.
    RandomState rs;
    Random_GetState(&rs);
    Put(o, int32_t(rs.seed));
    Put(o, int32_t(rs.index));
    for (uint32_t w : rs.state) Put(o, int32_t(w));
    Put(o, 0);
    // Version, seed, index, sixteen state words and one zero word come before the count, which
    // puts it at byte 80.
    s_rec.frameCountPos = o.size();
    Put(o, 0);
    Put(o, flags);
    // A label kept from a loaded recording is written again; without one a single byte 4 stands in
    // its place. The zero after it is what LoadPlain searches for.
    if (s_rec.hasLabel) o.insert(o.end(), s_rec.label.begin(), s_rec.label.end());
    else o.push_back(0x04);
    o.push_back(0);
    // Text typed before the recording began is left out of the first frame's change.
    s_rec.stringMark = IO_GetKeyboardStringLength();
}

// Appends one frame, read from the frame state through the IO_ getters, so it must run after that
// state has been brought up to date, as IO_Update does.
void InputRecorder_RecordFrame()
{
    if (!s_rec.recording) return Say("Not recording, can't record frame\n");
    if (!s_rec.hasRecordBuffer) return Say("Unable to find RecordBuffer, can't record frame\n");
    ++s_rec.frameCount;
    std::vector<uint8_t>& o = s_rec.record;
    const int32_t devices = DeviceCount(s_rec.flags);
    for (int32_t d = 0; d < devices; ++d) {
        Put(o, IO_GetDeviceRawX(d));
        Put(o, IO_GetDeviceRawY(d));
        Put(o, IO_GetDeviceLastButton(d));
        Put(o, IO_GetDeviceButton(d));
        for (int32_t b = 1; b <= kIOButtons; ++b) {
            Put(o, IO_ButtonDown(b, d));
            Put(o, IO_ButtonReleased(b, d));
            Put(o, IO_ButtonPressed(b, d));
        }
        Put(o, IO_WheelUp(d));
        Put(o, IO_WheelDown(d));
    }
    if (!(s_rec.flags & kInputRecordKeyboard)) return;
    Put(o, IO_GetLastKey());
    Put(o, IO_GetCurrentKey());
    Put(o, int32_t(IO_GetLastChar()));
    // The change of length since the last frame: characters typed, or (below 0) how many a backspace
    // or the game took away.
    const int32_t len = IO_GetKeyboardStringLength();
    // With a mark of 5 and a length of 7, n is 2 and units 5 and 6 follow. With a length of 3, n
    // is -2 and the loop writes no units.
    const int32_t n = len - s_rec.stringMark;
    Put(o, n);
    const uint32_t* units = IO_GetKeyboardStringUnits();
    for (int32_t i = 0; i < n; ++i) Put(o, int32_t(units[s_rec.stringMark + i]));
    s_rec.stringMark = len;
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        Put(o, IO_KeyDown(k));
        Put(o, IO_KeyReleased(k));
        Put(o, IO_KeyPressed(k));
    }
    Put(o, IO_AnyKeyPressed());
    Put(o, IO_AnyKeyReleased());
    Put(o, IO_AnyKeyDown());
}

// Patches the frame count into a copy, leaving the recording itself untouched, so it can be called
// while frames are still being added.
bool InputRecorder_Serialise(std::vector<uint8_t>* out)
{
    if (!s_rec.hasRecordBuffer) return false;
    *out = s_rec.record;
    const uint32_t fc = uint32_t(s_rec.frameCount);
    for (int i = 0; i < 4; ++i) (*out)[s_rec.frameCountPos + size_t(i)] = uint8_t(fc >> (8 * i));
    return true;
}

bool InputRecorder_Compress(std::vector<uint8_t>* out)
{
    std::vector<uint8_t> data;
    if (!InputRecorder_Serialise(&data)) return false;
    // compressBound gives the largest size the result can need; compress2 then replaces `size`
    // with the real one, and the vector is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    out->resize(size);
    if (compress2(out->data(), &size, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK || size == 0) {
        out->clear();
        return false;
    }
    out->resize(size);
    return true;
}

bool InputRecorder_Save(const char* file)
{
    // Recording stops even when the save then fails. The buffer is dropped only after the file is
    // written.
    s_rec.recording = false;
    if (!s_rec.hasRecordBuffer) {
        Say("Unable to find RecordBuffer, can't save recording\n");
        return false;
    }
    std::vector<uint8_t> packed;
    if (!InputRecorder_Compress(&packed)) {
        Say("Unable to Compress buffer\n");
        return false;
    }
    if (!file || !File_SaveToSaveArea(file, packed.data(), int32_t(packed.size()))) {
        Say("Unable to save input recording %s\n", file ? file : "");
        return false;
    }
    s_rec.hasRecordBuffer = false;
    s_rec.record.clear();
    return true;
}

bool InputRecorder_Load(const char* file)
{
    int32_t size = 0;
    // The bundle is tried first. Bytes from either source are released with MemoryManager_Free,
    // which can happen right after LoadBytes because the unpacked data is kept in a buffer of its
    // own.
    uint8_t* bytes = file ? File_LoadFromBundle(file, &size) : nullptr;
    if (!bytes && file) bytes = File_LoadFromSaveArea(file, &size);
    if (!bytes) {
        Say("Unable to load file unable to playback input %s\n", file ? file : "");
        return false;
    }
    const bool ok = InputRecorder_LoadBytes(bytes, size_t(size));
    MemoryManager_Free(bytes);
    return ok;
}

bool InputRecorder_LoadBytes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> plain;
    if (!data || !Inflate(data, size, &plain)) {
        Say("Unable to decompress input playback\n");
        return false;
    }
    return InputRecorder_LoadPlain(plain.data(), plain.size());
}

bool InputRecorder_LoadPlain(const uint8_t* data, size_t size)
{
    s_rec.play.assign(data, data + size);
    s_rec.hasPlayBuffer = true;
    s_rec.readPos = 0;
    // Data shorter than four bytes reads as version 0 and is refused here as a mismatch.
    const int32_t version = Get();
    if (version != kInputRecordVersion) {
        Say("Version mismatch in input playback %d to %d \n", version, kInputRecordVersion);
        return false;
    }
    // The header: version, seed, index, 16 words, reserved, frame count, flags (84 bytes), label.
    if (s_rec.play.size() < 84) {
        Say("Input playback cut short: %d bytes, its header needs 84\n", int32_t(s_rec.play.size()));
        s_rec.hasPlayBuffer = false;
        return false;
    }
    RandomState rs;
    rs.seed = uint32_t(Get());
    rs.index = uint32_t(Get());
    for (uint32_t& w : rs.state) w = uint32_t(Get());
    // The generator is restored here and not in StartPlayback, so nothing may draw random numbers
    // between the two if the replay is to match.
    Random_SetState(&rs);
    Get();
    // Kept for the message and for InputRecorder_GetFrameCount; PlayFrame finds its end from the
    // read position instead.
    s_rec.frameCount = Get();
    s_rec.flags = Get();
    const size_t start = s_rec.readPos;
    while (s_rec.readPos < s_rec.play.size() && s_rec.play[s_rec.readPos]) ++s_rec.readPos;
    // The label runs to the first zero byte or, without one, to the end of the data. The
    // terminator is then stepped over so that the first frame starts right after it.
    s_rec.label.assign(reinterpret_cast<const char*>(s_rec.play.data()) + start, s_rec.readPos - start);
    s_rec.hasLabel = true;
    if (s_rec.readPos < s_rec.play.size()) ++s_rec.readPos;
    s_rec.playbackSize = int32_t(s_rec.play.size());
    Say("Found input playback of %d frames \n", s_rec.frameCount);
    return true;
}

// Does not rewind: the read position is set by LoadPlain, so playing a recording again needs
// another load.
void InputRecorder_StartPlayback()
{
    if (s_rec.playing) return Say("Input already playing back\n");
    if (s_rec.recording) return Say("Input already recording, can't playback\n");
    s_rec.playing = true;
}

void InputRecorder_PlayFrame()
{
    if (s_rec.recording) return Say("Recording, can't playback frame\n");
    if (!s_rec.hasPlayBuffer) return Say("Unable to find PlayBuffer, can't playback frame\n");
    // A recording whose frames hold nothing would never reach its end: it ends at once.
    const bool empty = DeviceCount(s_rec.flags) == 0 && !(s_rec.flags & kInputRecordKeyboard);
    // Playback ends once 16 bytes or fewer remain: with a size of 1000, at position 984. The
    // signed 64-bit types keep the limit negative for sizes under 16, where an unsigned
    // subtraction would wrap.
    if (empty || int64_t(s_rec.readPos) >= int64_t(s_rec.playbackSize) - 16) {
        Say("Ending playback as we have reached the end of the buffer %d\n", s_rec.playbackSize);
        // Cleared before the notifier runs, so the notifier already sees the recorder as not
        // playing.
        s_rec.playing = false;
        if (s_stopNotifier) {
            s_stopNotifier();
        } else {
            const DSMapPair pair{"type", 0, "ReplayPlaybackStopped"};
            Async_PostMapEvent(DS_MapCreateFromPairs(1, &pair), kInputRecordStoppedSubtype);
        }
        return;
    }
    const int32_t devices = DeviceCount(s_rec.flags);
    for (int32_t d = 0; d < devices; ++d) {
        // Declarators in one statement are initialised left to right, so these reads follow the
        // recorded order. Passing several Get() calls as arguments would not guarantee that.
        const int32_t x = Get(), y = Get(), lastButton = Get(), button = Get();
        IO_SetDeviceState(d, x, y, lastButton, button);
        for (int32_t b = 1; b <= kIOButtons; ++b) {
            const bool down = Get() > 0, released = Get() > 0, pressed = Get() > 0;
            IO_SetButtonTables(d, b, down, released, pressed);
        }
        const bool up = Get() > 0, down = Get() > 0;
        IO_SetWheel(d, up, down);
    }
    if (!(s_rec.flags & kInputRecordKeyboard)) return;
    const int32_t lastKey = Get(), key = Get();
    IO_SetFrameKeyVariables(lastKey, key, uint32_t(Get()));
    int32_t n = Get();
    // A shorter string (backspace, or the game emptied it) comes as a negative count.
    if (n < 0) {
        // Added in 64 bits so that a very low count cannot overflow: length 7 and count -2 give 5.
        // A result below zero empties the string.
        IO_ShortenKeyboardString(int32_t(int64_t(IO_GetKeyboardStringLength()) + n));
        n = 0;
    }
    // Never more characters than the bytes left hold; the string itself stops at 1024.
    const size_t left = (s_rec.play.size() - s_rec.readPos) / 4;
    if (size_t(n) > left) n = int32_t(left);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t unit = uint32_t(Get());
        IO_AppendKeyboardUnits(&unit, 1);
    }
    // If the data runs out here, Get returns 0 and the remaining keys are stored as up.
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        const bool down = Get() > 0, released = Get() > 0, pressed = Get() > 0;
        IO_SetKeyTables(k, down, released, pressed);
    }
    const bool anyPressed = Get() > 0, anyReleased = Get() > 0, anyDown = Get() > 0;
    // The data holds pressed, released, down, while the setter takes pressed, down, released.
    IO_SetAnyKeyFlags(anyPressed, anyDown, anyReleased);
}
