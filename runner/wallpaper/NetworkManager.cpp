// The companion link (see Wallpaper.h): the ping, the connect, the frames in both directions and
// what each companion message does.
#include <cerrno>
#include <cstring>
#include <string>

#include "runner/json/Json.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/gc/ScriptObject.h"
#include "runner/wallpaper/Wallpaper.h"

// ---- frames ----

bool CompanionFrameReader::Append(const uint8_t* data, int32_t size)
{
    // After a refusal, bytes are turned away until Clear, because where the next frame starts is
    // no longer known.
    if (m_refused) return false;
    if (size <= 0) return true;
    // Drop what was handed out before the store grows.
    if (m_start > 0 && m_start == m_bytes.size()) {
        m_bytes.clear();
        m_start = 0;
    } else if (m_start > 0 && m_start >= m_bytes.size() / 2) {
        // Moving the rest down only once at least half is spent keeps copying low: with 600 of
        // 1000 bytes handed out, 400 move; with 300 handed out, nothing moves yet.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(m_start));
        m_start = 0;
    }
    m_bytes.insert(m_bytes.end(), data, data + size);
    // Only the frame at the front is tested here; Next tests the ones behind it as they reach the
    // front.
    if (Pending() >= 4 && LoadU32(m_bytes.data() + m_start) > m_cap) {
        // Clear also resets m_refused, so the flag has to be set after it.
        Clear();
        m_refused = true;
        return false;
    }
    return true;
}

bool CompanionFrameReader::Next(std::string* message)
{
    if (m_refused || Pending() < 4) return false;
    const uint8_t* p = m_bytes.data() + m_start;
    const uint32_t n = LoadU32(p);
    if (n > m_cap) {
        Clear();
        m_refused = true;
        return false;
    }
    // At least 4 bytes are pending here, so the subtraction cannot wrap. With n = 10 and 12 bytes
    // pending, 8 < 10 and the message waits, its header still unread.
    if (Pending() - 4 < n) return false;
    message->assign(reinterpret_cast<const char*>(p + 4), n);
    m_start += 4 + size_t(n);
    return true;
}

void CompanionFrameReader::Clear()
{
    m_bytes.clear();
    m_start = 0;
    m_refused = false;
}

// ---- the connection ----

namespace {
NetworkManager* s_instance = nullptr;
}

// The port is read once, so a later change to the settings takes effect only with the next
// instance.
NetworkManager::NetworkManager() : m_port(Wallpaper_Settings().port) {}

NetworkManager::~NetworkManager() { DropSocket(); }

void NetworkManager::Create()
{
    if (s_instance) return;
    s_instance = new NetworkManager();
    s_instance->Connect();
}

NetworkManager* NetworkManager::Get() { return s_instance; }

// Deleting the instance closes its socket through the destructor. The null pointer lets Create
// start again and makes a repeated call do nothing.
void NetworkManager::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

void NetworkManager::DropSocket()
{
    delete m_socket;
    m_socket = nullptr;
    // Half a message from the old stream must not be joined to the first bytes of the next
    // connection.
    m_reader.Clear();
}

void NetworkManager::Connect()
{
    // An existing socket is kept, so Process can call this at every ping.
    if (m_socket) return;
    m_socket = new kzSocket(kSocketTCP);
    Network_StartOnce();
    m_socket->AllocateReceiveBuffer(kBufferSize);
    m_socket->Create();
    KZ_DEBUG_PRINTF("Connecting to %s:%i...\n", m_host.c_str(), int(m_port));
    // The flag is global: it is set for this one connect and then put back, so other sockets keep
    // their own mode.
    const bool wasAsync = g_network_async_connect;
    g_network_async_connect = true;
    const int32_t r = m_socket->Connect(m_host.c_str(), m_port);
    g_network_async_connect = wasAsync;
    if (r < 0) {
        KZ_DEBUG_PRINTF("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", m_host.c_str(), int(m_port),
                        int(r), errno);
        DropSocket();
    }
}

int32_t NetworkManager::Send(const void* data, int32_t size)
{
    if (!m_socket) return -1;
    // Length and payload go out in one write: 5 bytes of text become a 9-byte frame. A failed
    // write leaves the socket in place; a failed ping is what drops it.
    std::vector<uint8_t> frame(4 + size_t(size));
    StoreU32(frame.data(), uint32_t(size));
    if (size > 0) std::memcpy(frame.data() + 4, data, size_t(size));
    const int32_t r = m_socket->Write(frame.data(), int32_t(frame.size()));
    if (r < 0) KZ_DEBUG_PRINTF("Error sending packet. Error code: %i!\n", int(r));
    return r;
}

void NetworkManager::Process()
{
    const int64_t now = Timing_GetMicroseconds();
    if (now - m_lastPing >= kPingInterval) {
        // The time is stored before connecting, so a failed connect waits a full interval instead
        // of being tried again every frame.
        m_lastPing = now;
        Connect();
        if (!m_socket) return;
        static const char kPing[] = "{\"type\": \"ping\"}";  // 16 bytes, a 20-byte frame
        uint8_t frame[4 + sizeof kPing - 1];
        StoreU32(frame, uint32_t(sizeof kPing - 1));
        std::memcpy(frame + 4, kPing, sizeof kPing - 1);
        const int32_t r = m_socket->Write(frame, int32_t(sizeof frame));
        if (r < 0) {
            KZ_DEBUG_PRINTF("Error sending packet. Error code: %i!\n", int(r));
            DropSocket();
            return;
        }
    }
    if (!m_socket || m_socket->BytesAvailable() <= 0) return;
    if (m_buffer.size() != size_t(kBufferSize)) m_buffer.resize(size_t(kBufferSize));
    for (;;) {
        const int32_t got = m_socket->Read(m_buffer.data(), kBufferSize);
        KZ_DEBUG_PRINTF("NetworkManager::Process, read %i bytes.\n", int(got));
        // Zero or an error only ends the reading; the socket stays until a ping fails.
        if (got <= 0) break;
        // The result can be ignored: after a refusal Next yields nothing and the Refused test
        // below drops the link.
        m_reader.Append(m_buffer.data(), got);
        std::string message;
        // One read may complete several messages, and those ahead of an oversized frame are still
        // handled.
        while (m_reader.Next(&message)) {
            KZ_DEBUG_PRINTF("NetworkManager::Process, processing message of %i bytes: %s.\n", int(message.size()),
                            message.c_str());
            HandleMessage(message);
        }
        if (m_reader.Refused()) {
            KZ_DEBUG_PRINTF("NetworkManager::Process, message over %u bytes refused.\n", unsigned(kMessageCap));
            DropSocket();
            return;
        }
    }
    // A message not yet whole stays in the reader for the next frame.
}

void NetworkManager::HandleMessage(const std::string& text)
{
    RValue parsed;
    // A bad message from the companion is reported on the console and dropped: it must not raise
    // a script error in the middle of the frame's update.
    if (!Json_ParseBytes(&parsed, text.data(), int32_t(text.size()))) {
        KZ_DEBUG_PRINTF("JSON parse error of packet.\n");
        RValue_Free(&parsed);
        return;
    }
    if (parsed.Kind() != VALUE_OBJECT || !parsed.obj) {
        KZ_DEBUG_PRINTF("Unsupported structure of packet.\n");
        RValue_Free(&parsed);
        return;
    }
    const RValue* type = KZObjectBase_FindVarByName(parsed.obj, "type");
    const RValue* value = KZObjectBase_FindVarByName(parsed.obj, "value");
    // An unset value counts as absent, so the handlers see one form of "no value".
    if (value && value->Kind() == VALUE_UNSET) value = nullptr;
    // A type that is missing or not a string becomes an empty kind, which matches no branch, and
    // the message is ignored.
    const std::string kind = type && type->Kind() == VALUE_STRING ? RValue_StringOrEmpty(type) : "";
    if (kind == "config_update") {
        Wallpaper_ApplyConfigUpdate(value);
    } else if (kind == "config_reset") {
        Wallpaper_ResetConfig();
    } else if (kind == "connected") {
        // The companion's settings are applied first, so the config sent back below already holds
        // them.
        if (value) Wallpaper_ApplyConfigUpdate(value);
        Wallpaper_SendDefinition();
        Wallpaper_SendConfig();
        Wallpaper_SendSubscriptions();
    } else if (kind == "subscription_data") {
        Wallpaper_ApplySubscriptionData(value);
    }
    // The parsed value is released only here because the branches above still read from it.
    RValue_Free(&parsed);
}
