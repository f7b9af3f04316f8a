// Sockets over POSIX for the runner's network module: dual-stack IPv6 sockets (IPv4 peers as
// IPv4-mapped addresses), name resolution, readiness waits with poll(), the IPv6 all-nodes group on
// link-local interfaces and a watch on the machine's interface addresses.
//
// Handles are plain descriptors (kNetNoHandle when none). Every call that fails leaves the reason in
// Net_LastError() (errno of the calling thread); the module prints it with Net_ErrorLine. Sends never
// raise SIGPIPE. Any thread may call these; a handle is used by one thread at a time.
#pragma once
#include <cstdint>
#include <vector>

using NetHandle = int;
constexpr NetHandle kNetNoHandle = -1;

// A socket address block: room for any family, the used length beside it. Addresses the module
// builds are 28-byte IPv6 addresses.
struct NetAddress {
    alignas(8) uint8_t bytes[128] = {};
    int32_t length = 0;
};

// ---- addresses ----

// The IPv6 any-address (::) with a port (dual stack).
NetAddress Net_AnyAddress(int32_t port);
// ::ffff:a.b.c.d with a port.
NetAddress Net_IPv4MappedAddress(uint32_t hostOrderIPv4, int32_t port);
// The all-nodes group FF02::1 on one interface, with a port.
NetAddress Net_AllNodesAddress(uint32_t interfaceIndex, int32_t port);
// An IPv6 address from its 16 bytes, with port and scope (tests and the resolver).
NetAddress Net_IPv6Address(const uint8_t bytes[16], int32_t port, uint32_t scope);
// The port (host order) of an IPv4 or IPv6 address; 0 for other families.
int32_t Net_AddressPort(const NetAddress& address);
void Net_SetAddressPort(NetAddress* address, int32_t port);
// Whether the address is IPv4 or IPv6.
bool Net_AddressIsIP(const NetAddress& address);
// Numeric text: IPv4 as a.b.c.d, an IPv4-mapped IPv6 address as its IPv4 text, other IPv6 with
// inet_ntop and, for link-local (fe80::/10), "%<scope id>". False (text empty) for other families or
// when the text does not fit.
bool Net_AddressToText(const NetAddress& address, char* text, int32_t size);

// getnameinfo's numeric host text (an IPv4-mapped peer reads "::ffff:a.b.c.d"); "" on failure.
bool Net_NumericHost(const NetAddress& address, char* text, int32_t size);

// Resolves a host: "localhost" is 127.0.0.1 without asking the resolver; otherwise getaddrinfo
// (AI_ADDRCONFIG | AI_ALL), keeping the last IPv4 answer (or IPv4-mapped IPv6 answer) and the last
// other IPv6 answer; IPv4 wins, as an IPv4-mapped address. Port 0. False when nothing resolves.
bool Net_Resolve(const char* host, NetAddress* out);

// ---- sockets ----

// A new AF_INET6 socket (close-on-exec): a stream socket or a UDP socket.
NetHandle Net_Open(bool stream);
void Net_Close(NetHandle handle);
// Options: 0 or -1 (the reason in Net_LastError()).
int Net_SetNoDelay(NetHandle handle, bool on);
int Net_SetLinger(NetHandle handle, bool on, int32_t seconds);
int Net_SetV6Only(NetHandle handle, bool on);
int Net_SetNonBlocking(NetHandle handle, bool on);
int Net_SetReuseAddress(NetHandle handle, bool on);
int Net_SetBroadcast(NetHandle handle, bool on);
int Net_SetReceiveTimeout(NetHandle handle, int32_t milliseconds);
int Net_SetSendTimeout(NetHandle handle, int32_t milliseconds);
// Joins (or leaves) FF02::1 on an interface.
int Net_SetAllNodesGroup(NetHandle handle, uint32_t interfaceIndex, bool join);

int Net_Bind(NetHandle handle, const NetAddress& address);
int Net_Listen(NetHandle handle, int32_t backlog);
// The accepted handle (kNetNoHandle on failure), the peer in *peer.
NetHandle Net_Accept(NetHandle handle, NetAddress* peer);
// Starts or makes a connection: 0 connected, -1 failed; on a non-blocking socket a connection under
// way fails with Net_WouldBlock(Net_LastError()) true.
int Net_Connect(NetHandle handle, const NetAddress& address);
// Waits up to `milliseconds` (0: just looks) for a connection under way: 1 connected, 0 still
// pending, -1 failed with its reason in *error (0 when the reason could not be read).
int Net_WaitConnected(NetHandle handle, int32_t milliseconds, int* error);
// Waits up to `milliseconds` for the handle to become readable: 1 readable (or closed), 0 not yet,
// -1 error.
int Net_WaitReadable(NetHandle handle, int32_t milliseconds);
// FIONREAD: bytes waiting (a stream's byte count, a datagram socket's next datagram size); 0 when
// the query fails.
int32_t Net_BytesAvailable(NetHandle handle);
// recv / recvfrom / send / sendto: bytes or -1.
int32_t Net_Recv(NetHandle handle, void* buffer, int32_t size, int32_t flags);
int32_t Net_RecvFrom(NetHandle handle, void* buffer, int32_t size, int32_t flags, NetAddress* from);
int32_t Net_Send(NetHandle handle, const void* data, int32_t size, int32_t flags);
int32_t Net_SendTo(NetHandle handle, const void* data, int32_t size, int32_t flags, const NetAddress& to);
// The connected peer's address; false when it cannot be read.
bool Net_PeerAddress(NetHandle handle, NetAddress* peer);
// The local address a socket is bound to (its port, for sockets bound to port 0).
bool Net_LocalAddress(NetHandle handle, NetAddress* local);

// ---- errors ----

int Net_LastError();
bool Net_WouldBlock(int error);
// The console line for an error ("Error (EINTR): interrupted system call\n", ...), null for codes
// without one.
const char* Net_ErrorLine(int error);

// ---- interfaces ----

// Indexes of the interfaces that hold a link-local IPv6 address (fe80::/10), ascending, no repeats.
std::vector<uint32_t> Net_LinkLocalInterfaces();
// Starts watching the machine's IPv6 addresses (a non-blocking NETLINK_ROUTE socket); false when
// the watch cannot be made. Once is enough; later calls do nothing.
bool Net_StartInterfaceWatch();
// Drains the watch: whether an IPv6 address or a link came or went since the last call.
bool Net_InterfacesChanged();
