// Builds small zip archives for the extraction tests and the fuzz seeds, with names chosen freely
// (including hostile ones, which libzip stores as given), and raw ones libzip would not write.
#pragma once
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ZipEntrySpec {
    std::string name;
    std::string bytes;
};

// Writes the archive to `path`; true on success.
inline bool WriteTestZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return false;
    for (const ZipEntrySpec& e : entries) {
        // libzip keeps the data pointer until zip_close: the specs outlive the call.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        if (!src || zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

// Hand-made archives of stored entries, for the cases libzip will not write: a wrong CRC, an
// unknown method, ZIP64 records, cut-off data.
struct RawEntry {
    std::string name;
    std::string bytes;
    uint16_t method = 0;
    bool badCrc = false;
    bool zip64 = false;
};

namespace raw_zip_detail {
inline uint32_t Crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline void Put16(std::string& o, uint32_t v) { o += char(v & 0xFF), o += char((v >> 8) & 0xFF); }
inline void Put32(std::string& o, uint32_t v) { Put16(o, v & 0xFFFF), Put16(o, v >> 16); }
inline void Put64(std::string& o, uint64_t v) { Put32(o, uint32_t(v)), Put32(o, uint32_t(v >> 32)); }
}  // namespace raw_zip_detail

inline std::string RawZip(const std::vector<RawEntry>& entries, bool zip64End = false) {
    using namespace raw_zip_detail;
    std::string out, central;
    for (const RawEntry& e : entries) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = Crc32(e.bytes) ^ (e.badCrc ? 1u : 0u);
        const uint32_t size = e.zip64 ? 0xFFFFFFFFu : uint32_t(e.bytes.size());
        Put32(out, 0x04034b50), Put16(out, e.zip64 ? 45 : 20), Put16(out, 0), Put16(out, e.method);
        Put16(out, 0), Put16(out, 0x21), Put32(out, crc), Put32(out, size), Put32(out, size);
        Put16(out, uint32_t(e.name.size())), Put16(out, e.zip64 ? 20 : 0);
        out += e.name;
        if (e.zip64) Put16(out, 1), Put16(out, 16), Put64(out, e.bytes.size()), Put64(out, e.bytes.size());
        out += e.bytes;
        Put32(central, 0x02014b50), Put16(central, 0x031E), Put16(central, e.zip64 ? 45 : 20), Put16(central, 0);
        Put16(central, e.method), Put16(central, 0), Put16(central, 0x21), Put32(central, crc);
        Put32(central, size), Put32(central, size), Put16(central, uint32_t(e.name.size()));
        Put16(central, e.zip64 ? 28 : 0), Put16(central, 0), Put16(central, 0), Put16(central, 0), Put32(central, 0);
        Put32(central, e.zip64 ? 0xFFFFFFFFu : offset);
        central += e.name;
        if (e.zip64)
            Put16(central, 1), Put16(central, 24), Put64(central, e.bytes.size()), Put64(central, e.bytes.size()),
                Put64(central, offset);
    }
    const uint64_t cdOffset = out.size();
    out += central;
    if (zip64End) {
        const uint64_t at = out.size();
        Put32(out, 0x06064b50), Put64(out, 44), Put16(out, 45), Put16(out, 45), Put32(out, 0), Put32(out, 0);
        Put64(out, entries.size()), Put64(out, entries.size()), Put64(out, central.size()), Put64(out, cdOffset);
        Put32(out, 0x07064b50), Put32(out, 0), Put64(out, at), Put32(out, 1);
    }
    Put32(out, 0x06054b50), Put16(out, 0), Put16(out, 0);
    Put16(out, zip64End ? 0xFFFF : uint32_t(entries.size())), Put16(out, zip64End ? 0xFFFF : uint32_t(entries.size()));
    Put32(out, zip64End ? 0xFFFFFFFFu : uint32_t(central.size()));
    Put32(out, zip64End ? 0xFFFFFFFFu : uint32_t(cdOffset)), Put16(out, 0);
    return out;
}
