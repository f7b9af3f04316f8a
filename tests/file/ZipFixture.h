// Builds small zip archives for the extraction tests and the fuzz seeds, with names chosen freely
// (including hostile ones, which libzip stores as given).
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
