// Ogg Vorbis streams: compressed sounds decoded through Tremor into 16-bit PCM chunks.
//
// VorbisMemoryStream decodes data in memory (a compressed sound of the data file); VorbisFileStream
// a file of its own (a streamed sound), read through the layer's file table (KzalHost.h). Both
// share Close, SetError, DecodeInto and Seek (VorbisStream). Every decoder error ends in state 4
// with the error text kept in the stream; nothing is thrown.
//
// DecodeInto fills a chunk with signed 16-bit little-endian samples and records a marker (chunk
// frame, stream frame) where the chunk starts and after every loop jump, so a source can report
// positions in stream time. With the loop on, the stream jumps from the loop end to the loop start
// inside the chunk.
//
// The memory reader is bounded by the data's size at every read and seek; the decoder reads nothing
// outside it.
//
// One-shot helpers for the asset loader: decode a whole memory stream (VorbisMemory_DecodeAll,
// refused when the decoded PCM would exceed kVorbisDecodeAllMaxBytes), and read the stream
// information of memory data or of a file.
#pragma once
#include <cstdint>
#include <string>

#include "runner/kzal/stream/CompressedAudioStream.h"

struct PcmChunk;

// Largest PCM block VorbisMemory_DecodeAll makes: 256 MiB (about 25 minutes of 44.1 kHz stereo).
constexpr uint64_t kVorbisDecodeAllMaxBytes = uint64_t(256) << 20;

class VorbisStream : public CompressedAudioStream {
public:
    using CompressedAudioStream::CompressedAudioStream;
    ~VorbisStream() override;
    void Close() override;
    void SetError(const char* text) override;
    void DecodeInto(PcmChunk* chunk) override;
    void Seek(double seconds) override;

protected:
    // The decoder over callbacks (memory or host file); 0 or a decoder error code.
    int32_t OpenDecoder(void* datasource, bool memory);
    // Reads the stream information into the stream; false (with SetError) on the first failed
    // check.
    bool ReadInfo();
    void ReleaseDecoder();
    void* m_decoder = nullptr;  // OggVorbis_File
};

class VorbisMemoryStream final : public VorbisStream {
public:
    VorbisMemoryStream(const uint8_t* data, uint64_t size);
    void Open() override;
};

class VorbisFileStream final : public VorbisStream {
public:
    explicit VorbisFileStream(const char* fileName);
    ~VorbisFileStream() override;
    void Open() override;
    void Close() override;
    void SetError(const char* text) override;
    const std::string& FileName() const { return m_fileName; }

private:
    static int32_t OnOpened(void* handle, void* user);
    static int32_t OnFailed(void* user);
    void CloseFile();
    std::string m_fileName;
    void* m_file = nullptr;
};

// Stream information: duration (seconds, -1 until known), sample rate, channels.
struct VorbisInfo {
    double duration = -1.0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
};

// A whole memory stream decoded into a new chunk (its data from KZAL_Alloc, buffer id -1), or null
// with the error printed (level 2). The caller frees the chunk's data with KZAL_Free and deletes
// the chunk.
PcmChunk* VorbisMemory_DecodeAll(const uint8_t* data, uint64_t size);
// Copies the stream information to *out when the data opens; else prints the error (level 2) and
// leaves *out alone.
void VorbisMemory_QueryInfo(const uint8_t* data, uint64_t size, VorbisInfo* out);
// The same for a file, through the layer's file table; failures print "Error: Failed to open file
// stream..." (level 2).
void VorbisFile_QueryInfo(const char* fileName, VorbisInfo* out);
// The memory reader the decoder is given (the stream is its data source): read copies min(size x
// count, bytes left) bytes and answers that; seek from the start (0), the current position (1) or
// the end (2, size + offset) answers 0, or -1 for another origin or a result outside 0 .. size,
// which leaves the position at the size (beyond) or at 0 (below).
size_t VorbisMemory_Read(void* destination, size_t size, size_t count, CompressedAudioStream* stream);
int VorbisMemory_Seek(CompressedAudioStream* stream, int64_t offset, int origin);
// The text of a decoder error code ("Unknown error code.\n" for any other).
const char* Vorbis_ErrorText(int32_t code);
