// File-system calls over POSIX.
#include "host/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FileSystemEntry FromStat(const char* path, const struct stat& st, bool isLink)
{
    FileSystemEntry e;
    e.exists = true;
    e.isLink = isLink;
    e.isFolder = S_ISDIR(st.st_mode) && !isLink;
    e.isRegular = S_ISREG(st.st_mode) && !isLink;
    e.mode = uint32_t(st.st_mode & 07777);
    e.size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
    e.ownedByUs = st.st_uid == geteuid();
    e.writable = access(path, W_OK) == 0;
    return e;
}

int CloseKeepErrno(int fd)
{
    const int saved = errno;
    const int r = close(fd);
    errno = saved;
    return r;
}

bool ReadAllFd(int fd, uint8_t* p, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

// Deletes the entry `name` of the open folder `parent`: a folder after everything in it (never
// through a link), anything else by unlinking it.
bool DeleteEntryAt(int parent, const char* name, int depth)
{
    struct stat st;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth > 256) return false;  // deeper than any folder we make; refuse rather than recurse on
    // A folder we cannot list or change is opened up first: it is ours to delete.
    if ((st.st_mode & 0700) != 0700) fchmodat(parent, name, (st.st_mode & 07777) | 0700, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        close(fd);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0) ok = false;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        ok = DeleteEntryAt(fd, e->d_name, depth + 1);
    }
    closedir(dir);
    close(fd);
    return ok && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

std::atomic<uint32_t> s_tempCounter{0};

}  // namespace

FileSystemEntry FileSystem_Stat(const char* path)
{
    struct stat st;
    if (!path || lstat(path, &st) != 0) return {};
    return FromStat(path, st, S_ISLNK(st.st_mode));
}

FileSystemEntry FileSystem_StatFollow(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return {};
    return FromStat(path, st, false);
}

bool FileSystem_ReadWhole(const char* path, uint64_t maxSize, void* (*alloc)(size_t), void (*release)(void*),
                          uint8_t** data, size_t* size)
{
    if (!path || !alloc) return false;
    // Non-blocking open: a FIFO or device named by a script never stalls the runner; it is refused
    // by the regular-file test below.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > maxSize) {
        close(fd);
        return false;
    }
    const size_t n = size_t(st.st_size);
    uint8_t* p = static_cast<uint8_t*>(alloc(n + 1));
    if (!p) {
        close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!ReadAllFd(fd, p, n)) {
        close(fd);
        if (release) release(p);
        return false;
    }
    close(fd);
    p[n] = 0;
    *data = p;
    *size = n;
    return true;
}

int FileSystem_OpenTemp(const char* path, std::string* tempPath)
{
    if (!path || !*path) return -1;
    char suffix[64];
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(getpid()), s_tempCounter.fetch_add(1));
        *tempPath = std::string(path) + suffix;
        const int fd = open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool FileSystem_WriteAll(int fd, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t n = write(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

bool FileSystem_CommitTemp(int fd, const std::string& tempPath, const char* path, bool keep)
{
    // The bytes reach the disk before the rename makes them the file: a crash or power loss after
    // the rename then finds the new content, never an empty or cut file under the old name.
    bool ok = keep && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(tempPath.c_str(), path) == 0;
    if (!ok) unlink(tempPath.c_str());
    return ok;
}

bool FileSystem_WriteWhole(const char* path, const void* bytes, size_t length)
{
    std::string temp;
    const int fd = FileSystem_OpenTemp(path, &temp);
    if (fd < 0) return false;
    const bool written = FileSystem_WriteAll(fd, bytes, length);
    return FileSystem_CommitTemp(fd, temp, path, written);
}

bool FileSystem_MakeFolder(const char* path, uint32_t mode, bool* alreadyExists, uint32_t* error)
{
    if (alreadyExists) *alreadyExists = false;
    if (mkdir(path, mode_t(mode)) == 0) return true;
    const int e = errno;
    if (error) *error = uint32_t(e);
    if (e == EEXIST && alreadyExists) {
        struct stat st;
        *alreadyExists = lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

bool FileSystem_SetMode(const char* path, uint32_t mode)
{
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) return false;
    return chmod(path, mode_t(mode)) == 0;
}

bool FileSystem_RemoveFile(const char* path) { return path && unlink(path) == 0; }
bool FileSystem_RemoveFolder(const char* path) { return path && rmdir(path) == 0; }

int FileSystem_Rename(const char* from, const char* to)
{
    if (!from || !to) return EINVAL;
    return rename(from, to) == 0 ? 0 : errno;
}

bool FileSystem_DeleteTree(const char* path)
{
    if (!path || !*path) return false;
    struct stat st;
    if (lstat(path, &st) != 0) return false;
    // A link is removed as a link; what it points to is not ours to delete.
    if (S_ISLNK(st.st_mode)) return unlink(path) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    const bool ok = DeleteEntryAt(parentFd, name.c_str(), 0);
    CloseKeepErrno(parentFd);
    return ok;
}

bool FileSystem_List(const char* folder, std::vector<std::string>* names)
{
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names->push_back(e->d_name);
    }
    closedir(dir);
    return true;
}

bool FileSystem_Match(const char* pattern, const char* name)
{
    if (!pattern || !name) return false;
    if (std::strcmp(pattern, "*.*") == 0) return true;
    return fnmatch(pattern, name, 0) == 0;
}

std::string FileSystem_FindIgnoringCase(const std::string& root, const std::string& relative)
{
    std::string at = root;
    if (at.empty()) return {};
    if (at.back() != '/') at += '/';
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t next = relative.find('/', pos);
        if (next == std::string::npos) next = relative.size();
        const std::string part = relative.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string found;
        struct stat st;
        if (lstat((at + part).c_str(), &st) == 0) {
            found = part;
        } else {
            std::vector<std::string> names;
            if (!FileSystem_List(at.c_str(), &names)) return {};
            for (const std::string& n : names) {
                if (n.size() == part.size() && strcasecmp(n.c_str(), part.c_str()) == 0) {
                    found = n;
                    break;
                }
            }
        }
        if (found.empty()) return {};
        at += found;
        if (pos < relative.size() + 1 && next < relative.size()) at += '/';
    }
    return at;
}

std::string FileSystem_CurrentFolder()
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return {};
    std::string s(buf);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string FileSystem_TempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string s = (t && t[0] == '/') ? t : "/tmp";
    if (s.back() != '/') s += '/';
    return s;
}

std::string FileSystem_CacheBase()
{
    const char* x = std::getenv("XDG_CACHE_HOME");
    if (x && x[0] == '/') return x;
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return std::string(h) + "/.cache";
    return {};
}

std::string FileSystem_ExecutablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

bool FileSystem_Close(int fd) { return close(fd) == 0; }
