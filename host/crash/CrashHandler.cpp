#include "host/crash/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackSize = 64 * 1024;
constexpr int kMaxFrames = 64;

struct sigaction g_previous[kSignalCount];
bool g_installed = false;
int g_fd = 1;
bool g_writeDump = false;
char g_dumpFolder[1024];  // prepared at install time, ends with '/'
std::atomic<CrashScriptStackFn> g_scriptStack{nullptr};
std::atomic<CrashFailingFunctionFn> g_failingFunction{nullptr};
std::atomic<pid_t> g_crashTid{0};
// The main thread's alternate stack lives in static storage so installing needs no allocation later.
alignas(16) char g_mainAltStack[kAltStackSize];

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Both the report fd and, when open, the dump file get every line.
struct Out {
  int fd;
  int file;
  void Text(const char* s) const {
    Crash_WriteText(fd, s);
    if (file >= 0) Crash_WriteText(file, s);
  }
  void Hex(uint64_t v, int digits) const {
    Crash_WriteHex(fd, v, digits);
    if (file >= 0) Crash_WriteHex(file, v, digits);
  }
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Builds "<folder><uuid>.crash" from 16 random bytes (version 4 form) into out. Uses open/read only.
bool MakeDumpPath(char* out, size_t size, char* uuidOut) {
  unsigned char b[16] = {};
  const int r = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (r >= 0) {
    ssize_t got = read(r, b, sizeof b);
    (void)got;
    close(r);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char kHex[] = "0123456789abcdef";
  char* u = uuidOut;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *u++ = '-';
    *u++ = kHex[b[i] >> 4];
    *u++ = kHex[b[i] & 15];
  }
  *u = 0;
  const size_t folderLen = strlen(g_dumpFolder);
  const size_t need = folderLen + 36 + 6 + 1;
  if (need > size) return false;
  memcpy(out, g_dumpFolder, folderLen);
  memcpy(out + folderLen, uuidOut, 36);
  memcpy(out + folderLen + 36, ".crash", 7);
  return true;
}

[[noreturn]] void Report(int sig, const void* address);

void Handler(int sig, siginfo_t* info, void* /*context*/) { Report(sig, info ? info->si_addr : nullptr); }

// The report of a fatal signal (sig 0: a requested crash), then exit code 1.
[[noreturn]] void Report(int sig, const void* address) {
  // A fault while reporting (on this thread) ends the process at once; a fault on another thread
  // waits, so it does not print over the first report, until the first one exits.
  const pid_t self = gettid();
  pid_t expected = 0;
  if (!g_crashTid.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      Crash_WriteText(g_fd, "\nFault while writing the crash report\n");
      _exit(1);
    }
    for (;;) pause();
  }
  Out out{g_fd, -1};
  char path[1100];
  char uuid[40];
  if (g_writeDump && g_dumpFolder[0]) {
    Crash_WriteText(g_fd, "CreateMiniDump called...\n");
    if (MakeDumpPath(path, sizeof path, uuid)) {
      Crash_WriteText(g_fd, "minidump - ");
      Crash_WriteText(g_fd, uuid);
      Crash_WriteText(g_fd, "\n");
      mkdir(g_dumpFolder, 0755);  // one level; an existing folder is fine
      out.file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out.file < 0) {
        Crash_WriteText(g_fd, "CreateFile ");
        Crash_WriteText(g_fd, path);
        Crash_WriteText(g_fd, " failed. Error: ");
        Crash_WriteDecimal(g_fd, errno);
        Crash_WriteText(g_fd, " \n");
      }
    }
  }

  out.Text("\n");
  out.Text("Exception detected during headless!\n");
  out.Text("VXL stack frame is!\n");
  if (CrashScriptStackFn fn = g_scriptStack.load()) {
    fn(g_fd);
    if (out.file >= 0) fn(out.file);
  }
  if (CrashFailingFunctionFn fn = g_failingFunction.load()) {
    if (const char* name = fn()) {
      out.Text("Failing function is\n");
      out.Text(name);
      out.Text("\n");
    }
  }
  // The report is written here directly rather than through the script error dialog: the script
  // runtime may be the thing that crashed.
  out.Text("Exception happened code=");
  out.Hex(static_cast<uint64_t>(sig), 8);
  out.Text(" address=0x");
  out.Hex(reinterpret_cast<uintptr_t>(address), 1);
  out.Text(" (");
  out.Text(sig ? SignalName(sig) : "CrashNow");
  out.Text(")\nNative backtrace:\n");
  void* frames[kMaxFrames];
  const int n = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, n, g_fd);
  if (out.file >= 0) {
    backtrace_symbols_fd(frames, n, out.file);
    close(out.file);
    Crash_WriteText(g_fd, "Minidump created.\n");
    Crash_WriteText(g_fd, "Minidump filepath is ");
    Crash_WriteText(g_fd, path);
    Crash_WriteText(g_fd, ".\n");
  }
  _exit(1);
}

void SetAltStack(void* mem, size_t size) {
  stack_t ss{};
  ss.ss_sp = mem;
  ss.ss_size = size;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

}  // namespace

void Crash_WriteText(int fd, const char* text) {
  if (text) WriteAll(fd, text, strlen(text));
}

void Crash_WriteDecimal(int fd, int64_t value) {
  char buf[24];
  int i = sizeof buf;
  const bool neg = value < 0;
  uint64_t v = neg ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (neg) buf[--i] = '-';
  WriteAll(fd, buf + i, sizeof buf - static_cast<size_t>(i));
}

void Crash_WriteHex(int fd, uint64_t value, int minDigits) {
  static const char kHex[] = "0123456789abcdef";
  char buf[16];
  int i = sizeof buf;
  do {
    buf[--i] = kHex[value & 15];
    value >>= 4;
  } while (value != 0 && i > 0);
  while (static_cast<int>(sizeof buf) - i < minDigits && i > 0) buf[--i] = '0';
  WriteAll(fd, buf + i, sizeof buf - static_cast<size_t>(i));
}

namespace {

// A thread's own alternate stack, switched off and freed when the thread ends (threads such as job
// workers come and go, so the stacks must not pile up).
struct ThreadAltStack {
  char* mem = nullptr;
  ~ThreadAltStack() {
    if (!mem) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    free(mem);
  }
};

}  // namespace

void Crash_PrepareThread() {
  thread_local ThreadAltStack stack;
  if (!stack.mem) {
    stack.mem = static_cast<char*>(malloc(kAltStackSize));
    if (stack.mem) SetAltStack(stack.mem, kAltStackSize);
  }
}

bool Crash_Install(const CrashOptions& options) {
  g_fd = options.fd;
  g_writeDump = options.writeDump;
  g_dumpFolder[0] = 0;
  if (options.dumpFolder && options.dumpFolder[0]) {
    const size_t len = strlen(options.dumpFolder);
    if (len + 2 < sizeof g_dumpFolder) {
      memcpy(g_dumpFolder, options.dumpFolder, len + 1);
      if (g_dumpFolder[len - 1] != '/') {
        g_dumpFolder[len] = '/';
        g_dumpFolder[len + 1] = 0;
      }
    }
  }
  // The first backtrace() call loads the unwinder (dlopen, malloc); do it now, not in the handler.
  void* warm[2];
  backtrace(warm, 2);

  if (g_installed) return true;
  SetAltStack(g_mainAltStack, sizeof g_mainAltStack);
  struct sigaction sa{};
  sa.sa_sigaction = &Handler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;  // a nested fault re-enters and exits
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (sigaction(kSignals[i], &sa, &g_previous[i]) != 0) {
      for (int j = 0; j < i; ++j) sigaction(kSignals[j], &g_previous[j], nullptr);
      return false;
    }
  }
  g_installed = true;
  return true;
}

void Crash_Uninstall() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

void Crash_Now() { Report(0, nullptr); }

void Crash_SetScriptStackWriter(CrashScriptStackFn fn) { g_scriptStack.store(fn); }
void Crash_SetFailingFunction(CrashFailingFunctionFn fn) { g_failingFunction.store(fn); }
