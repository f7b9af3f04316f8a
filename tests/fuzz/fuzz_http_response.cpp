// Fuzz target for what an HTTP response brings in: the header text split into the response-header
// map, the announced content length, and (from the same bytes) a URL made canonical. The first
// byte picks the reader. No input may crash, read outside its bytes or give a length outside
// -1 .. 2^62; a URL that is accepted must be http or https and be accepted again as one (the
// second pass may still normalise it, e.g. a host "%30" becomes "0" and then "0.0.0.0").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/http/HttpTransfer.h"
#include "runner/ds/DS.h"
#include "runner/run/HttpRequest.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_http_response {

namespace {

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t selector, const std::string& text, const char* name) {
        std::vector<uint8_t> b = {selector};
        b.insert(b.end(), text.begin(), text.end());
        fuzzseeds::Write(folder + "/" + name, b);
    };
    seed(0, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Twice: a\r\nX-Twice: b\r\nContent-Length: 12\r\n\r\n", "head");
    seed(0, "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "redirect");
    seed(1, "HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\ncontent-length: 3000000000\r\n", "lengths");
    seed(2, "http://user:pw@example.com:443/a b/?q=1#f", "url");
    seed(2, "HTTPS://[::1]:8080/x", "url6");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "http_response", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        const int32_t map = DS_MapCreateFromPairs(0, nullptr);
        // The reader takes the bytes with their length: a copy without a terminator of its own.
        std::vector<char> bytes(text.begin(), text.end());
        HTTP_ParseResponseHeaders(map, bytes.data(), bytes.size());
        DS_MapDestroy(map);
        break;
    }
    case 1: {
        const int64_t length = Http_ParseContentLength(text);
        if (length < -1 || length > (int64_t(1) << 62)) std::abort();
        break;
    }
    default: {
        std::string url, error;
        if (Http_PrepareUrl(text, &url, &error)) {
            if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) std::abort();
            std::string again;
            if (!Http_PrepareUrl(url, &again, &error)) std::abort();
            if (again.compare(0, 7, "http://") != 0 && again.compare(0, 8, "https://") != 0) std::abort();
        }
        break;
    }
    }
    return 0;
}

}  // namespace fuzz_http_response
