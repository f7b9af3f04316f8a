// The video decoder under the runner's video player: a file or URL opened with libavformat, its
// first video and audio streams decoded on the calling thread, pictures converted straight to
// RGBA (A = 255, rows top to bottom, no padding) and sound to signed 16-bit PCM, mono for a mono
// source and stereo otherwise, at the source's rate when it lies in 8000-48000 Hz, else 48000.
// Times and durations are in 100-ns units.
//
// Only local files are read, except that an http(s) URL may also use the network protocols it
// needs; playlists and concatenations (which name further inputs) are refused, and so is a
// picture whose RGBA size does not fit the largest texture.
//
// One thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VideoOpenFailure {
    std::string step;  // the failing step, as the player prints it
    int code = 0;      // the decoder's error number (negative)
    bool reader = false;  // a step of making the reader itself (not of reading the file's streams)
};

enum class EVideoSample { Video, Audio, EndOfStream, Failed };

class CVideoDecoder {
public:
    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    bool Open(const char* url, VideoOpenFailure* failure);
    void Close();
    bool IsOpen() const;

    int32_t Width() const;
    int32_t Height() const;
    int64_t Duration() const;  // 0 when unknown
    bool CanSeek() const;      // a normally seekable input
    bool HasAudio() const;
    int32_t AudioRate() const;      // of the PCM delivered
    int32_t AudioChannels() const;  // 1 or 2

    // The next sample of any stream. Video: Pixels() holds the frame; audio: AudioBytes() holds its
    // PCM. `time` and `duration` are the sample's time stamp and length.
    EVideoSample Read(int64_t* time, int64_t* duration);
    const uint8_t* Pixels() const;
    const std::vector<uint8_t>& AudioBytes() const;
    // Moves the input to a time (100-ns units): 0 or the decoder's error number.
    int Seek(int64_t time);

    // The largest frame side the decoder accepts (the largest texture).
    static constexpr int32_t kMaxSide = 16384;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
