// Inheritable shared memory over memfd (see SharedMemory.h).
#include "host/system/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

// No MFD_CLOEXEC: the descriptor must stay open across the exec of the runner that takes over.
void* SharedMemory_Create(size_t size, int64_t* handle, uint32_t* error, bool* mapFailed) {
    *handle = -1;
    *mapFailed = false;
    const int fd = memfd_create("SharedRunnerBlock", 0);
    if (fd < 0) {
        *error = uint32_t(errno);
        return nullptr;
    }
    if (ftruncate(fd, off_t(size)) != 0) {
        *error = uint32_t(errno);
        close(fd);
        return nullptr;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        *error = uint32_t(errno);
        *mapFailed = true;
        close(fd);
        return nullptr;
    }
    *handle = fd;
    return p;
}

// The size is checked first: mapping a shorter file would fault on the first access past its end.
void* SharedMemory_Map(int64_t handle, size_t size, uint32_t* error) {
    if (handle < 0 || handle > INT_MAX) {
        *error = EBADF;
        return nullptr;
    }
    const int fd = int(handle);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = uint32_t(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < off_t(size)) {
        *error = EINVAL;
        return nullptr;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        *error = uint32_t(errno);
        return nullptr;
    }
    return p;
}
