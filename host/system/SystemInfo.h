// What the runner may ask about the machine it runs on: screen density, the user's language and
// region, whether a network is up, and opening a URL in the user's browser.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Dots per inch of the first display (horizontal or vertical); 96 when it cannot be known (no
// video subsystem, headless runs).
float System_GetDpi(bool horizontal);
// The user's preferred language (ISO 639, lower case, such as "pt") and region (ISO 3166, such
// as "BR") from the locale settings; "en" and "" when the settings name none.
std::string System_GetLanguage();
std::string System_GetRegion();

// One network interface as the connectivity test sees it.
struct SystemInterface {
    bool up = false;        // administratively up and running
    bool loopback = false;
    int family = 0;         // AF_INET, AF_INET6, or another family
    uint32_t index = 0;     // the interface's index (0 when it has none)
    bool linkLocal6 = false; // the address is an IPv6 link-local one (fe80::/10)
};
// One record per address of every interface (getifaddrs), in the system's order.
std::vector<SystemInterface> System_ListInterfaces();
// Whether any interface that is not the loopback is up with an IPv4 or IPv6 address.
bool System_IsNetworkUpFrom(const std::vector<SystemInterface>& interfaces);
bool System_IsNetworkUp();

// Hands the URL to "xdg-open" as its one argument (no shell); the child is reaped in the
// background. False when it cannot be started.
bool System_OpenInBrowser(const std::string& url);
