#include "host/system/QuitSignal.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_pending = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction g_previous[2];
bool g_installed = false;

// Async-signal-safe: one store, or _exit.
void Handler(int signal)
{
    if (g_pending != 0) _exit(128 + signal);
    g_pending = signal;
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
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void QuitSignal_Uninstall()
{
    if (!g_installed) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

int QuitSignal_Pending() { return g_pending; }
void QuitSignal_Clear() { g_pending = 0; }
void QuitSignal_Raise(int signal) { g_pending = signal; }
