#include "host/system/QuitSignal.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_graceSeconds = kQuitGraceSeconds;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGALRM};
struct sigaction g_previous[3];
bool g_installed = false;

// Async-signal-safe: one store and the grace timer, or _exit. SIGALRM is the grace timer running
// out: the request was not honoured in time.
void Handler(int signal)
{
    if (signal == SIGALRM) {
        if (g_pending != 0) _exit(128 + g_pending);
        return;
    }
    if (g_pending != 0) _exit(128 + signal);
    g_pending = signal;
    alarm(unsigned(g_graceSeconds));
}

}  // namespace

void QuitSignal_Install()
{
    if (g_installed) return;
    struct sigaction sa {};
    sa.sa_handler = &Handler;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking wait is interrupted so the loop around it sees the request soon.
    sa.sa_flags = 0;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void QuitSignal_Uninstall()
{
    if (!g_installed) return;
    // A request being honoured keeps its grace timer through the shutdown that follows.
    const int restore = g_pending != 0 ? 2 : 3;
    for (int i = 0; i < restore; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

int QuitSignal_Pending() { return g_pending; }
void QuitSignal_Clear()
{
    if (g_pending != 0) alarm(0);
    g_pending = 0;
}
void QuitSignal_Raise(int signal) { g_pending = signal; }
void QuitSignal_SetGraceSeconds(unsigned seconds) { g_graceSeconds = sig_atomic_t(seconds ? seconds : 1); }
