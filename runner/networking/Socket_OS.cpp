// The operating-system side of kzSocket (see Socket.h): create, bind, listen, accept, connect with
// a time-out, read and write, broadcast and the all-nodes multicast group, resolution, the watch on
// link-local interfaces and the error lines.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/net/NetSocket.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/SystemQueries.h"

namespace {

// Interface indexes as of the last Network_RefreshInterfaces, which rebuilds the set in place.
// Broadcast sends one multicast datagram for each index, and SetMulticast hands the set on as the
// groups to be in.
std::set<uint32_t> s_linkLocal;
// True at start, so that the first poll builds the set.
std::atomic<bool> s_interfacesChanged{true};
// Shared by all sockets: the next ReadFrom that asks for the sender overwrites it, so a caller
// copies the text before reading again, as ReceiveDatagrams does.
char s_senderText[256];

void PrintOptionError()
{
    KZ_DEBUG_PRINTF("Error (0x%08x): Could not set socket option\n", unsigned(Net_LastError()));
}

}  // namespace

// ---- creation and options ----

int32_t kzSocket::Create()
{
    // WebSocket types run over a TCP stream and get the same options. Any other type is turned
    // away before a handle is opened.
    const bool stream = m_type == kSocketTCP || Socket_IsWebSocketType(m_type);
    if (!stream && m_type != kSocketUDP) return -1;
    // A handle that is already open is kept and just gets its options again.
    if (m_handle == kNetNoHandle) {
        m_handle = Net_Open(stream);
        if (m_handle == kNetNoHandle) {
            KZ_DEBUG_PRINTF("Error: Can't create socket\n");
            return -1;
        }
    }
    if (stream) {
        // Without this, small packets could be held back to be joined with later ones. A failing
        // option returns its code but leaves the handle open, which is why Connect tests the
        // handle and not this method's result.
        if (int r = Net_SetNoDelay(m_handle, true)) {
            KZ_DEBUG_PRINTF("Error (0x%8x): Could not set socket option\n", unsigned(Net_LastError()));
            return r;
        }
        // Linger with a time of 0 makes closing reset the connection and drop unsent data. Here it
        // is on for a debugger link alone; Connect later turns it on for its own connections.
        if (int r = Net_SetLinger(m_handle, m_debuggerLink, 0)) {
            PrintOptionError();
            return r;
        }
    }
    // With this off, one IPv6 socket also carries IPv4 traffic under mapped addresses, the form
    // Broadcast sends to.
    if (int r = Net_SetV6Only(m_handle, false)) {
        KZ_DEBUG_PRINTF("Error attempting to set IPV6_V6ONLY\n");
        return r;
    }
    if (Net_SetNonBlocking(m_handle, true) != 0) KZ_DEBUG_PRINTF("Error: Can't put socket into ASYNC mode\n");
    int r = Net_SetReceiveTimeout(m_handle, m_readTimeout);
    if (r == 0) r = Net_SetSendTimeout(m_handle, m_writeTimeout);
    return r;
}

int32_t kzSocket::Bind(const NetAddress& address)
{
    int r = Net_Bind(m_handle, address);
    if (r != 0) {
        KZ_DEBUG_PRINTF("Error (0x%8x): Can't bind port\n", unsigned(Net_LastError()));
        KZ_DEBUG_PRINTF("Setting SO_REUSEADDR and retrying...");
        // The option is tried after a plain bind has failed, so a port that is free is bound
        // without address sharing. It stays set on the handle, and the second attempt's result is
        // the one returned.
        Net_SetReuseAddress(m_handle, true);
        r = Net_Bind(m_handle, address);
        if (r != 0) KZ_DEBUG_PRINTF("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", unsigned(Net_LastError()));
    }
    return r;
}

int32_t kzSocket::Listen(int32_t backlog)
{
    const int r = Net_Listen(m_handle, backlog);
    if (r < 0) KZ_DEBUG_PRINTF("Error: Can't listen to socket\n");
    return r;
}

// The new handle goes to the caller, who has to close it or give it to a kzSocket. The peer's
// address lands in this listening socket's m_peer, where the next accept replaces it.
NetHandle kzSocket::Accept()
{
    const NetHandle h = Net_Accept(m_handle, &m_peer);
    if (h == kNetNoHandle) Network_PrintLastError();
    return h;
}

int32_t kzSocket::SetTimeouts(int32_t readMs, int32_t writeMs)
{
    // Stored before they are applied, so a handle that Create opens later gets them too.
    m_readTimeout = readMs;
    m_writeTimeout = writeMs;
    int r = Net_SetReceiveTimeout(m_handle, readMs);
    if (r == 0) r = Net_SetSendTimeout(m_handle, writeMs);
    return r;
}

// Linger on with a time of 0: closing then resets the connection instead of sending what still
// waits.
int32_t kzSocket::SetHardClose()
{
    const int r = Net_SetLinger(m_handle, true, 0);
    if (r != 0) PrintOptionError();
    return r;
}

// Clearing the handle makes a second call harmless, which the destructor needs after an earlier
// Close. The connecting flags and the WebSocket client are left to the caller.
void kzSocket::Close()
{
    if (m_handle != kNetNoHandle) Net_Close(m_handle);
    m_handle = kNetNoHandle;
}

// ---- connecting ----

// A blocking connect waits in poll() up to the connect time-out; a non-blocking one returns at once
// with the connecting flag set, and the per-frame poll finishes it.
bool Socket_CheckPort(int32_t port)
{
    // Both ends are valid, so 0 passes and 65536 does not. Callers check here before the port is
    // narrowed to 16 bits.
    if (port >= 0 && port <= 65535) return true;
    KZ_DEBUG_PRINTF("Error: port %d is out of range (0 to 65535)\n", port);
    return false;
}

// Gives 0 when connected or, in asynchronous mode, when the attempt is under way, and -1 on
// failure. Once the host is resolved, m_address holds the numeric address and not the name that
// was passed.
int32_t kzSocket::Connect(const char* host, int32_t port)
{
    if (!Socket_CheckPort(port)) return -1;
    NetAddress address;
    if (!Network_ResolveAddress(host, &address)) return -1;
    Net_SetAddressPort(&address, port);
    if (!AddressToText(address, m_address, sizeof m_address)) {
        KZ_DEBUG_PRINTF("Socket WSAAddressToStringA failed\n");
        return -1;
    }
    m_port = port;
    if (m_handle == kNetNoHandle) Create();
    if (m_handle == kNetNoHandle) return -1;
    // Repeated here because the handle may have been opened earlier, and because linger now has to
    // be on whatever m_debuggerLink says.
    Net_SetNoDelay(m_handle, true);
    if (Net_SetLinger(m_handle, true, 0) != 0) PrintOptionError();
    Net_SetV6Only(m_handle, false);
    // The connect call must return at once; otherwise the system's own waiting time would apply
    // instead of g_network_connect_timeout.
    if (Net_SetNonBlocking(m_handle, true) != 0) KZ_DEBUG_PRINTF("ioctlsocket failed with error: %ld\n", long(Net_LastError()));
    // A would-block error means the attempt has started, so it counts as success here.
    if (Net_Connect(m_handle, address) != 0 && !Net_WouldBlock(Net_LastError())) {
        KZ_DEBUG_PRINTF("Socket(%d): Connection to %s failed (%u)\n", m_id, host, unsigned(Net_LastError()));
        Close();
        return -1;
    }
    if (g_network_async_connect) {
        // PollConnect takes over from this flag and measures the time-out from the start time. The
        // handle stays non-blocking.
        m_connecting = true;
        m_connectStart = Timing_GetMicroseconds();
        return 0;
    }
    int error = 0;
    // A negative time-out has already passed, as it has for the handshake steps and the
    // asynchronous connect; it must not become an endless wait.
    const int state = Net_WaitConnected(m_handle, std::max(0, g_network_connect_timeout), &error);
    if (state == 1) {
        // Blocking mode again, where the read and write time-outs set in Create have their effect.
        Net_SetNonBlocking(m_handle, false);
        return 0;
    }
    if (state < 0) {
        if (error) KZ_DEBUG_PRINTF("Socket(%d): Connection to %s failed (%u)\n", m_id, host, unsigned(error));
        else KZ_DEBUG_PRINTF("Socket(%d): Connection to %s failed (unknown error)\n", m_id, host);
    } else {
        KZ_DEBUG_PRINTF("Socket(%d): Connection to %s failed (timeout)\n", m_id, host);
    }
    Close();
    return -1;
}

// A wait of 0 ms makes this a poll: 1 connected, 0 still trying, -1 failed. It leaves the handle
// open on failure; PollConnect closes it.
int32_t kzSocket::CheckConnect()
{
    int error = 0;
    const int state = Net_WaitConnected(m_handle, 0, &error);
    if (state >= 0) return state;
    if (error) KZ_DEBUG_PRINTF("Socket(%d): Connection failed (%u)\n", m_id, unsigned(error));
    else KZ_DEBUG_PRINTF("Socket(%d): Connection failed (unknown error)\n", m_id);
    return -1;
}

// ---- reading and writing ----

int32_t kzSocket::BytesAvailable() { return Net_BytesAvailable(m_handle); }

int32_t kzSocket::Read(void* buffer, int32_t size, int32_t flags)
{
    return Net_Recv(m_handle, buffer, size, flags | m_messageFlags);
}

int32_t kzSocket::ReadWaiting(void* buffer, int32_t size)
{
    return Net_RecvWaiting(m_handle, buffer, size, m_messageFlags);
}

// On a failed read the sender outputs stay untouched. A sender without an IP address is reported
// with port 0.
int32_t kzSocket::ReadFrom(void* buffer, int32_t size, int32_t flags, const char** senderText, int32_t* senderPort)
{
    NetAddress from;
    const int32_t r = Net_RecvFrom(m_handle, buffer, size, flags | m_messageFlags, &from);
    if (r < 0) return r;
    if (senderText) {
        AddressToText(from, s_senderText, sizeof s_senderText);
        *senderText = s_senderText;
    }
    if (senderPort) *senderPort = Net_AddressIsIP(from) ? Net_AddressPort(from) : 0;
    return r;
}

int32_t kzSocket::Write(const void* data, int32_t size) { return Net_Send(m_handle, data, size, m_messageFlags); }

// Results are 0 when all was sent, -1 for a host that does not resolve, -2 for a bad port or
// failed send and -3 for a short send. SendTo turns the 0 into a byte count.
int32_t kzSocket::WriteTo(const char* host, int32_t port, const void* data, int32_t size)
{
    if (!Socket_CheckPort(port)) return -2;
    NetAddress to;
    if (!Network_ResolveAddress(host, &to)) return -1;
    Net_SetAddressPort(&to, port);
    const int32_t r = Net_SendTo(m_handle, data, size, m_messageFlags, to);
    if (r < 0) {
        Network_PrintLastError();
        return -2;
    }
    return r < size ? -3 : 0;
}

// The IPv4 broadcast and the multicast are independent: a failure of the first does not stop the
// second. The last failure is returned, so a -1 from the option becomes -2 if a multicast send
// fails too.
int32_t kzSocket::Broadcast(int32_t port, const void* data, int32_t size)
{
    if (!Socket_CheckPort(port)) return -2;
    int32_t result = 0;
    // Remembered once it succeeds; after a failure the next broadcast tries again.
    if (!m_broadcastEnabled) {
        if (Net_SetBroadcast(m_handle, true) != 0) {
            KZ_DEBUG_PRINTF("Error setting SO_BROADCAST option (%u)\n", unsigned(Net_LastError()));
            result = -1;
        } else {
            m_broadcastEnabled = true;
        }
    }
    if (result == 0) {
        const int32_t r = Net_SendTo(m_handle, data, size, m_messageFlags, Net_IPv4MappedAddress(0xFFFFFFFFu, port));
        if (r < 0) {
            KZ_DEBUG_PRINTF("Error sending broadcast message to 255.255.255.255:%d (%u)\n", port,
                            unsigned(Net_LastError()));
            result = -2;
        } else if (r < size) {
            result = -3;
        }
    }
    if (m_multicast) {
        // A link-local group address means nothing without its interface, hence one send for each
        // index.
        for (uint32_t index : s_linkLocal) {
            if (Net_SendTo(m_handle, data, size, m_messageFlags, Net_AllNodesAddress(index, port)) < 0) {
                KZ_DEBUG_PRINTF("Failed to send multicast message to [FF02::1%%%u]:%d: (%u)\n", index, port,
                                unsigned(Net_LastError()));
                result = -2;
            }
        }
    }
    return result;
}

// Brings the joined groups in line with the wanted ones. With 2 and 5 joined and 5 and 7 wanted,
// it leaves 2, keeps 5 and joins 7.
void kzSocket::UpdateMulticastGroups(const std::set<uint32_t>& wanted)
{
    for (auto it = m_joined.begin(); it != m_joined.end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        if (Net_SetAllNodesGroup(m_handle, *it, false) != 0)
            KZ_DEBUG_PRINTF("[Socket %d] Failed to leave multicast group FF02::1%%%u (error code %u)\n", m_id, *it,
                            unsigned(Net_LastError()));
        // Forgotten even when leaving failed. A failed join, by contrast, is not recorded, so the
        // next update tries it again.
        it = m_joined.erase(it);
    }
    for (uint32_t index : wanted) {
        if (m_joined.count(index)) continue;
        if (Net_SetAllNodesGroup(m_handle, index, true) != 0)
            KZ_DEBUG_PRINTF("[Socket %d] Failed to join multicast group FF02::1%%%u (error code %u)\n", m_id, index,
                            unsigned(Net_LastError()));
        else m_joined.insert(index);
    }
}

// ---- free functions ----

int32_t Network_Startup()
{
    // A failed watch is not fatal: the start flag still lets the first refresh build the set.
    if (!Net_StartInterfaceWatch())
        KZ_DEBUG_PRINTF("Unable to register for network interface change events (%u)\n", unsigned(Net_LastError()));
    return 0;
}

bool Network_RefreshInterfaces()
{
    // The watch's messages say something changed; the flag makes the first call count too.
    const bool watched = Net_InterfacesChanged();
    // The exchange clears the flag, so later calls depend on the watch. True means the set was
    // rebuilt, not that its contents differ.
    if (!s_interfacesChanged.exchange(false) && !watched) return false;
    s_linkLocal.clear();
    for (uint32_t index : Net_LinkLocalInterfaces()) s_linkLocal.insert(index);
    return true;
}

const std::set<uint32_t>& Network_GetLinkLocalInterfaces() { return s_linkLocal; }

bool Network_ResolveAddress(const char* host, NetAddress* out) { return Net_Resolve(host, out); }

std::string Network_ResolveToText(const char* host)
{
    NetAddress a;
    char text[64];
    // An empty result stands for failure of either step.
    if (!Network_ResolveAddress(host, &a) || !AddressToText(a, text, sizeof text)) return std::string();
    return text;
}

void Network_PrintLastError()
{
    // Printed through a format so that a percent sign in the line is not taken as one. An error
    // without a line prints nothing.
    if (const char* line = Net_ErrorLine(Net_LastError())) KZ_DEBUG_PRINTF("%s", line);
}

int32_t Network_GetConnectionState(int32_t) { return OS_IsNetworkConnected() ? 2 : 0; }

bool AddressToText(const NetAddress& address, char* text, int32_t size) { return Net_AddressToText(address, text, size); }
