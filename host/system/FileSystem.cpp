// File-system calls over POSIX.
#include "host/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

FileSystemEntry FromStat(int dir, const char* name, const struct stat& st, bool isLink)
{
    FileSystemEntry e;
    e.exists = true;
    e.isLink = isLink;
    e.isFolder = S_ISDIR(st.st_mode) && !isLink;
    e.isRegular = S_ISREG(st.st_mode) && !isLink;
    e.mode = uint32_t(st.st_mode & 07777);
    e.size = st.st_size > 0 ? uint64_t(st.st_size) : 0;
    e.ownedByUs = st.st_uid == geteuid();
    e.writable = !isLink && faccessat(dir, name, W_OK, 0) == 0;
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

// ---- confined folders ----
//
// Paths strictly below a confined root are reached from a descriptor of the root one folder at a
// time, never through a symbolic link: a link planted below the root (by another program, or left by
// an older version of the game) cannot lead a read, write, rename or deletion out of it. The root
// itself and the folders above it are the system's to resolve.

std::mutex s_confinedLock;
std::vector<std::string> s_confined;  // absolute, without a trailing '/'
std::atomic<bool> s_useOpenat2{true};

// The confined root that holds `path` strictly below it, and the part below; false when none does.
bool ConfinedSplit(const char* path, std::string* root, std::string* below)
{
    if (!path || path[0] != '/') return false;
    std::lock_guard<std::mutex> lock(s_confinedLock);
    const size_t length = std::strlen(path);
    for (const std::string& r : s_confined) {
        if (length <= r.size() + 1 || std::strncmp(path, r.c_str(), r.size()) != 0 || path[r.size()] != '/') continue;
        *root = r;
        *below = path + r.size() + 1;
        return true;
    }
    return false;
}

// Opens the folder `relative` (components separated by '/', possibly empty) below the open folder
// `rootFd` without following any link and without leaving it; -1 with errno set otherwise. Where the
// kernel has openat2, one call does it (RESOLVE_BENEATH, no links at all); else each component is
// opened from the one before with O_NOFOLLOW, and "." or ".." is refused.
int OpenFolderBeneath(int rootFd, const std::string& relative)
{
    if (relative.empty()) return fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    if (s_useOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return int(fd);
    }
    int at = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    size_t i = 0;
    while (at >= 0 && i < relative.size()) {
        size_t j = relative.find('/', i);
        if (j == std::string::npos) j = relative.size();
        const std::string part = relative.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") {
            CloseKeepErrno(at);
            errno = EXDEV;
            return -1;
        }
        const int next = openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        CloseKeepErrno(at);
        at = next;
    }
    return at;
}

// Where an operation on a path acts: the folder that holds its last component (`dir`) and that
// component (`name`). Below a confined root `dir` is a descriptor reached as above and the
// operation must not follow a link at `name` either (`confined`); elsewhere `dir` is AT_FDCWD and
// `name` the whole path.
class AtPath {
public:
    explicit AtPath(const char* path)
    {
        if (!path || !*path) {
            errno = ENOENT;
            return;
        }
        std::string root, below;
        if (!ConfinedSplit(path, &root, &below)) {
            name = path;
            ok = true;
            return;
        }
        confined = true;
        while (!below.empty() && below.back() == '/') below.pop_back();
        const size_t slash = below.find_last_of('/');
        name = slash == std::string::npos ? below : below.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            errno = EXDEV;
            return;
        }
        const int rootFd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0) return;
        dir = OpenFolderBeneath(rootFd, slash == std::string::npos ? std::string() : below.substr(0, slash));
        CloseKeepErrno(rootFd);
        ok = dir >= 0;
        if (!ok) dir = AT_FDCWD;
    }
    ~AtPath()
    {
        if (dir != AT_FDCWD) CloseKeepErrno(dir);
    }
    AtPath(const AtPath&) = delete;
    AtPath& operator=(const AtPath&) = delete;
    // O_NOFOLLOW where a link at `name` must not be followed (below a confined root), else 0.
    int NoFollowOpen() const { return confined ? O_NOFOLLOW : 0; }

    bool ok = false;
    bool confined = false;
    int dir = AT_FDCWD;
    std::string name;
};

// fopen's mode as open flags: "r", "w", "a" (or "x" for a new file only), each with "+", "b", "t".
bool ModeFlags(const char* mode, int* flags)
{
    if (!mode) return false;
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r': *flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return false;
    }
    if (std::strchr(mode, 'x')) *flags |= O_EXCL;
    return true;
}

}  // namespace

void FileSystem_SetConfinedRoots(const std::vector<std::string>& roots)
{
    std::lock_guard<std::mutex> lock(s_confinedLock);
    s_confined.clear();
    for (std::string r : roots) {
        while (r.size() > 1 && r.back() == '/') r.pop_back();
        if (r.size() > 1 && r[0] == '/') s_confined.push_back(r);
    }
}

void FileSystem_UseOpenat2(bool use) { s_useOpenat2.store(use); }

int FileSystem_Open(const char* path, const char* mode, bool* notRegular)
{
    if (notRegular) *notRegular = false;
    int flags = 0;
    if (!ModeFlags(mode, &flags)) {
        errno = EINVAL;
        return -1;
    }
    const AtPath at(path);
    if (!at.ok) return -1;
    // Without blocking: opening a FIFO would wait for its other end, some devices for a carrier.
    const int fd = openat(at.dir, at.name.c_str(), flags | at.NoFollowOpen() | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (notRegular) *notRegular = true;
        CloseKeepErrno(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

FILE* FileSystem_OpenStream(const char* path, const char* mode, bool* notRegular)
{
    const int fd = FileSystem_Open(path, mode, notRegular);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode);
    if (!f) CloseKeepErrno(fd);
    return f;
}

FileSystemEntry FileSystem_Stat(const char* path)
{
    const AtPath at(path);
    struct stat st;
    if (!at.ok || fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return FromStat(at.dir, at.name.c_str(), st, S_ISLNK(st.st_mode));
}

FileSystemEntry FileSystem_StatFollow(const char* path)
{
    const AtPath at(path);
    struct stat st;
    if (!at.ok || fstatat(at.dir, at.name.c_str(), &st, at.confined ? AT_SYMLINK_NOFOLLOW : 0) != 0) return {};
    // Below a confined root a link leads nowhere.
    if (at.confined && S_ISLNK(st.st_mode)) return {};
    return FromStat(at.dir, at.name.c_str(), st, false);
}

bool FileSystem_ReadWhole(const char* path, uint64_t maxSize, void* (*alloc)(size_t), void (*release)(void*),
                          uint8_t** data, size_t* size)
{
    if (!path || !alloc) return false;
    // A FIFO or device named by a script never stalls the runner: FileSystem_Open refuses it.
    const int fd = FileSystem_Open(path, "rb", nullptr);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) > maxSize) {
        close(fd);
        return false;
    }
    const size_t n = size_t(st.st_size);
    uint8_t* p = static_cast<uint8_t*>(alloc(n + 1));
    if (!p) {
        close(fd);
        return false;
    }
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
    // The temporary name is the final one with a suffix, unless the final name's last part is so
    // long that the suffix would pass the longest name a folder entry may have: then a short name
    // in the same folder, so that the rename stays within one file system.
    constexpr size_t kLongestEntryName = 255;
    constexpr size_t kLongestSuffix = 26;  // ".<pid>.<counter>.tmp"
    std::string base = path;
    const size_t slash = base.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (base.size() - start + kLongestSuffix > kLongestEntryName) base = base.substr(0, start) + ".kztemp";
    char suffix[64];
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(getpid()), s_tempCounter.fetch_add(1));
        *tempPath = base + suffix;
        const AtPath at(tempPath->c_str());
        if (!at.ok) return -1;
        const int fd = openat(at.dir, at.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
    if (ok) ok = FileSystem_Rename(tempPath.c_str(), path) == 0;
    if (!ok) FileSystem_RemoveFile(tempPath.c_str());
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
    const AtPath at(path);
    if (at.ok && mkdirat(at.dir, at.name.c_str(), mode_t(mode)) == 0) return true;
    const int e = errno;
    if (error) *error = uint32_t(e);
    if (e == EEXIST && alreadyExists && at.ok) {
        struct stat st;
        *alreadyExists = fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

bool FileSystem_SetMode(const char* path, uint32_t mode)
{
    const AtPath at(path);
    struct stat st;
    if (!at.ok || fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return false;
    return fchmodat(at.dir, at.name.c_str(), mode_t(mode), 0) == 0;
}

// Unlinking and renaming act on the entry itself, never on what a link names: only the folders on
// the way need the confined walk.
bool FileSystem_RemoveFile(const char* path)
{
    const AtPath at(path);
    return at.ok && unlinkat(at.dir, at.name.c_str(), 0) == 0;
}

bool FileSystem_RemoveFolder(const char* path)
{
    const AtPath at(path);
    return at.ok && unlinkat(at.dir, at.name.c_str(), AT_REMOVEDIR) == 0;
}

namespace {
// Both renames: the names resolved the same way; `replace` false refuses a new name that exists.
int RenameAt(const char* from, const char* to, bool replace)
{
    if (!from || !to) return EINVAL;
    const AtPath a(from);
    if (!a.ok) return errno ? errno : ENOENT;
    const AtPath b(to);
    if (!b.ok) return errno ? errno : ENOENT;
    if (replace) return renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str()) == 0 ? 0 : errno;
    if (renameat2(a.dir, a.name.c_str(), b.dir, b.name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse in the rename itself: look first.
    struct stat st;
    if (fstatat(b.dir, b.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str()) == 0 ? 0 : errno;
}
}  // namespace

int FileSystem_Rename(const char* from, const char* to) { return RenameAt(from, to, true); }

int FileSystem_RenameNoReplace(const char* from, const char* to) { return RenameAt(from, to, false); }

bool FileSystem_DeleteTree(const char* path)
{
    if (!path || !*path) return false;
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const AtPath at(p.c_str());
    if (!at.ok) return false;
    struct stat st;
    if (fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // A link is removed as a link; what it points to is not ours to delete.
    if (S_ISLNK(st.st_mode)) return unlinkat(at.dir, at.name.c_str(), 0) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
    if (at.confined) return DeleteEntryAt(at.dir, at.name.c_str(), 0);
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
    const AtPath at(folder);
    const int fd = at.ok ? openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | at.NoFollowOpen() | O_CLOEXEC) : -1;
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) close(fd);
        return false;
    }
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
    return fnmatch(pattern, name, FNM_CASEFOLD) == 0;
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
