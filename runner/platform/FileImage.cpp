// Whole-file images over POSIX file and mapping calls.
#include "runner/platform/FileImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// Blocks are never of size 0: an empty file still gets one page.
size_t MappedSize(uint32_t size) { return size ? size : 1; }
}  // namespace

bool FileImage_Read(const char* path, uint8_t** data, uint32_t* size) {
    if (!path) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || (uint64_t)st.st_size > 0xFFFFFFFFull) {
        close(fd);
        return false;
    }
    const uint32_t n = (uint32_t)st.st_size;
    void* block = mmap(nullptr, MappedSize(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                       -1, 0);
    if (block == MAP_FAILED) {
        close(fd);
        return false;
    }
    uint8_t* p = (uint8_t*)block;
    uint64_t done = 0;
    while (done < n) {
        const ssize_t got = read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // error, or the file shrank under us
        done += (uint64_t)got;
    }
    close(fd);
    if (done != n) {
        munmap(block, MappedSize(n));
        return false;
    }
    *data = p;
    *size = n;
    return true;
}

void FileImage_Free(uint8_t* data, uint32_t size) {
    if (data) munmap(data, MappedSize(size));
}
