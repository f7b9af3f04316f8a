#include "runner/platform/GameFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/run/Console.h"

namespace {

std::string s_savePrefix;

// Splits an at-sign name into its parts; false when a part is empty, "." or "..", or the name holds
// no '@' (nothing to move).
bool SplitName(const char* name, std::vector<std::string>* parts)
{
    if (!std::strchr(name, '@')) return false;
    std::string part;
    for (const char* p = name;; ++p) {
        if (*p == '@' || *p == 0) {
            if (part.empty() || part == "." || part == "..") return false;
            parts->push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return parts->size() >= 2;
}

// Moves one file: opens (or creates) each folder step below dirFd without following links, then
// renames without replacing an existing entry.
bool MoveOne(int dirFd, const char* name, const std::vector<std::string>& parts)
{
    int cur = dup(dirFd);
    if (cur < 0) return false;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        if (mkdirat(cur, parts[k].c_str(), 0755) != 0 && errno != EEXIST) {
            close(cur);
            return false;
        }
        int next = openat(cur, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(cur);
        if (next < 0) return false;
        cur = next;
    }
    bool ok = renameat2(dirFd, name, cur, parts.back().c_str(), RENAME_NOREPLACE) == 0;
    if (!ok && errno == EINVAL) {
        // A file system without no-replace renames: a hard link fails on an existing target too.
        ok = linkat(dirFd, name, cur, parts.back().c_str(), 0) == 0 && unlinkat(dirFd, name, 0) == 0;
    }
    close(cur);
    return ok;
}

}  // namespace

int GameFolders_MoveAtSignFiles(const char* folder)
{
    if (!folder || !folder[0]) return 0;
    int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // Names are collected first: renaming while the folder is read could show an entry twice.
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(dup(dirFd))) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;  // hidden
            if (std::strchr(e->d_name, '@')) names.push_back(e->d_name);
        }
        closedir(dir);
    }
    int moved = 0;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;          // folders, links, devices keep their names
        if (!(st.st_mode & S_IWUSR)) continue;       // read-only
        std::vector<std::string> parts;
        if (!SplitName(name.c_str(), &parts)) continue;
        if (MoveOne(dirFd, name.c_str(), parts)) ++moved;
    }
    close(dirFd);
    return moved;
}

bool GameFolders_IsPlainName(const char* name)
{
    if (!name || !name[0]) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !std::strpbrk(name, "/\\");
}

const std::string& GameFolders_GetSavePrefix(const char* saveFolderName)
{
    if (!s_savePrefix.empty() || !GameFolders_IsPlainName(saveFolderName)) return s_savePrefix;
    const std::string name = saveFolderName;
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return s_savePrefix;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    s_savePrefix = base + "/" + name + "/";
    KZ_DEBUG_PRINTF("SavePrePend = %s\n", s_savePrefix.c_str());
    return s_savePrefix;
}

void GameFolders_ResetSavePrefix() { s_savePrefix.clear(); }
