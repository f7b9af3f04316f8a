// Dialogs through the desktop's dialog program (see DialogChooser.h).
#include "host/dialog/DialogChooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/dialog/Dialog.h"

// Handed to posix_spawn so that the dialog program inherits this process's environment, where it
// finds its display settings.
extern char** environ;

namespace {

// The limit is tested before a block is added, so the kept output can pass it by almost one read
// buffer. Reading goes on beyond the limit with the data dropped, because a program facing a full
// pipe would block and not exit.
constexpr size_t kMaxOutput = 64 * 1024;

// Gives the full path of the first match in PATH order, or an empty string when PATH is unset or
// has no match.
std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    const std::string all = path;
    size_t start = 0;
    // The test is <= so that the last entry is handled like the others. For "/usr/bin:/bin", 13
    // characters long, start goes 0, 9, 14, and 14 ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string dir = all.substr(start, end - start);
        // Empty and relative entries depend on the current folder, so only absolute ones are
        // searched.
        if (!dir.empty() && dir[0] == '/') {
            const std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return std::string();
}

// Starts the program with its standard output on a pipe; the read end in *readFd.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args, int* readFd)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the started program. The copy that dup2 makes as
    // descriptor 1 does not carry the flag, so standard output alone stays connected.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The array only borrows the characters of path and args, which must stay unchanged until
    // posix_spawn returns. The null at the end marks where the list stops.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or its reads would not see end of file after the program
    // exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

// A program ended by a signal gets 128 plus the signal number, for example 143 for SIGTERM (15).
// That is never 0, so it does not pass for OK.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0); }

// Runs the program to its end: its exit code and output.
int RunModal(const std::string& path, const std::vector<std::string>& args, std::string* output)
{
    int fd = -1;
    const pid_t pid = Spawn(path, args, &fd);
    if (pid < 0) return -1;
    char buffer[1024];
    ssize_t n;
    // The pipe is read to its end before waitpid. The other order could hang, with the program
    // waiting for room in the pipe and this process waiting for the program.
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (output->size() < kMaxOutput) output->append(buffer, size_t(n));
    }
    close(fd);
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the program is reaped and leaves no
    // zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitCode(status);
}

std::string StripNewline(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A typed answer is kept to 4,096 UTF-16 units (characters past the basic plane count two), cut
// before the first character that would pass the limit.
std::string CutTypedText(std::string s)
{
    // Counts on the UTF-8 lead bytes: one from 0xF0 up starts a four-byte character and adds 2,
    // the others add 1. After 4,095 plain letters such a character brings the count to 4,097, so
    // the text is cut at its lead byte and ends with the 4,095 letters.
    constexpr size_t kMaxUnits = 4096;
    size_t units = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
        if (units > kMaxUnits) {
            s.resize(i);
            break;
        }
    }
    return s;
}

// A default text goes in through a buffer of 8,194 bytes: at most 8,193 bytes of it, cut before a
// character that would pass them.
std::string CutDefaultText(const std::string& s)
{
    constexpr size_t kMaxBytes = 8193;
    if (s.size() <= kMaxBytes) return s;
    // s[end] is the first byte to be dropped. If a three-byte character sits at 8,192 to 8,194,
    // end steps back from 8,193 to its lead byte at 8,192, and the whole character goes.
    size_t end = kMaxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// Splits the filter at '|' and pairs the pieces up, with the patterns separated by spaces as both
// dialog programs expect. "Saves|*.sav;*.bak|All files|*.*" gives ("Saves", "*.sav *.bak") and
// ("All files", "*.*").
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos) end = filter.size();
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // A description left over at the end without a pattern is dropped, and so is a pair whose
    // pattern is empty.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!patterns.empty()) pairs.emplace_back(parts[i], patterns);
    }
    return pairs;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    // The slash at the end tells the chooser to open inside the folder instead of selecting the
    // folder in its parent.
    if (name.empty()) return folder.back() == '/' ? folder : folder + "/";
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// zenity is preferred when both are installed. The result is the bare program name, which the
// argument and answer functions compare against; *path receives the file to run and is left alone
// when nothing is found.
std::string Dialog_ChooserProgram(std::string* path)
{
    if (!Dialog_UsesSystemBoxes()) return std::string();
    for (const char* program : {"zenity", "kdialog"}) {
        std::string found = FindOnPath(program);
        if (!found.empty()) {
            if (path) *path = found;
            return program;
        }
    }
    return std::string();
}

std::vector<std::string> Dialog_ChooserArguments(const std::string& program, DialogKind kind, const DialogTexts& t)
{
    // Options take their values in the "--name=value" form, so a text that begins with '-' can
    // never be read as an option of its own.
    if (program == "zenity") {
        switch (kind) {
        case DialogKind::kInput:
            return {"--entry", "--title=" + t.caption, "--text=" + t.prompt, "--entry-text=" + CutDefaultText(t.defaultText)};
        case DialogKind::kQuestion:
            // Without --no-markup zenity would read '<' and '&' in the text as markup.
            return {"--question", "--no-markup", "--title=" + t.caption, "--text=" + t.prompt, "--ok-label=Yes",
                    "--cancel-label=No"};
        case DialogKind::kMessage:
            return {"--info", "--no-markup", "--title=" + t.caption, "--text=" + t.prompt};
        case DialogKind::kLogin:
            // With both options zenity prints the user name and the password on one line with '|'
            // between them, the form Dialog_ParseAnswer splits.
            return {"--password", "--username", "--title=Login"};
        }
    } else if (program == "kdialog") {
        switch (kind) {
        case DialogKind::kInput:
            return {"--title", t.caption, "--inputbox", t.prompt, CutDefaultText(t.defaultText)};
        case DialogKind::kQuestion:
            return {"--title", t.caption, "--yesno", t.prompt};
        case DialogKind::kMessage:
            return {"--title", t.caption, "--msgbox", t.prompt};
        case DialogKind::kLogin:
            // The empty list makes Dialog_StartAsync return null before anything is started.
            return {};  // no form with a user name and a password
        }
    }
    return {};
}

std::vector<std::string> Dialog_FileChooserArguments(const std::string& program, bool save, const std::string& filter,
                                                     const std::string& defaultName, const std::string& folder,
                                                     const std::string& title)
{
    const auto pairs = FilterPairs(filter);
    const std::string start = JoinPath(folder, defaultName);
    std::vector<std::string> args;
    if (program == "zenity") {
        args = {"--file-selection"};
        if (save) {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        if (!title.empty()) args.push_back("--title=" + title);
        if (!start.empty()) args.push_back("--filename=" + start);
        for (const auto& p : pairs) args.push_back("--file-filter=" + p.first + " | " + p.second);
    } else if (program == "kdialog") {
        if (!title.empty()) {
            args.push_back("--title");
            args.push_back(title);
        }
        args.push_back(save ? "--getsavefilename" : "--getopenfilename");
        // kdialog takes the starting place as a positional argument ahead of the filter, so it has
        // to be filled even when there is none.
        args.push_back(start.empty() ? "." : start);
        std::string list;
        // kdialog wants the patterns first and one filter per line, such as "*.sav *.bak|Saves",
        // the reverse of the order used for zenity above.
        for (const auto& p : pairs) list += (list.empty() ? "" : "\n") + p.second + "|" + p.first;
        if (!list.empty()) args.push_back(list);
    }
    return args;
}

// In "Saves|*.sav|All files|*.*" the bar is at 5, the dot at 7 and the end at 11, which leaves
// "sav". "All files|*.*" leaves "*", a wildcard, and so gives an empty string.
std::string Dialog_DefaultExtension(const std::string& filter)
{
    const size_t bar = filter.find('|');
    if (bar == std::string::npos) return std::string();
    const size_t dot = filter.find('.', bar + 1);
    if (dot == std::string::npos) return std::string();
    const size_t end = filter.find_first_of(";|", dot + 1);
    std::string ext = filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
    if (ext.find_first_of("*?") != std::string::npos) return std::string();
    return ext;
}

DialogAnswer Dialog_ParseAnswer(const std::string& program, DialogKind kind, int exitCode, const std::string& output)
{
    DialogAnswer a;
    // Any code but 0 counts as Cancel, including the -1 that RunModal returns when the program
    // could not be started.
    a.ok = exitCode == 0;
    switch (kind) {
    case DialogKind::kInput:
        if (a.ok) a.text = CutTypedText(StripNewline(output));
        break;
    case DialogKind::kQuestion:
        break;
    case DialogKind::kMessage:
        a.ok = true;  // a message can only be acknowledged
        break;
    case DialogKind::kLogin:
        if (a.ok && program == "zenity") {
            const std::string line = StripNewline(output);
            const size_t bar = line.find('|');
            // Only the first '|' separates, so a password may contain more of them: "user|a|b"
            // gives "user" and "a|b". With no '|' at all, the whole line is the user name and the
            // password is empty.
            a.text = CutTypedText(line.substr(0, bar));
            a.password = CutTypedText(bar == std::string::npos ? std::string() : line.substr(bar + 1));
        } else {
            a.ok = false;
        }
        break;
    }
    return a;
}

bool Dialog_InputQuery(const DialogTexts& texts, std::string* answer)
{
    std::string path;
    const std::string program = Dialog_ChooserProgram(&path);
    if (program.empty()) return false;
    std::string output;
    const int code = RunModal(path, Dialog_ChooserArguments(program, DialogKind::kInput, texts), &output);
    const DialogAnswer a = Dialog_ParseAnswer(program, DialogKind::kInput, code, output);
    // On Cancel the caller's string keeps its earlier value.
    if (a.ok && answer) *answer = a.text;
    return a.ok;
}

bool Dialog_AskQuestion(const DialogTexts& texts)
{
    std::string path;
    const std::string program = Dialog_ChooserProgram(&path);
    if (program.empty()) return false;
    std::string output;
    return RunModal(path, Dialog_ChooserArguments(program, DialogKind::kQuestion, texts), &output) == 0;
}

std::string Dialog_AskFileName(bool save, const std::string& filter, const std::string& defaultName,
                               const std::string& folder, const std::string& title)
{
    std::string path;
    const std::string program = Dialog_ChooserProgram(&path);
    if (program.empty()) return std::string();
    std::string output;
    const int code =
        RunModal(path, Dialog_FileChooserArguments(program, save, filter, defaultName, folder, title), &output);
    if (code != 0) return std::string();
    std::string chosen = StripNewline(output);
    if (save && !chosen.empty()) {
        const std::string ext = Dialog_DefaultExtension(filter);
        const size_t slash = chosen.find_last_of('/');
        // Only the part after the last slash is searched for a dot, so one in a folder name does
        // not count: "/data/v1.2/game" with the extension "sav" becomes "/data/v1.2/game.sav".
        const std::string base = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
        if (!ext.empty() && base.find('.') == std::string::npos) chosen += "." + ext;
    }
    return chosen;
}

// ---- dialogs in the background ----

class CDialogProcess {
public:
    std::string program;
    DialogKind kind = DialogKind::kInput;
    // A pid of -1 means there is no process left to wait for, and an fd of -1 that the pipe is
    // closed. Polling and closing both test these before using them.
    pid_t pid = -1;
    int fd = -1;
    std::string output;
};

// The caller owns the returned object and must pass it to Dialog_CloseAsync, also after the dialog
// has finished.
CDialogProcess* Dialog_StartAsync(DialogKind kind, const DialogTexts& texts)
{
    std::string path;
    const std::string program = Dialog_ChooserProgram(&path);
    if (program.empty()) return nullptr;
    const std::vector<std::string> args = Dialog_ChooserArguments(program, kind, texts);
    if (args.empty()) return nullptr;
    int fd = -1;
    const pid_t pid = Spawn(path, args, &fd);
    if (pid < 0) return nullptr;
    // Polling must return at once while the dialog is open; with a blocking pipe its read would
    // wait for the user.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    CDialogProcess* d = new CDialogProcess();
    d->program = program;
    d->kind = kind;
    d->pid = pid;
    d->fd = fd;
    return d;
}

// Collects the waiting output, then checks whether the program has ended. Use the answer from the
// first call that returns true: pid is -1 after that, and a later call parses the output with exit
// code 1.
bool Dialog_PollAsync(CDialogProcess* d, DialogAnswer* answer)
{
    if (!d) return false;
    char buffer[1024];
    for (;;) {
        const ssize_t n = d->fd >= 0 ? read(d->fd, buffer, sizeof buffer) : 0;
        if (n > 0) {
            if (d->output.size() < kMaxOutput) d->output.append(buffer, size_t(n));
            continue;
        }
        // End of file closes the pipe here. A read that fails, as it does when nothing is waiting
        // yet, leaves it open for the next poll.
        if (n == 0 && d->fd >= 0) {
            close(d->fd);
            d->fd = -1;
        }
        break;
    }
    int status = 0;
    const pid_t r = d->pid > 0 ? waitpid(d->pid, &status, WNOHANG) : -1;
    // Zero means the program is still running, even if it has already closed its output.
    if (r == 0) return false;
    // The program has ended (or cannot be waited for): whatever it wrote is its answer.
    if (d->fd >= 0) {
        // The program may have written its answer after the loop above and before waitpid saw it
        // end, so the pipe is emptied once more.
        ssize_t n;
        while ((n = read(d->fd, buffer, sizeof buffer)) > 0)
            if (d->output.size() < kMaxOutput) d->output.append(buffer, size_t(n));
        close(d->fd);
        d->fd = -1;
    }
    d->pid = -1;
    if (answer) *answer = Dialog_ParseAnswer(d->program, d->kind, r > 0 ? ExitCode(status) : 1, d->output);
    return true;
}

void Dialog_CloseAsync(CDialogProcess* d)
{
    if (!d) return;
    // The test matters, as kill with -1 would signal every process this one may signal. After
    // SIGTERM the wait reaps the program.
    if (d->pid > 0) {
        kill(d->pid, SIGTERM);
        int status = 0;
        while (waitpid(d->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (d->fd >= 0) close(d->fd);
    delete d;
}
