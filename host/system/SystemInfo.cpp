// Machine queries over SDL and the C library (see SystemInfo.h).
#include "host/system/SystemInfo.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// The first preferred locale's language or region, when it reads as one.
std::string Locale(bool region)
{
    // `out` is a copy, so the SDL list can be freed before the text is checked.
    std::string out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    const char* text = region ? locales[0].country : locales[0].language;
    if (text) out = text;
    SDL_free(locales);
    // "pt" and "BR" pass; "zh_Hans" fails on the underscore, and so does anything over 8
    // characters. Refused text becomes empty, which lets System_GetLanguage fall back to "en".
    bool plain = !out.empty() && out.size() <= 8;
    for (char c : out)
        if (!std::isalnum((unsigned char)c)) plain = false;
    if (!plain) return std::string();
    for (char& c : out) c = char(region ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
    return out;
}

}  // namespace

float System_GetDpi(bool horizontal)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 96.0f;
    float d = 0, h = 0, v = 0;
    if (SDL_GetDisplayDPI(0, &d, &h, &v) != 0) return 96.0f;
    const float dpi = horizontal ? h : v;
    // A display that reports zero density gets the default as well.
    return dpi > 0 ? dpi : 96.0f;
}

std::string System_GetLanguage()
{
    const std::string l = Locale(false);
    return l.empty() ? "en" : l;
}

std::string System_GetRegion() { return Locale(true); }

bool System_IsNetworkUpFrom(const std::vector<SystemInterface>& interfaces)
{
    for (const SystemInterface& i : interfaces)
        if (i.up && !i.loopback && (i.family == AF_INET || i.family == AF_INET6)) return true;
    return false;
}

std::vector<SystemInterface> System_ListInterfaces()
{
    std::vector<SystemInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return interfaces;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        SystemInterface i;
        i.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // An interface may come without an address; family 0 then keeps it out of the connectivity
        // test and the IPv6 branch below.
        i.family = a->ifa_addr ? a->ifa_addr->sa_family : 0;
        i.index = a->ifa_name ? if_nametoindex(a->ifa_name) : 0;
        if (i.family == AF_INET6) {
            const uint8_t* b = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr.s6_addr;
            // Compares the top ten bits: the whole first byte, then the upper two bits of the
            // second. fe80 to febf match, fec0 does not.
            i.linkLocal6 = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
        }
        interfaces.push_back(i);
    }
    freeifaddrs(list);
    return interfaces;
}

bool System_IsNetworkUp() { return System_IsNetworkUpFrom(System_ListInterfaces()); }

bool System_OpenInBrowser(const std::string& url)
{
    char program[] = "xdg-open";
    // argv takes writable strings, hence the local copies of both texts.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = -1;
    // The program is searched for in PATH. True means the child started, not that a page opened.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The browser outlives the runner's interest: only the child's exit status is collected.
    std::thread([pid] {
        // The pid is captured by value because the caller's frame is gone by now. Without this
        // wait the ended child would stay a zombie; a wait cut short by a signal is repeated.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
