/*
 * Lets the user pick a file by running zenity, or else kdialog, as a child process and reading the
 * path it prints. Dialog_AskOpenFile checks that dialogs may be shown, finds a program on PATH and
 * passes it to RunChooser, which blocks until the chooser ends. An empty string covers cancelling,
 * a failed start and an answer that is not a regular file. If no chooser can be used, the prompt
 * goes out through Dialog_ShowMessage and the result is empty.
 */
#include "host/dialog/DialogOpenFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dialog/Dialog.h"

namespace {

// The first of the names that is an executable file on PATH.
std::string FindDialogProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        // Entries that are not absolute are passed over, so the current folder is not searched
        // through PATH.
        if (!dir.empty() && dir[0] == '/') {
            std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return std::string();
}

// Runs the chooser with a fixed argument vector (no shell) and reads its answer from a pipe.
std::string RunChooser(const std::string& program, const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0) return std::string();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string();
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the parent's exit handlers
        // or flushing its copied stdio buffers, and the parent turns 127 into an empty answer.
        _exit(127);
    }
    // While the parent held this end open, its reads could not reach end of file.
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 && out.size() < 8192) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Only an existing regular file is an answer.
    struct stat st;
    if (out.empty() || stat(out.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return out;
}

}  // namespace

std::string Dialog_AskOpenFile(const char* title, const char* prompt)
{
    const std::string caption = title ? title : "";
    if (Dialog_UsesSystemBoxes()) {
        std::string zenity = FindDialogProgram("zenity");
        if (!zenity.empty()) return RunChooser(zenity, {"--file-selection", "--title=" + caption});
        std::string kdialog = FindDialogProgram("kdialog");
        if (!kdialog.empty()) return RunChooser(kdialog, {"--getopenfilename", ".", "*", "--title", caption});
    }
    Dialog_ShowMessage(caption.c_str(), prompt ? prompt : "");
    return std::string();
}
