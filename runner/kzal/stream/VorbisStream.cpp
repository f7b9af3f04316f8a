/*
 * Decodes Ogg Vorbis into interleaved 16-bit PCM chunks with the Tremor library, from compressed
 * bytes in memory or from a host file. Opening binds a decoder to one of two callback tables and
 * reads the rate, channel count and lengths; DecodeInto, Seek and Close then act on that decoder,
 * and the stream's state and errorText carry the outcome. A stream failure goes through SetError,
 * which releases the decoder at once, so callers return right after it. The helpers at the end
 * decode a whole sound or read its format without leaving a stream open.
 */
#include "runner/kzal/stream/VorbisStream.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/PcmChunk.h"

namespace {

OggVorbis_File* Decoder(void* p) { return static_cast<OggVorbis_File*>(p); }

// ---- Memory reader: the stream itself is the data source ----

size_t MemRead(void* dst, size_t size, size_t count, void* source)
{
    auto* s = static_cast<CompressedAudioStream*>(source);
    if (size == 0 || count == 0) return 0;
    // A position at or past the size leaves nothing, and the result 0 reads as end of file to the
    // decoder. With 100 bytes and position 90, a request for 1 x 4096 copies 10.
    const uint64_t left = s->encodedSize > uint64_t(s->readPosition) ? s->encodedSize - uint64_t(s->readPosition) : 0;
    // size * count could wrap in 64 bits; a product that does not fit asks for more than can be
    // left, so it becomes all that is left.
    const uint64_t want = count > std::numeric_limits<uint64_t>::max() / size ? left : uint64_t(size) * count;
    const uint64_t n = std::min(want, left);
    if (n) memcpy(dst, s->sourceData + s->readPosition, size_t(n));
    s->readPosition += int64_t(n);
    // Counts bytes, which equals fread's item count for an item size of 1.
    return size_t(n);
}

// Offsets from the end count back from the size (size - offset: the decoder only ever asks for
// offset 0 there). A result outside 0 .. size is refused (-1) and leaves the position at the size
// (beyond) or at 0 (below).
int MemSeek(void* source, ogg_int64_t offset, int origin)
{
    auto* s = static_cast<CompressedAudioStream*>(source);
    const int64_t size = int64_t(std::min<uint64_t>(s->encodedSize, uint64_t(INT64_MAX)));
    int64_t base;
    switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = s->readPosition; break;
        case SEEK_END:
            base = size;
            if (offset == INT64_MIN) {  // its negation does not fit: far beyond the end
                s->readPosition = size;
                return -1;
            }
            // Turned round so that the shared sum below yields size - offset: offset 10 on 100
            // bytes lands on 90.
            offset = -offset;
            break;
        default: return -1;
    }
    // Tested before adding, because signed overflow is undefined; the position ends at the same
    // limit as for an ordinary target out of range.
    if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset)) {
        s->readPosition = offset > 0 ? size : 0;
        return -1;
    }
    const int64_t target = base + offset;
    if (target > size) {
        s->readPosition = size;
        return -1;
    }
    if (target < 0) {
        s->readPosition = 0;
        return -1;
    }
    s->readPosition = target;
    return 0;
}

// The bytes belong to whoever created the stream, so ov_clear has nothing to release here.
int MemClose(void*) { return 0; }
long MemTell(void* source) { return long(static_cast<CompressedAudioStream*>(source)->readPosition); }

// ---- Host files ----

size_t FileRead(void* dst, size_t size, size_t count, void* handle) { return KZAL_FileRead(dst, size, count, handle); }
int FileSeek(void* handle, ogg_int64_t offset, int origin) { return KZAL_FileSeek(handle, offset, origin); }
int FileClose(void* handle) { return KZAL_FileClose(handle); }
long FileTell(void* handle) { return KZAL_FileTell(handle); }

// The fields are positional: read, seek, close, tell.
const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, MemClose, MemTell};
const ov_callbacks kFileCallbacks = {FileRead, FileSeek, FileClose, FileTell};

// The stream information of an open decoder; the first failed check's text, or null.
const char* ReadDecoderInfo(OggVorbis_File* vf, VorbisInfo* info, int64_t* encoded, int64_t* frames)
{
    vorbis_info* vi = ov_info(vf, -1);
    if (!vi) return "Failed to retrieve vorbis info\n";
    if (vi->rate <= 0 || vi->rate > INT32_MAX) return "Sample rate was invalid\n";
    if (vi->channels <= 0) return "Number of channels was invalid\n";
    // For the two totals, link -1 means the whole physical stream, all chained parts together. An
    // unseekable source gives OV_EINVAL, reported apart from an empty one.
    const ogg_int64_t raw = ov_raw_total(vf, -1);
    if (raw == OV_EINVAL) return "Failed to read the length of the encoded stream\n";
    if (raw <= 0) return "Encoded stream contained no data\n";
    const ogg_int64_t pcm = ov_pcm_total(vf, -1);
    if (pcm == OV_EINVAL) return "Failed to read the length of the decoded stream\n";
    if (pcm <= 0) return "Decoded stream contained no data\n";
    // Outputs are written only after every check has passed, so a failure leaves the caller's
    // values alone. 441000 frames at 44100 Hz give a duration of 10 seconds.
    info->sampleRate = int32_t(vi->rate);
    info->channels = vi->channels;
    info->duration = double(pcm) / double(vi->rate);
    *encoded = raw;
    *frames = pcm;
    return nullptr;
}

// A stream's error text is printed as it stands (each carries its own line end).
void PrintError(const char* text) { KZAL_Print(KZAL_LOG_ERROR, "%s", text); }

}  // namespace

// ---- VorbisStream ----

VorbisStream::~VorbisStream() { ReleaseDecoder(); }

// Returns 0 or Tremor's negative code. m_decoder must be null on entry, since success overwrites
// it without releasing the old one; on failure it stays null and the caller still owns the data
// source.
int32_t VorbisStream::OpenDecoder(void* datasource, bool memory)
{
    auto* vf = new OggVorbis_File();
    const int rc = ov_open_callbacks(datasource, vf, nullptr, 0, memory ? kMemoryCallbacks : kFileCallbacks);
    if (rc != 0) {
        delete vf;  // a failed open has already released what it made, the data source apart
        return rc;
    }
    m_decoder = vf;
    return 0;
}

// May be called repeatedly: Close, SetError and the destructors can all reach it, and the null
// pointer makes later calls do nothing.
void VorbisStream::ReleaseDecoder()
{
    if (!m_decoder) return;
    ov_clear(Decoder(m_decoder));  // closes a file data source through its close callback
    delete Decoder(m_decoder);
    m_decoder = nullptr;
}

// Needs an open decoder. A failure shows in the state as well as in the result, which is why both
// open paths can ignore the returned value.
bool VorbisStream::ReadInfo()
{
    VorbisInfo info;
    int64_t encoded = 0, frames = 0;
    if (const char* error = ReadDecoderInfo(Decoder(m_decoder), &info, &encoded, &frames)) {
        SetError(error);
        return false;
    }
    duration = info.duration;
    sampleRate = info.sampleRate;
    channels = info.channels;
    // The decoder's encoded length can stop short of the data (it ends at the last page's start):
    // a memory stream's reader stays bounded by the data it was given, or a later seek would read
    // past what the length allows and fail.
    if (!sourceData) encodedSize = uint64_t(encoded);
    totalFrames = frames;
    // The loop end starts at the last frame, so a loop without its own end covers the whole sound.
    loopEnd = frames;
    return true;
}

// Ends in kStreamClosed from whatever state came before, a failure included; errorText is kept.
void VorbisStream::Close()
{
    if (CompressedAudioStream_IsOpen(this)) ReleaseDecoder();
    state = kStreamClosed;
}

// Frees the decoder, so an OggVorbis_File pointer fetched before this call is dangling after it.
void VorbisStream::SetError(const char* text)
{
    ReleaseDecoder();
    state = kStreamFailed;
    errorText = text ? text : "";
}

// Decodes from the current position until the chunk has no room for another frame, the stream ends
// (kStreamAtEnd) or an error fails it. What was decoded before an end or error stays counted in
// the chunk. Does nothing unless the state is kStreamOpen.
void VorbisStream::DecodeInto(PcmChunk* chunk)
{
    OggVorbis_File* vf = Decoder(m_decoder);
    if (!vf || state != kStreamOpen) return;
    PcmChunk_SetFormat(chunk, sampleRate, channels, 2);
    const int64_t frameBytes = int64_t(channels) * 2;
    // Markers pair a frame index inside the chunk with a stream position, so a place in the chunk
    // can be mapped back to the sound even across a loop jump.
    PcmChunk_AddMarker(chunk, chunk->used / uint64_t(frameBytes), uint64_t(position));
    // Whole frames only: a remainder smaller than one frame counts as full.
    while (PcmChunk_FreeBytes(chunk) >= frameBytes) {
        // Rounded down to whole frames: 4098 free bytes in stereo (4 bytes a frame) ask for 4096.
        // Inside a loop the request also stops at the loop end: at position 900 with loopEnd 1000
        // it shrinks to 100 frames, 400 bytes, so nothing past the loop end is decoded.
        int64_t request = PcmChunk_FreeBytes(chunk) / frameBytes * frameBytes;
        if (loopOn && CompressedAudioStream_IsInLoop(this))
            request = std::min(request / frameBytes, loopEnd - position) * frameBytes;
        // ov_read takes its length as an int; the cap is kept on a frame boundary too, 2147483644
        // bytes for stereo.
        request = std::min<int64_t>(request, int64_t(INT32_MAX) / frameBytes * frameBytes);
        int bitstream = 0;
        // May return fewer bytes than asked for, hence the surrounding loop. Any negative result
        // fails the stream, even the code for a gap in the data, after which Tremor itself could
        // read on.
        const long n = ov_read(vf, reinterpret_cast<char*>(PcmChunk_WritePointer(chunk)), int(request), &bitstream);
        if (n < 0) {
            SetError(Vorbis_ErrorText(int32_t(n)));
            return;
        }
        if (n == 0) {
            state = kStreamAtEnd;
            return;
        }
        // A chained stream whose later part changes the layout would be read with the wrong frame
        // size: refused rather than played as noise.
        const vorbis_info* vi = ov_info(vf, -1);
        // Checked after the read, because that read may have crossed into the next chained part,
        // and before PcmChunk_AddUsed, so the mismatched bytes are never counted.
        if (!vi || vi->channels != channels || vi->rate != sampleRate) {
            SetError("Chained stream changes its channel count or sample rate\n");
            return;
        }
        PcmChunk_AddUsed(chunk, uint64_t(n));
        const int64_t before = position;
        position = ov_pcm_tell(vf);
        // Only a read that crosses the loop end jumps back. A position already at or past it,
        // after a seek for instance, plays on to the end of the stream.
        if (loopOn && before < loopEnd && position >= loopEnd) {
            const int rc = ov_pcm_seek(vf, loopStart);
            if (rc != 0) {
                SetError(Vorbis_ErrorText(rc));
                return;
            }
            position = ov_pcm_tell(vf);
            // Marks where the jump falls: with 400 bytes used in stereo, frame 100 of the chunk
            // stands for the loop start.
            PcmChunk_AddMarker(chunk, chunk->used / uint64_t(frameBytes), uint64_t(position));
        }
    }
}

// A target beyond the stream is held at its end (the decoder refuses it), so a seek past the end
// ends the stream instead of failing it.
void VorbisStream::Seek(double seconds)
{
    OggVorbis_File* vf = Decoder(m_decoder);
    if (!vf || !CompressedAudioStream_IsOpen(this)) return;
    int64_t target = CompressedAudioStream_Frames(sampleRate, seconds);
    // With 441000 frames, a target of 529200 becomes 441000, and a negative one becomes 0.
    target = std::clamp<int64_t>(target, 0, totalFrames);
    // Already there: neither the decoder nor the state is touched, so a stream at its end stays
    // ended.
    if (target == position) return;
    const int rc = ov_pcm_seek(vf, target);
    if (rc != 0) {
        SetError(Vorbis_ErrorText(rc));
        return;
    }
    position = ov_pcm_tell(vf);
    // Comes after position is updated. DecodeInto ignores a stream in kStreamAtEnd, so a seek back
    // from the end needs its state looked at again.
    CompressedAudioStream_ResumeIfMoreData(this);
}

// ---- Memory streams ----

VorbisMemoryStream::VorbisMemoryStream(const uint8_t* data, uint64_t size) : VorbisStream(data, size) {}

void VorbisMemoryStream::Open()
{
    state = kStreamOpening;
    readPosition = 0;
    // The callbacks cast this pointer straight to CompressedAudioStream, so that base must lie at
    // the object's own address.
    const int32_t rc = OpenDecoder(this, true);
    if (rc != 0) {
        SetError(Vorbis_ErrorText(rc));
        return;
    }
    // Set before ReadInfo, whose failure sets kStreamFailed; the other order would overwrite the
    // failure.
    state = kStreamOpen;
    ReadInfo();
}

// ---- File streams ----

VorbisFileStream::VorbisFileStream(const char* fileName) : m_fileName(fileName ? fileName : "") {}

// The file handle has one owner at a time, the decoder or m_file, so these two steps close it
// once.
VorbisFileStream::~VorbisFileStream()
{
    ReleaseDecoder();
    CloseFile();
}

void VorbisFileStream::CloseFile()
{
    if (m_file) KZAL_FileClose(m_file);
    m_file = nullptr;
}

// Takes ownership of the handle. It sits in m_file while the decoder is being opened, passes to
// the decoder on success and is closed here on failure.
int32_t VorbisFileStream::OnOpened(void* handle, void* user)
{
    auto* s = static_cast<VorbisFileStream*>(user);
    s->m_file = handle;
    const int32_t rc = s->OpenDecoder(handle, false);
    if (rc != 0) {
        s->CloseFile();
        s->SetError(Vorbis_ErrorText(rc));
        return 0;
    }
    s->m_file = nullptr;  // the decoder closes it when released
    s->state = kStreamOpen;
    s->ReadInfo();
    return 0;
}

int32_t VorbisFileStream::OnFailed(void* user)
{
    static_cast<VorbisFileStream*>(user)->SetError("Failed to open file stream");
    return 0;
}

// The result arrives through OnOpened or OnFailed, and the state is set first so that a callback
// cannot be overwritten by it. The callbacks get a raw pointer, so the stream must live until one
// of them has run.
void VorbisFileStream::Open()
{
    state = kStreamOpening;
    KZAL_FileOpenAsync(m_fileName.c_str(), this, &VorbisFileStream::OnOpened, &VorbisFileStream::OnFailed);
}

// The base closes a file the decoder has taken over; CloseFile handles one still held in m_file.
void VorbisFileStream::Close()
{
    VorbisStream::Close();
    CloseFile();
}

void VorbisFileStream::SetError(const char* text)
{
    VorbisStream::SetError(text);
    CloseFile();
}

// Gives callers outside this file the same reader that the decoder uses, moving the same
// readPosition.
size_t VorbisMemory_Read(void* destination, size_t size, size_t count, CompressedAudioStream* stream)
{
    return MemRead(destination, size, count, stream);
}

int VorbisMemory_Seek(CompressedAudioStream* stream, int64_t offset, int origin)
{
    return MemSeek(stream, offset, origin);
}

// ---- One-shot helpers ----

PcmChunk* VorbisMemory_DecodeAll(const uint8_t* data, uint64_t size)
{
    // A local stream: its destructor releases the decoder on each return path.
    VorbisMemoryStream stream(data, size);
    stream.Open();
    if (stream.state != kStreamOpen) {
        PrintError(stream.errorText.c_str());
        return nullptr;
    }
    // The declared length comes from the data: the product is taken in 64 bits and bounded before
    // anything is allocated.
    const uint64_t frames = uint64_t(stream.totalFrames);
    const uint64_t frameBytes = uint64_t(stream.channels) * 2;
    // Dividing the limit avoids a product that could wrap. If the limit were 1000 bytes, stereo
    // could have at most 250 frames. frameBytes is not zero, as ReadInfo refuses a channel count
    // below 1.
    if (frames > kVorbisDecodeAllMaxBytes / frameBytes) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Decoded stream is too large to decode whole (%llu frames of %d channels)\n",
                   static_cast<unsigned long long>(frames), stream.channels);
        stream.Close();
        return nullptr;
    }
    const uint64_t bytes = frames * frameBytes;
    auto* memory = static_cast<uint8_t*>(KZAL_Alloc(size_t(bytes)));
    if (!memory) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Out of memory decoding a stream of %llu bytes\n",
                   static_cast<unsigned long long>(bytes));
        stream.Close();
        return nullptr;
    }
    // The chunk and its sample memory are separate allocations: the failure path below frees each,
    // and success hands both to the caller.
    auto* chunk = new PcmChunk();
    PcmChunk_Init(chunk, memory, bytes, -1);
    // One call is enough, as it loops until the buffer is full. A full buffer stops it before
    // ov_read can report the end, so the state normally remains kStreamOpen and the check below
    // uses free bytes and position instead.
    stream.DecodeInto(chunk);
    if (stream.state == kStreamFailed) {
        PrintError(stream.errorText.c_str());
        KZAL_Free(memory);
        delete chunk;
        return nullptr;
    }
    if (PcmChunk_FreeBytes(chunk) > 0 || stream.position != stream.totalFrames)
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Memory stream did not finish where expected\n");
    stream.Close();
    return chunk;
}

// On failure the error is printed and `out` keeps its previous values.
void VorbisMemory_QueryInfo(const uint8_t* data, uint64_t size, VorbisInfo* out)
{
    VorbisMemoryStream stream(data, size);
    stream.Open();
    if (!CompressedAudioStream_IsOpen(&stream)) {
        PrintError(stream.errorText.c_str());
        return;
    }
    out->duration = stream.duration;
    out->sampleRate = stream.sampleRate;
    out->channels = stream.channels;
    stream.Close();
}

namespace {

// Owns the handle: a failed open leaves it to be closed here, while after a successful one
// ov_clear closes it. `user` is the caller's VorbisInfo, filled only when every check passes.
int32_t QueryOpened(void* handle, void* user)
{
    auto* vf = new OggVorbis_File();
    const int rc = ov_open_callbacks(handle, vf, nullptr, 0, kFileCallbacks);
    if (rc != 0) {
        delete vf;
        KZAL_FileClose(handle);
        KZAL_Print(KZAL_LOG_ERROR, "Error: Failed to open file stream: %s", Vorbis_ErrorText(rc));
        return 0;
    }
    VorbisInfo info;
    int64_t encoded = 0, frames = 0;
    if (const char* error = ReadDecoderInfo(vf, &info, &encoded, &frames))
        PrintError(error);
    else
        *static_cast<VorbisInfo*>(user) = info;
    ov_clear(vf);  // closes the file
    delete vf;
    return 0;
}

int32_t QueryFailed(void*)
{
    KZAL_Print(KZAL_LOG_ERROR, "Error: Failed to open file stream\n");
    return 0;
}

}  // namespace

// `out` must stay valid until one of the callbacks has run; a failure leaves it unchanged.
void VorbisFile_QueryInfo(const char* fileName, VorbisInfo* out)
{
    KZAL_FileOpenAsync(fileName ? fileName : "", out, QueryOpened, QueryFailed);
}

// Maps Tremor's OV_ codes, such as -131 for OV_EINVAL, to string literals that need no freeing.
// Each ends in a newline because the printing code adds none. Codes not listed, 0 among them, get
// the default text.
const char* Vorbis_ErrorText(int32_t code)
{
    switch (code) {
        case -1: return "The call returned a 'false' status.\n";
        case -2: return "Reached end of file.\n";
        case -3:
            return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
                   "recapture, or a corrupt page)\n";
        case -128: return "A read from media returned an error.\n";
        case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.\n";
        case -130: return "The bitstream makes use of a feature not implemented in this library version.\n";
        case -131: return "Invalid argument value.\n";
        case -132: return "Bitstream/page/packet is not Vorbis data.\n";
        case -133: return "Invalid Vorbis bitstream header.\n";
        case -134: return "Vorbis version mismatch.\n";
        case -135: return "Packet data submitted to vorbis_synthesis is not audio data.\n";
        case -136: return "Invalid packet submitted to vorbis_synthesis.\n";
        case -137: return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.\n";
        case -138: return "Bitstream is not seekable.\n";
        default: return "Unknown error code.\n";
    }
}
