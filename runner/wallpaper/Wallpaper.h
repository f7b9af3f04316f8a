// The live-wallpaper link: a game running as a desktop wallpaper tells a companion program on the
// same machine which settings it has (wallpaper_set_config) and which data it wants
// (wallpaper_set_subscriptions); the companion answers with changed settings and subscription
// data, which scripts read through wallpaper_config and wallpaper_subscription_data after the
// other-events 79 (settings) and 81 (data).
//
// The link is one TCP connection to 127.0.0.1 (the name "localhost"), port 38183 unless the
// settings move it. Every message in either direction is a frame: a u32 little-endian length n,
// then n bytes of JSON text. The runner pings every 10 s; a ping it cannot write drops the
// connection, and the next interval connects again.
//
// Main thread only; the companion socket is not in the socket table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/value/RValue.h"

class kzSocket;

// ---- the companion's frames ----

// Collects the bytes of the companion's stream and hands out whole messages. A message split across
// reads waits for its rest; a frame that announces more than the cap is refused (the stream cannot
// be resynchronised after it).
class CompanionFrameReader {
public:
    explicit CompanionFrameReader(uint32_t cap) : m_cap(cap) {}
    // Appends received bytes; false once a frame announces more than the cap (nothing is kept
    // then, and nothing more is taken until Clear).
    bool Append(const uint8_t* data, int32_t size);
    // The next whole message's text, taken off the front; false when none is whole yet.
    bool Next(std::string* message);
    void Clear();
    size_t Pending() const { return m_bytes.size() - m_start; }
    // A frame announced more than the cap: the stream cannot be followed past it.
    bool Refused() const { return m_refused; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_start = 0;   // bytes before it were handed out
    uint32_t m_cap;
    bool m_refused = false;
};

// ---- the connection ----

class NetworkManager {
public:
    static constexpr int32_t kBufferSize = 65536;
    static constexpr int64_t kPingInterval = 10000000;  // microseconds
    // The most bytes one companion message may hold.
    static constexpr uint32_t kMessageCap = 16u * 1024 * 1024;

    // Makes the single instance and connects (start-up, live-wallpaper mode only).
    static void Create();
    // The instance, or null outside live-wallpaper mode.
    static NetworkManager* Get();
    // Closes the link and frees the instance.
    static void Destroy();

    ~NetworkManager();
    // Once a frame, after the particles: the ping (connecting when there is no link), then every
    // whole message that arrived.
    void Process();
    // Sends one frame of the bytes; -1 without a connection, else the write's result.
    int32_t Send(const void* data, int32_t size);
    void Connect();
    void HandleMessage(const std::string& text);
    bool HasSocket() const { return m_socket != nullptr; }

private:
    NetworkManager();
    void DropSocket();

    kzSocket* m_socket = nullptr;
    int64_t m_lastPing = 0;
    std::string m_host = "localhost";
    int32_t m_port;
    std::vector<uint8_t> m_buffer;
    CompanionFrameReader m_reader{kMessageCap};
};

// ---- module set-up ----

struct WallpaperSettings {
    int32_t port = 38183;
    // Performs an other-event on every active instance (tests record it instead).
    void (*performEvent)(int32_t type, int32_t subtype) = nullptr;
};
WallpaperSettings& Wallpaper_Settings();

// Installs the start-up step (the wallpaper state emptied) and the variables' hooks.
void Wallpaper_InstallModule();
// wallpaper_set_config and wallpaper_set_subscriptions (after the rollback rows).
void Wallpaper_RegisterBuiltins();
// Forgets the definition, the subscriptions and the link, and releases the held values (while the
// collector that holds them runs).
void Wallpaper_Reset();

// Companion messages' effects (NetworkManager::HandleMessage calls them).
void Wallpaper_ApplyConfigUpdate(const RValue* value);
void Wallpaper_ApplySubscriptionData(const RValue* value);
void Wallpaper_ResetConfig();
void Wallpaper_SendDefinition();
void Wallpaper_SendConfig();
void Wallpaper_SendSubscriptions();

// The desktop mouse hook asked for by the "desktop_mouse" subscription. No desktop input reaches a
// wallpaper here, so the request is only recorded.
void Window_SetDesktopMouseHook(bool on);
bool Window_GetDesktopMouseHook();
