// Feeds arbitrary bytes through CStream's readers: text fields, integers, seeks, the hexadecimal
// form and zlib decompression. An input starting with 'H' is hexadecimal text whose decoded bytes
// become the stream (so the committed seeds can stay text); any other input is the stream itself.
// The stream is a view over the fuzzer's own buffer, so any read past its end is caught by ASan.
#include "runner/platform/MemoryManager.h"
#include "runner/support/Support_Stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz_stream {

namespace {

// Every stream diagnostic goes to the consoles, which print to standard output; keep it quiet.
bool Quiet()
{
    return std::freopen("/dev/null", "w", stdout) != nullptr;
}

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Reads, driven by the stream's own bytes, until the stream runs out or the step budget is spent.
void Walk(CStream& s)
{
    uint8_t buf[64];
    for (int step = 0; step < 256 && s.GetPosition() < s.GetSize(); ++step) {
        uint8_t op = 0;
        s.ReadBytes(&op, 1);
        int64_t before = s.GetPosition();
        switch (op % 8) {
            case 0: {
                char* text = s.ReadString();
                if (text) {
                    Check(std::strlen(text) <= static_cast<size_t>(s.GetSize()));
                    KZ_FREE(text);
                }
                break;
            }
            case 1: s.ReadInteger(); break;
            case 2: s.ReadInt64(); break;
            case 3: s.ReadDouble(); break;
            case 4: {
                int32_t offset = s.ReadInteger();
                int64_t r = s.Seek(offset, op >> 3 & 3);
                Check(r == -1 || (r >= 0 && r <= s.GetSize()));
                break;
            }
            case 5: {
                int32_t n = s.ReadInteger();
                int got = s.ReadBytes(buf, n < 0 ? n : n % static_cast<int32_t>(sizeof buf + 1));
                Check(got >= 0 && got <= static_cast<int>(sizeof buf));
                break;
            }
            case 6: {
                CStream* out = CStream::ZDecompress(&s);
                if (out) {
                    Check(out->GetPosition() == 0);
                    delete out;
                }
                break;
            }
            default: {
                s.Seek(0, 2);
                char* hex = s.ToHexString();
                if (hex) {
                    Check(std::strlen(hex) == static_cast<size_t>(2 * s.GetSize()));
                    CStream back;
                    back.FromHexString(hex);
                    Check(back.GetSize() == s.GetSize() &&
                          std::memcmp(back.GetBuffer(), s.GetBuffer(), static_cast<size_t>(s.GetSize())) == 0);
                    KZ_FREE(hex);
                }
                s.Seek(before, 0);
                break;
            }
        }
        Check(s.GetPosition() >= 0 && s.GetPosition() <= s.GetSize());
    }
}

// The reads, then decompression from the start (length-prefixed) and from the end (whole
// content), each over a view of the same bytes.
void RunAll(const uint8_t* data, size_t size)
{
    CStream view(data, static_cast<int64_t>(size));
    Walk(view);
    CStream first(data, static_cast<int64_t>(size));
    delete CStream::ZDecompress(&first);
    CStream atEnd(data, static_cast<int64_t>(size));
    atEnd.Seek(0, 2);
    delete CStream::ZDecompress(&atEnd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = Quiet();
    (void)quiet;
    if (size == 0) return 0;

    if (data[0] == 'H') {
        std::vector<char> text(data + 1, data + size);
        text.push_back(0);
        CStream decoded;
        decoded.FromHexString(text.data());
        Check(decoded.GetPosition() == 0 && decoded.GetSize() <= static_cast<int64_t>(size / 2));
        // A view over an exactly sized copy, so an overread is seen.
        std::vector<uint8_t> bytes(decoded.GetBuffer(), decoded.GetBuffer() + decoded.GetSize());
        RunAll(bytes.data(), bytes.size());
        return 0;
    }

    RunAll(data, size);

    // The input as hexadecimal text.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    CStream hex;
    hex.FromHexString(text.data());
    Check(hex.GetSize() <= static_cast<int64_t>(size / 2));
    return 0;
}

}  // namespace fuzz_stream
