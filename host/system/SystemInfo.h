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
};
// Whether any interface that is not the loopback is up with an IPv4 or IPv6 address.
bool System_IsNetworkUpFrom(const std::vector<SystemInterface>& interfaces);
bool System_IsNetworkUp();

// Hands the URL to "xdg-open" as its one argument (no shell); the child is reaped in the
// background. False when it cannot be started.
bool System_OpenInBrowser(const std::string& url);
