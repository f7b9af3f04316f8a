// mkogg: writes an Ogg Vorbis file of generated sound, for test fixtures, benchmarks and demo music.
//
//   mkogg -o out.ogg [--rate 44100] [--channels 2] [--seconds 1 | --frames N] [--quality 0.4]
//         [--tone HZ:AMP[:CHANNEL]]... [--notes HZ,HZ,...:SECONDS:AMP] [--serial N]
//
// The signal of channel c at frame n is the sum of every tone given for it (no channel: every
// channel), amp x sin(2 pi hz n / rate), plus the note sequence: note k sounds from k x SECONDS on,
// with a 5 ms rise and fall so the notes do not click; the sequence repeats. Without any tone or
// notes channel c carries 440 x (1 + c / 2) Hz at 0.4. The stream's serial number is fixed (1 by
// default), so the same arguments always give the same bytes.
//
// Exit codes: 0 written; 2 bad command line; 3 the file could not be written or encoded.
//
// This is the only program of the build that links the reference Vorbis encoder; the runtime
// decodes with Tremor, whose symbols share the encoder library's names, so the two never meet in
// one executable.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Tone {
    double hz;
    double amp;
    int channel;  // -1: every channel
};

int Usage(const char* msg)
{
    std::fprintf(stderr,
                 "mkogg: %s\nusage: mkogg -o out.ogg [--rate R] [--channels C] [--seconds S | --frames N] "
                 "[--quality Q] [--tone HZ:AMP[:CH]]... [--notes HZ,HZ,...:SECONDS:AMP] [--serial N]\n",
                 msg);
    return 2;
}

bool ParseTone(const std::string& s, Tone* t)
{
    t->channel = -1;
    return std::sscanf(s.c_str(), "%lf:%lf:%d", &t->hz, &t->amp, &t->channel) >= 2;
}

struct Notes {
    std::vector<double> hz;
    double seconds = 0.25;
    double amp = 0.3;
};

bool ParseNotes(const std::string& s, Notes* n)
{
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    std::string list = s.substr(0, colon);
    for (size_t p = 0; p <= list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        n->hz.push_back(std::atof(list.substr(p, q - p).c_str()));
        p = q + 1;
    }
    return std::sscanf(s.c_str() + colon + 1, "%lf:%lf", &n->seconds, &n->amp) == 2 && n->seconds > 0 && !n->hz.empty();
}

double NoteSample(const Notes& notes, double t)
{
    if (notes.hz.empty()) return 0.0;
    const double len = notes.seconds;
    const long k = long(std::floor(t / len));
    const double local = t - double(k) * len;
    const double hz = notes.hz[size_t(k % long(notes.hz.size()))];
    const double ramp = 0.005;
    double env = 1.0;
    if (local < ramp) env = local / ramp;
    if (len - local < ramp) env = std::fmin(env, (len - local) / ramp);
    return notes.amp * env * std::sin(2.0 * M_PI * hz * local);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out;
    long rate = 44100, channels = 2, serial = 1;
    double seconds = 1.0, quality = 0.4;
    long long frames = -1;
    std::vector<Tone> tones;
    Notes notes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                Usage((std::string("missing value after ") + what).c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-o") out = value("-o");
        else if (a == "--rate") rate = std::atol(value("--rate"));
        else if (a == "--channels") channels = std::atol(value("--channels"));
        else if (a == "--seconds") seconds = std::atof(value("--seconds"));
        else if (a == "--frames") frames = std::atoll(value("--frames"));
        else if (a == "--quality") quality = std::atof(value("--quality"));
        else if (a == "--serial") serial = std::atol(value("--serial"));
        else if (a == "--tone") {
            Tone t;
            if (!ParseTone(value("--tone"), &t)) return Usage("a tone is HZ:AMP[:CHANNEL]");
            tones.push_back(t);
        } else if (a == "--notes") {
            if (!ParseNotes(value("--notes"), &notes)) return Usage("notes are HZ,HZ,...:SECONDS:AMP");
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    if (out.empty()) return Usage("no output file (-o)");
    if (rate < 1000 || rate > 192000) return Usage("the rate must lie in [1000, 192000]");
    if (channels < 1 || channels > 8) return Usage("the channel count must lie in [1, 8]");
    if (frames < 0) frames = (long long)std::llround(seconds * double(rate));
    if (frames > (long long)rate * 3600) return Usage("at most an hour of sound");
    if (tones.empty() && notes.hz.empty())
        for (long c = 0; c < channels; ++c) tones.push_back({440.0 * (1.0 + 0.5 * double(c)), 0.4, int(c)});

    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mkogg: cannot write %s\n", out.c_str());
        return 3;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, float(quality)) != 0) {
        std::fprintf(stderr, "mkogg: the encoder refused %ld channels at %ld Hz, quality %g\n", channels, rate, quality);
        std::fclose(f);
        return 3;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    bool ok = true;
    auto writePage = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, size_t(p.header_len), f) == size_t(p.header_len);
        ok = ok && std::fwrite(p.body, 1, size_t(p.body_len), f) == size_t(p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) writePage(og);

    const long long block = 1024;
    long long n = 0;
    bool eos = false;
    while (!eos) {
        const long long count = frames - n < block ? frames - n : block;
        if (count > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(count));
            for (long long k = 0; k < count; ++k) {
                const double t = double(n + k) / double(rate);
                const double note = NoteSample(notes, t);
                for (long c = 0; c < channels; ++c) {
                    double v = note;
                    for (const Tone& tone : tones)
                        if (tone.channel < 0 || tone.channel == c) v += tone.amp * std::sin(2.0 * M_PI * tone.hz * t);
                    buf[c][k] = float(v);
                }
            }
            vorbis_analysis_wrote(&vd, int(count));
            n += count;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (count <= 0) {
            while (ogg_stream_flush(&os, &og)) {
                writePage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "mkogg: cannot write %s\n", out.c_str());
        return 3;
    }
    return 0;
}
