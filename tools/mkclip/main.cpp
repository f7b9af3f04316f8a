// mkclip: writes the video clips of the tests and the benchmark with libavformat.
//   mkclip lossless <out.nut>  64 x 48, 10 frames a second, 20 frames of one colour each (frame i:
//                              R = 37 i mod 256, G = 91 i mod 256, B = 255 - 13 i mod 256), raw
//                              RGB24 (lossless), with 16-bit PCM stereo at 48000 Hz: frame n has
//                              left (n x 97 mod 20000) - 10000 and right its negation, for the 2 s
//                              of the clip (19200 bytes a video frame: more than one 4096-byte
//                              slot of the player's feed)
//   mkclip silent <out.nut>    the same pictures without sound
//   mkclip mixed <out.nut>     the same pictures with silent MP3 sound at 44100 Hz whose frames are
//                              stereo for the first half second and mono after it (a source whose
//                              channel count changes part-way)
//   mkclip hd <out.avi>        1280 x 720, 30 frames a second, 60 frames of a moving gradient, MPEG-4
//   mkclip boot <out.mp4>      the game's boot video: 320 x 180, 30 frames a second, 3 s (90 frames),
//                              MPEG-4 in an MP4 file, no sound, written bit-exact (the same bytes on
//                              every run); frame i shows on dark blue a white bar (i + 1) x 320 / 90
//                              wide and, above it, i in binary as seven squares (bit 6 first, lit
//                              for 1)
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

struct Out {
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
};

int Fail(const char* what, int code)
{
    char text[128];
    av_strerror(code, text, sizeof text);
    std::fprintf(stderr, "mkclip: %s: %s\n", what, text);
    return 1;
}

int Write(AVFormatContext* oc, Out& o, AVFrame* frame)
{
    int r = avcodec_send_frame(o.codec, frame);
    if (r < 0) return r;
    AVPacket* p = av_packet_alloc();
    while ((r = avcodec_receive_packet(o.codec, p)) >= 0) {
        av_packet_rescale_ts(p, o.codec->time_base, o.stream->time_base);
        p->stream_index = o.stream->index;
        r = av_interleaved_write_frame(oc, p);
        if (r < 0) break;
    }
    av_packet_free(&p);
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkclip lossless|silent|mixed|hd|boot <out>\n");
        return 2;
    }
    const std::string kind = argv[1];
    const bool hd = kind == "hd", boot = kind == "boot", withAudio = kind == "lossless";
    const bool mixed = kind == "mixed";
    const bool mpeg4 = hd || boot;
    if (!mpeg4 && !withAudio && !mixed && kind != "silent") return 2;
    AVFormatContext* oc = nullptr;
    int r = avformat_alloc_output_context2(&oc, nullptr, boot ? "mp4" : hd ? "avi" : "nut", argv[2]);
    if (r < 0) return Fail("output", r);
    // The boot video is part of the game's files: the same bytes on every build.
    if (boot) oc->flags |= AVFMT_FLAG_BITEXACT;

    const int w = hd ? 1280 : boot ? 320 : 64, h = hd ? 720 : boot ? 180 : 48;
    const int fps = mpeg4 ? 30 : 10, frames = hd ? 60 : boot ? 90 : 20;
    Out v;
    const AVCodec* vc = avcodec_find_encoder(mpeg4 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_RAWVIDEO);
    v.stream = avformat_new_stream(oc, nullptr);
    v.codec = avcodec_alloc_context3(vc);
    v.codec->width = w;
    v.codec->height = h;
    v.codec->time_base = AVRational{1, fps};
    v.codec->framerate = AVRational{fps, 1};
    v.codec->pix_fmt = mpeg4 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB24;
    if (hd) v.codec->bit_rate = 4000000;
    if (boot) {
        v.codec->bit_rate = 400000;
        v.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    }
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) v.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(v.codec, vc, nullptr)) < 0) return Fail("video encoder", r);
    avcodec_parameters_from_context(v.stream->codecpar, v.codec);
    v.stream->time_base = v.codec->time_base;

    Out a;
    if (withAudio) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        a.stream = avformat_new_stream(oc, nullptr);
        a.codec = avcodec_alloc_context3(ac);
        a.codec->sample_rate = 48000;
        a.codec->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&a.codec->ch_layout, 2);
        a.codec->time_base = AVRational{1, 48000};
        if ((r = avcodec_open2(a.codec, ac, nullptr)) < 0) return Fail("audio encoder", r);
        avcodec_parameters_from_context(a.stream->codecpar, a.codec);
        a.stream->time_base = a.codec->time_base;
    }
    // Hand-made MPEG-1 layer III frames (128 kbit/s, 44100 Hz, no CRC, 417 bytes): a header and
    // zero side information and main data, which decode as silence; the channel mode is stereo or
    // mono per frame.
    constexpr int kMp3Frame = 417, kMp3Samples = 1152;
    Out m;
    if (mixed) {
        m.stream = avformat_new_stream(oc, nullptr);
        m.stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        m.stream->codecpar->codec_id = AV_CODEC_ID_MP3;
        m.stream->codecpar->sample_rate = 44100;
        m.stream->codecpar->frame_size = kMp3Samples;
        av_channel_layout_default(&m.stream->codecpar->ch_layout, 2);
        m.stream->time_base = AVRational{1, 44100};
    }
    if ((r = avio_open(&oc->pb, argv[2], AVIO_FLAG_WRITE)) < 0) return Fail("open", r);
    if ((r = avformat_write_header(oc, nullptr)) < 0) return Fail("header", r);

    AVFrame* f = av_frame_alloc();
    f->format = v.codec->pix_fmt;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    const int perFrame = 4800;  // 48000 Hz / 10 frames a second
    AVFrame* s = av_frame_alloc();
    int64_t n = 0;
    for (int i = 0; i < frames; ++i) {
        av_frame_make_writable(f);
        if (boot) {
            // Luma 40 with a blue tint under, white where the bar and the lit bits are.
            const int bar = (i + 1) * w / frames;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inBar = y >= 110 && y < 140 && x < bar;
                    const int bit = x >= 48 && x < 272 && y >= 40 && y < 72 ? (x - 48) / 32 : -1;
                    const bool lit = bit >= 0 && (x - 48) % 32 < 24 && ((i >> (6 - bit)) & 1);
                    f->data[0][y * f->linesize[0] + x] = uint8_t(inBar || lit ? 235 : 40);
                }
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x) {
                    const bool white = f->data[0][2 * y * f->linesize[0] + 2 * x] == 235;
                    f->data[1][y * f->linesize[1] + x] = uint8_t(white ? 128 : 160);
                    f->data[2][y * f->linesize[2] + x] = uint8_t(white ? 128 : 118);
                }
        } else if (hd) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) f->data[0][y * f->linesize[0] + x] = uint8_t(x + y + i * 4);
            for (int p = 1; p < 3; ++p)
                for (int y = 0; y < h / 2; ++y)
                    for (int x = 0; x < w / 2; ++x) f->data[p][y * f->linesize[p] + x] = uint8_t(128 + (x - y + i) * p);
        } else {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* px = f->data[0] + y * f->linesize[0] + x * 3;
                    px[0] = uint8_t(37 * i);
                    px[1] = uint8_t(91 * i);
                    px[2] = uint8_t(255 - (13 * i) % 256);
                }
        }
        f->pts = i;
        if ((r = Write(oc, v, f)) < 0) return Fail("video frame", r);
        if (withAudio) {
            s->format = AV_SAMPLE_FMT_S16;
            s->sample_rate = 48000;
            av_channel_layout_default(&s->ch_layout, 2);
            s->nb_samples = perFrame;
            av_frame_get_buffer(s, 0);
            auto* pcm = reinterpret_cast<int16_t*>(s->data[0]);
            for (int k = 0; k < perFrame; ++k, ++n) {
                pcm[2 * k] = int16_t((n * 97) % 20000 - 10000);
                pcm[2 * k + 1] = int16_t(-pcm[2 * k]);
            }
            s->pts = n - perFrame;
            if ((r = Write(oc, a, s)) < 0) return Fail("audio frame", r);
            av_frame_unref(s);
        }
    }
    Write(oc, v, nullptr);
    if (withAudio) Write(oc, a, nullptr);
    for (int k = 0; mixed && int64_t(k) * kMp3Samples < int64_t(frames) * 44100 / fps; ++k) {
        AVPacket* p = av_packet_alloc();
        av_new_packet(p, kMp3Frame);
        memset(p->data, 0, kMp3Frame);
        const bool stereo = int64_t(k) * kMp3Samples < 44100 / 2;
        p->data[0] = 0xFF;
        p->data[1] = 0xFB;
        p->data[2] = 0x90;
        p->data[3] = stereo ? 0x00 : 0xC0;
        p->pts = p->dts = int64_t(k) * kMp3Samples;
        p->duration = kMp3Samples;
        p->stream_index = m.stream->index;
        r = av_interleaved_write_frame(oc, p);
        av_packet_free(&p);
        if (r < 0) return Fail("audio packet", r);
    }
    av_write_trailer(oc);
    avio_closep(&oc->pb);
    av_frame_free(&f);
    av_frame_free(&s);
    avcodec_free_context(&v.codec);
    avcodec_free_context(&a.codec);
    avformat_free_context(oc);
    return 0;
}
