// Whole-file images over POSIX file and mapping calls.
#include "runner/platform/FileImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/system/FileSystem.h"
#include "runner/run/Console.h"

const char* const kFileImageNotRegular = "not a regular file";

namespace {
constexpr uintptr_t kHugePage = 2u << 20;

// Blocks are never of size 0: an empty file still gets one page.
size_t BlockSize(uint32_t size) { return size ? size : 1; }

// An anonymous block of `n` bytes whose start is aligned to 2 MB when it is at least that large, so
// the system can back it with huge pages: a 40 MB image then takes some twenty page faults instead
// of ten thousand, and zeroing and filling it costs about one copy of the file.
uint8_t* AllocateBlock(size_t n) {
    if (n < kHugePage) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : (uint8_t*)p;
    }
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    const size_t length = (n + page - 1) / page * page;
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = (uintptr_t)raw;
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    // Give back the slack before and after the aligned block.
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) munmap((void*)(aligned + length), end - (aligned + length));
#ifdef MADV_HUGEPAGE
    madvise((void*)aligned, length, MADV_HUGEPAGE);
#endif
    return (uint8_t*)aligned;
}
}  // namespace

// The file is read with plain reads into a block of its own rather than mapped: the loaders patch
// the image in place (reference chains, code renumbering, texture page numbers), and on a private
// file mapping every first write to a page is a copy-on-write fault with a TLB flush on every CPU
// the process runs on, which over a whole code chunk costs far more than reading the file. A block
// of our own also cannot be cut short under the game (a mapped file truncated by another process
// would fault on access).
//
// The file is opened through FileSystem_Open: without blocking and checked through the same
// descriptor, since opening a FIFO for reading would otherwise wait for a writer forever, and a
// check by name before the open could be answered by a different file than the one opened.
bool FileImage_Read(const char* path, uint8_t** data, uint32_t* size, const char** reason) {
    const char* unused = nullptr;
    const char*& why = reason ? *reason : unused;
    why = "cannot be opened";
    if (!path) return false;
    bool notRegular = false;
    const int fd = FileSystem_Open(path, "rb", &notRegular);
    if (fd < 0) {
        if (notRegular) why = kFileImageNotRegular;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    if (st.st_size < 0 || (uint64_t)st.st_size > 0xFFFFFFFFull) {
        why = "larger than 4 GB";
        close(fd);
        return false;
    }
    why = "cannot be read";
    const uint32_t n = (uint32_t)st.st_size;
    uint8_t* p = AllocateBlock(BlockSize(n));
    if (!p) {
        close(fd);
        return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    uint64_t done = 0;
    while (done < n) {
        const ssize_t got = pread(fd, p + done, n - done, (off_t)done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // error, or the file shrank under us
        done += (uint64_t)got;
    }
    close(fd);
    if (done != n) {
        munmap(p, BlockSize(n));
        return false;
    }
    *data = p;
    *size = n;
    return true;
}

FILE* FileImage_OpenRegular(const char* path) {
    bool notRegular = false;
    FILE* f = FileSystem_OpenStream(path, "rb", &notRegular);
    if (notRegular) KZ_ERROR_PRINTF("%s: %s\n", path, kFileImageNotRegular);
    return f;
}

void FileImage_Free(uint8_t* data, uint32_t size) {
    if (data) munmap(data, BlockSize(size));
}
