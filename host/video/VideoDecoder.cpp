/*
 * Decodes a video file or HTTP stream into RGBA pictures and 16-bit sound, with times in 100-ns
 * ticks. Open builds the whole ffmpeg state or frees it again; Read then pulls decoded frames and
 * feeds packets to the decoders until one frame comes out. Each frame is converted into a buffer
 * that the next one of its kind overwrites, so the caller takes the pixels or sound before reading
 * on. Seek moves the demuxer and empties the decoders, after which Read continues from the new
 * place.
 */
#include "host/video/VideoDecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns units

// 90000 in a 1/90000 time base gives 10000000, one second. A missing timestamp becomes 0.
int64_t ToTicks(int64_t t, AVRational base)
{
    if (t == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(t, base, AVRational{1, int(kTicksPerSecond)});
}

// The prefix is compared with case; it decides which protocols Open lets ffmpeg use.
bool IsHttp(const char* url) { return strncmp(url, "http://", 7) == 0 || strncmp(url, "https://", 8) == 0; }

// Demuxers that open further inputs named inside the file.
const char kFormats[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,nut,ogg,mpegts,mpeg,flv,asf,wav,mp3,aac,flac,ivf,h264,hevc,"
    "m4v,mjpeg,rawvideo,yuv4mpegpipe";

}  // namespace

struct CVideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Tightly packed RGBA, width * 4 bytes a row, sized once in Open.
    std::vector<uint8_t> pixels;
    // Interleaved 16-bit samples of the last audio frame; empty when it gave none.
    std::vector<uint8_t> pcm;
    int32_t width = 0, height = 0;
    int32_t outRate = 0, outChannels = 0;
    // The input the resampler is set for: a decoded frame of another layout, format or rate makes it
    // be set again (it reads as many planes and samples as it was set for).
    int inChannels = 0, inFormat = -1, inRate = 0;
    // Set when the input has ended and the decoders are only giving up the frames they still hold.
    bool draining = false;
    bool videoDone = false, audioDone = false;

    // Works on a partly opened state, since the freeing calls accept null, and may be repeated.
    // sws_freeContext takes the pointer by value, so `sws` is nulled by hand; the others null
    // theirs.
    void Free()
    {
        sws_freeContext(sws);
        sws = nullptr;
        swr_free(&swr);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
        videoIndex = audioIndex = -1;
        width = height = 0;
        inChannels = inRate = 0;
        inFormat = -1;
        draining = videoDone = audioDone = false;
    }

    // The caller owns the returned context. On failure it is null and the reason is in *code.
    static AVCodecContext* OpenCodec(AVStream* s, int* code)
    {
        const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec) {
            *code = AVERROR_DECODER_NOT_FOUND;
            return nullptr;
        }
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!c) {
            *code = AVERROR(ENOMEM);
            return nullptr;
        }
        int r = avcodec_parameters_to_context(c, s->codecpar);
        c->thread_count = 0;  // as many as the machine offers: decoding stays on the caller's clock
        if (r >= 0) r = avcodec_open2(c, codec, nullptr);
        if (r < 0) {
            avcodec_free_context(&c);
            *code = r;
            return nullptr;
        }
        return c;
    }

    // One decoded frame from a stream's decoder into the output buffers: true when one came.
    bool Receive(AVCodecContext* c, bool isVideo, int64_t* time, int64_t* duration)
    {
        if (!c) return false;
        // "Needs more input", "fully drained" and a decoding error all count as no frame here;
        // Read decides how to go on.
        if (avcodec_receive_frame(c, frame) < 0) return false;
        AVStream* s = format->streams[isVideo ? videoIndex : audioIndex];
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        *time = ToTicks(pts, s->time_base);
        // The container's duration is preferred; the branches below estimate one when it is
        // missing.
        int64_t d = frame->pkt_duration > 0 ? ToTicks(frame->pkt_duration, s->time_base) : 0;
        if (isVideo) {
            if (d <= 0) {
                const AVRational rate = av_guess_frame_rate(format, s, frame);
                // At 30000/1001 frames a second this gives 333667 ticks. With no known rate, a
                // thirtieth of a second is assumed.
                d = rate.num > 0 ? av_rescale(kTicksPerSecond, rate.den, rate.num) : kTicksPerSecond / 30;
            }
            ConvertPicture();
        } else {
            // 1024 samples at 48000 Hz last 213333 ticks.
            if (d <= 0 && frame->sample_rate > 0) d = av_rescale(frame->nb_samples, kTicksPerSecond, frame->sample_rate);
            ConvertSound();
        }
        *duration = d;
        // The converters have copied what they need, so the frame's buffers are dropped and the
        // frame object is reused.
        av_frame_unref(frame);
        return true;
    }

    void ConvertPicture()
    {
        // The context is kept while the input size and format stay the same and rebuilt when they
        // change. The output size is always the one Open fixed, so a frame of another size is
        // scaled to fit `pixels` instead of overrunning it.
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                   AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws) return;
        uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
        int lines[4] = {width * 4, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
        // Formats without alpha give an undefined or zero alpha byte: the frame is opaque.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    }

    // The resampler for this input, the output (the play queue's format) kept: false when the
    // frame's input cannot be converted.
    bool SetResampler(AVChannelLayout* layout, int format, int rate)
    {
        if (swr && inChannels > 0 && layout->nb_channels == inChannels && format == inFormat && rate == inRate)
            return true;
        // Zero marks the resampler as not set, so a failed attempt is never mistaken for a match
        // by the test above.
        inChannels = 0;
        if (layout->nb_channels <= 0 || rate <= 0 || format < 0) return false;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels);
        int r = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, layout, AVSampleFormat(format),
                                    rate, 0, nullptr);
        if (r >= 0) r = swr_init(swr);
        if (r < 0) return false;
        inChannels = layout->nb_channels;
        inFormat = format;
        inRate = rate;
        return true;
    }

    void ConvertSound()
    {
        // Cleared first, so a frame that cannot be converted yields no sound rather than the
        // previous frame's.
        pcm.clear();
        if (!SetResampler(&frame->ch_layout, frame->format, frame->sample_rate)) return;
        // An upper bound that includes samples the resampler still holds. The buffer is sized for
        // it and then cut to what was really written: 1024 stereo samples take 4096 bytes.
        const int out = swr_get_out_samples(swr, frame->nb_samples);
        if (out <= 0) return;
        pcm.resize(size_t(out) * size_t(outChannels) * 2);
        uint8_t* dst[1] = {pcm.data()};
        // extended_data reaches every plane, even for planar sound with more channels than `data`
        // has entries.
        const int got = swr_convert(swr, dst, out, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        pcm.resize(got > 0 ? size_t(got) * size_t(outChannels) * 2 : 0);
    }
};

CVideoDecoder::CVideoDecoder() : m(std::make_unique<Impl>()) {}
CVideoDecoder::~CVideoDecoder() { Close(); }

bool CVideoDecoder::Open(const char* url, VideoOpenFailure* failure)
{
    Close();
    // Every failure after this point leaves through here, so a failed Open leaves the decoder
    // closed and its partial state freed.
    auto Fail = [&](const char* step, int code, bool reader = false) {
        if (failure) {
            failure->step = step;
            failure->code = code;
            failure->reader = reader;
        }
        m->Free();
        return false;
    };
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", IsHttp(url) ? "file,http,https,tcp,tls" : "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    int r = avformat_open_input(&m->format, url, nullptr, &options);
    // ffmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open succeeded.
    av_dict_free(&options);
    if (r < 0) return Fail("Failed to create media source resolver for file.", r, true);
    r = avformat_find_stream_info(m->format, nullptr);
    if (r < 0) return Fail("Failed to create media file source.", r, true);
    m->videoIndex = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A negative index is itself the ffmpeg error code.
    if (m->videoIndex < 0) return Fail("Error retrieving current media type from first video stream.", m->videoIndex);
    int code = 0;
    AVStream* vs = m->format->streams[m->videoIndex];
    m->video = Impl::OpenCodec(vs, &code);
    if (!m->video) return Fail("Error creating media source reader.", code, true);
    m->width = vs->codecpar->width;
    m->height = vs->codecpar->height;
    // Checked before the sides are multiplied into a buffer size.
    if (m->width <= 0 || m->height <= 0 || m->width > kMaxSide || m->height > kMaxSide)
        return Fail("Unable to retrieve frame size from video", AVERROR_INVALIDDATA);
    m->pixels.assign(size_t(int64_t(m->width) * int64_t(m->height) * 4), 0);

    // Prefers sound related to the chosen video stream. A file without sound opens normally, but
    // sound that is present and cannot be decoded fails the open.
    const int ai = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, m->videoIndex, nullptr, 0);
    if (ai >= 0) {
        AVStream* as = m->format->streams[ai];
        m->audio = Impl::OpenCodec(as, &code);
        if (!m->audio) return Fail("Failed to set audio sub-type attribute on media type.", code);
        m->audioIndex = ai;
        const int rate = m->audio->sample_rate;
        // 44100 is kept, while 96000 becomes 48000. Mono stays mono and any other channel count,
        // such as 6, is mixed to stereo.
        m->outRate = rate >= 8000 && rate <= 48000 ? rate : 48000;
        m->outChannels = m->audio->ch_layout.nb_channels == 1 ? 1 : 2;
        // Set up now so that unsuitable sound fails here instead of during playback.
        if (!m->SetResampler(&m->audio->ch_layout, m->audio->sample_fmt, rate))
            return Fail("Failed to set output media type on source reader.", AVERROR(EINVAL));
    }
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    if (!m->packet || !m->frame) return Fail("Failed to create attributes object for video reader.", AVERROR(ENOMEM), true);
    return true;
}

void CVideoDecoder::Close() { m->Free(); }
bool CVideoDecoder::IsOpen() const { return m->format != nullptr; }
int32_t CVideoDecoder::Width() const { return m->width; }
int32_t CVideoDecoder::Height() const { return m->height; }
int64_t CVideoDecoder::Duration() const
{
    if (!m->format || m->format->duration == AV_NOPTS_VALUE || m->format->duration <= 0) return 0;
    // The container counts microseconds: 2500000 becomes 25000000 ticks.
    return av_rescale(m->format->duration, kTicksPerSecond, AV_TIME_BASE);
}
bool CVideoDecoder::CanSeek() const
{
    return m->format && m->format->pb && (m->format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
}
bool CVideoDecoder::HasAudio() const { return m->audio != nullptr; }
int32_t CVideoDecoder::AudioRate() const { return m->outRate; }
int32_t CVideoDecoder::AudioChannels() const { return m->outChannels; }
const uint8_t* CVideoDecoder::Pixels() const { return m->pixels.data(); }
const std::vector<uint8_t>& CVideoDecoder::AudioBytes() const { return m->pcm; }

EVideoSample CVideoDecoder::Read(int64_t* time, int64_t* duration)
{
    if (!m->format) return EVideoSample::Failed;
    for (;;) {
        // Frames already decoded go first, video before audio.
        if (m->Receive(m->video, true, time, duration)) return EVideoSample::Video;
        if (m->Receive(m->audio, false, time, duration)) return EVideoSample::Audio;
        if (m->draining) return EVideoSample::EndOfStream;
        // Reached only when neither decoder had a frame to give.
        const int r = av_read_frame(m->format, m->packet);
        if (r == AVERROR_EOF) {
            m->draining = true;
            // A null packet tells a decoder that no more input comes, so it releases the frames it
            // was holding back. The loop then collects them before reporting the end.
            avcodec_send_packet(m->video, nullptr);
            if (m->audio) avcodec_send_packet(m->audio, nullptr);
            continue;
        }
        if (r < 0) return EVideoSample::Failed;
        if (m->packet->stream_index == m->videoIndex)
            avcodec_send_packet(m->video, m->packet);
        else if (m->packet->stream_index == m->audioIndex)
            avcodec_send_packet(m->audio, m->packet);
        // Packets of other streams are dropped here; each packet must be released before the next
        // read reuses the object.
        av_packet_unref(m->packet);
    }
}

int CVideoDecoder::Seek(int64_t time)
{
    if (!m->format) return AVERROR(EINVAL);
    const int64_t ts = av_rescale(time, AV_TIME_BASE, kTicksPerSecond);
    // Stream -1 means the time is in AV_TIME_BASE units. With `ts` as the upper limit the position
    // lands at or before the request, so the first frames read may be earlier than `time`.
    const int r = avformat_seek_file(m->format, -1, INT64_MIN, ts, ts, 0);
    if (r < 0) return r;
    // Discards frames from the old position and lets a decoder that was already drained accept
    // packets again.
    avcodec_flush_buffers(m->video);
    if (m->audio) avcodec_flush_buffers(m->audio);
    // Starting the resampler afresh drops old samples it still held.
    if (m->swr) swr_init(m->swr);
    m->draining = false;
    return 0;
}
