// The ffmpeg functions the video decoder calls, loaded on first use.
//
// Linking the ffmpeg libraries directly makes every program that contains the runtime load them and
// the ~110 further libraries they depend on (codecs, TLS, X, ...) at start-up, whether it plays a
// video or not: a large share of the start-up time of every test and tool process. Here each
// function the decoder uses is defined as a small forwarder that opens the libraries (by the major
// version the headers were built against) the first time one is called and then calls the real one.
// The definitions are checked against ffmpeg's own declarations, so a signature slip fails to compile.
//
// When the libraries cannot be opened, opening a video fails with an error code (and a message
// naming the library on stderr); the freeing functions have nothing to free then. The other
// functions are only reachable through a successfully opened input.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

enum Lib { kUtil, kCodec, kFormat, kScale, kResample, kLibCount };

#define KZ_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
const char* const kSonames[kLibCount] = {
    KZ_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),       KZ_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    KZ_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),   KZ_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    KZ_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
};
#undef KZ_SONAME

struct Libraries {
    void* handle[kLibCount] = {};
    bool ok = true;

    Libraries()
    {
        for (int i = 0; i < kLibCount; ++i) {
            handle[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
            if (!handle[i]) {
                std::fprintf(stderr, "video: cannot load %s: %s\n", kSonames[i], dlerror());
                ok = false;
            }
        }
    }
};

const Libraries& Loaded()
{
    static const Libraries libs;  // opened once, by whichever thread gets here first
    return libs;
}

// The address of `name` in library `lib`, or null when the libraries could not be opened.
void* Find(Lib lib, const char* name)
{
    const Libraries& libs = Loaded();
    if (!libs.ok) return nullptr;
    void* p = dlsym(libs.handle[lib], name);
    if (!p) {
        std::fprintf(stderr, "video: %s has no %s\n", kSonames[lib], name);
        std::abort();
    }
    return p;
}

template <class F>
F Required(Lib lib, const char* name)
{
    void* p = Find(lib, name);
    if (!p) {
        std::fprintf(stderr, "video: %s called without the ffmpeg libraries\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

}  // namespace

// `fn`: the real function, looked up once per forwarder.
#define KZ_REAL(lib, name) static const auto fn = Required<decltype(&::name)>(lib, #name)
// Freeing functions: without the libraries nothing was allocated, so there is nothing to do.
#define KZ_REAL_OR_RETURN(lib, name)                                                       \
    static const auto fn = reinterpret_cast<decltype(&::name)>(Find(lib, #name));          \
    if (!fn) return

extern "C" {

// libavformat
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    static const auto fn = reinterpret_cast<decltype(&::avformat_open_input)>(Find(kFormat, "avformat_open_input"));
    if (!fn) {
        if (ps) *ps = nullptr;
        return AVERROR(ENOSYS);
    }
    return fn(ps, url, fmt, options);
}
void avformat_close_input(AVFormatContext** s) { KZ_REAL_OR_RETURN(kFormat, avformat_close_input); fn(s); }
int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    KZ_REAL(kFormat, avformat_find_stream_info);
    return fn(ic, options);
}
int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder,
                        int flags)
{
    KZ_REAL(kFormat, av_find_best_stream);
    return fn(ic, type, wanted, related, decoder, flags);
}
AVRational av_guess_frame_rate(AVFormatContext* ctx, AVStream* stream, AVFrame* frame)
{
    KZ_REAL(kFormat, av_guess_frame_rate);
    return fn(ctx, stream, frame);
}
int av_read_frame(AVFormatContext* s, AVPacket* pkt) { KZ_REAL(kFormat, av_read_frame); return fn(s, pkt); }
int avformat_seek_file(AVFormatContext* s, int index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags)
{
    KZ_REAL(kFormat, avformat_seek_file);
    return fn(s, index, min_ts, ts, max_ts, flags);
}

// libavcodec
const AVCodec* avcodec_find_decoder(enum AVCodecID id) { KZ_REAL(kCodec, avcodec_find_decoder); return fn(id); }
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec)
{
    KZ_REAL(kCodec, avcodec_alloc_context3);
    return fn(codec);
}
void avcodec_free_context(AVCodecContext** avctx) { KZ_REAL_OR_RETURN(kCodec, avcodec_free_context); fn(avctx); }
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    KZ_REAL(kCodec, avcodec_parameters_to_context);
    return fn(codec, par);
}
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    KZ_REAL(kCodec, avcodec_open2);
    return fn(avctx, codec, options);
}
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    KZ_REAL(kCodec, avcodec_send_packet);
    return fn(avctx, avpkt);
}
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    KZ_REAL(kCodec, avcodec_receive_frame);
    return fn(avctx, frame);
}
void avcodec_flush_buffers(AVCodecContext* avctx) { KZ_REAL(kCodec, avcodec_flush_buffers); fn(avctx); }
AVPacket* av_packet_alloc(void) { KZ_REAL(kCodec, av_packet_alloc); return fn(); }
void av_packet_free(AVPacket** pkt) { KZ_REAL_OR_RETURN(kCodec, av_packet_free); fn(pkt); }
void av_packet_unref(AVPacket* pkt) { KZ_REAL(kCodec, av_packet_unref); fn(pkt); }

// libavutil
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags)
{
    static const auto fn = reinterpret_cast<decltype(&::av_dict_set)>(Find(kUtil, "av_dict_set"));
    if (!fn) return AVERROR(ENOSYS);
    return fn(pm, key, value, flags);
}
void av_dict_free(AVDictionary** m) { KZ_REAL_OR_RETURN(kUtil, av_dict_free); fn(m); }
AVFrame* av_frame_alloc(void) { KZ_REAL(kUtil, av_frame_alloc); return fn(); }
void av_frame_free(AVFrame** frame) { KZ_REAL_OR_RETURN(kUtil, av_frame_free); fn(frame); }
void av_frame_unref(AVFrame* frame) { KZ_REAL(kUtil, av_frame_unref); fn(frame); }
int64_t av_rescale(int64_t a, int64_t b, int64_t c) { KZ_REAL(kUtil, av_rescale); return fn(a, b, c); }
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq) { KZ_REAL(kUtil, av_rescale_q); return fn(a, bq, cq); }
void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels)
{
    KZ_REAL(kUtil, av_channel_layout_default);
    fn(ch_layout, nb_channels);
}

// libswscale
SwsContext* sws_getCachedContext(SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW,
                                 int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                                 SwsFilter* dstFilter, const double* param)
{
    KZ_REAL(kScale, sws_getCachedContext);
    return fn(context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param);
}
int sws_scale(SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,
              uint8_t* const dst[], const int dstStride[])
{
    KZ_REAL(kScale, sws_scale);
    return fn(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}
void sws_freeContext(SwsContext* c) { KZ_REAL_OR_RETURN(kScale, sws_freeContext); fn(c); }

// libswresample
int swr_alloc_set_opts2(SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx)
{
    KZ_REAL(kResample, swr_alloc_set_opts2);
    return fn(ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
              log_offset, log_ctx);
}
int swr_init(SwrContext* s) { KZ_REAL(kResample, swr_init); return fn(s); }
void swr_free(SwrContext** s) { KZ_REAL_OR_RETURN(kResample, swr_free); fn(s); }
int swr_get_out_samples(SwrContext* s, int in_samples)
{
    KZ_REAL(kResample, swr_get_out_samples);
    return fn(s, in_samples);
}
int swr_convert(SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count)
{
    KZ_REAL(kResample, swr_convert);
    return fn(s, out, out_count, in, in_count);
}

}  // extern "C"
