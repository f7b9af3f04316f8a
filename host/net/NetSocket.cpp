// Sockets over POSIX (see NetSocket.h).
#include "host/net/NetSocket.h"

#include "host/system/SystemInfo.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

// Wraps POSIX sockets, and the Linux interface messages, in small functions that report failure by
// return value and leave the reason in errno. Every socket opened here is an IPv6 one, so IPv4
// peers are written as mapped addresses (::ffff:a.b.c.d), and the address builders all go through
// one helper that fills a sockaddr_in6. A caller builds or resolves an address, opens a handle,
// sets options, then binds or connects. The only shared state is the interface watch at the end,
// one netlink socket behind a mutex, which must be started before it can report changes.
static_assert(sizeof(sockaddr_storage) <= sizeof(NetAddress::bytes), "an address block holds any address");

namespace {

sockaddr_in6* V6(NetAddress& a) { return reinterpret_cast<sockaddr_in6*>(a.bytes); }
const sockaddr* Sa(const NetAddress& a) { return reinterpret_cast<const sockaddr*>(a.bytes); }
int Family(const NetAddress& a) { return Sa(a)->sa_family; }

// The port comes in host order and is cut to 16 bits, so 70000 would become 4464. The length is
// set here because bind, connect and sendto pass it on to the kernel.
NetAddress MakeV6(const in6_addr& addr, int32_t port, uint32_t scope)
{
    NetAddress out;
    sockaddr_in6* s = V6(out);
    s->sin6_family = AF_INET6;
    s->sin6_port = htons(uint16_t(port));
    s->sin6_flowinfo = 0;
    s->sin6_addr = addr;
    s->sin6_scope_id = scope;
    out.length = sizeof(sockaddr_in6);
    return out;
}

// Ten zero bytes and then FF FF mark an IPv4 address in IPv6 form; the IPv4 bytes follow at offset
// 12.
bool IsMapped(const in6_addr& a)
{
    static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(a.s6_addr, prefix, 12) == 0;
}

// Matches fe80::/10: the mask keeps the top two bits of the second byte, so FE 80 to FE BF pass
// and FE C0 does not.
bool IsLinkLocal(const in6_addr& a) { return a.s6_addr[0] == 0xFE && (a.s6_addr[1] & 0xC0) == 0x80; }

int SetInt(NetHandle h, int level, int name, int value)
{
    return setsockopt(h, level, name, &value, sizeof value) == 0 ? 0 : -1;
}

// Zero or a negative time leaves the timeval at zero, which the kernel takes as no timeout, so
// calls may wait for ever.
int SetTime(NetHandle h, int name, int32_t ms)
{
    timeval tv{};
    if (ms > 0) {
        // Microseconds must stay below one million, hence the split: 1500 ms becomes 1 s and
        // 500000 us.
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    return setsockopt(h, SOL_SOCKET, name, &tv, sizeof tv) == 0 ? 0 : -1;
}

// Polls one handle for `events`, restarting after a signal with the time left.
int PollOne(NetHandle h, short events, int32_t ms, short* revents)
{
    pollfd p{h, events, 0};
    for (;;) {
        // Any negative time becomes -1, poll's value for waiting without limit; 0 only looks and
        // returns at once.
        const int r = poll(&p, 1, ms < 0 ? -1 : ms);
        if (r < 0 && errno == EINTR) continue;
        *revents = p.revents;
        return r;
    }
}

// Guards s_watch, which is -1 until a watch has been started.
std::mutex s_watchLock;
int s_watch = -1;

}  // namespace

// ---- addresses ----

NetAddress Net_AnyAddress(int32_t port) { return MakeV6(in6addr_any, port, 0); }

// The address is taken in host order: 0x7F000001 is turned to network order and copied as 7F 00 00
// 01, which gives ::ffff:127.0.0.1.
NetAddress Net_IPv4MappedAddress(uint32_t ipv4, int32_t port)
{
    in6_addr a{};
    a.s6_addr[10] = 0xFF;
    a.s6_addr[11] = 0xFF;
    const uint32_t be = htonl(ipv4);
    std::memcpy(a.s6_addr + 12, &be, 4);
    return MakeV6(a, port, 0);
}

// Builds ff02::1, the link-local group of all nodes. The same group exists on every link, so the
// interface index goes into the scope to say which link is meant.
NetAddress Net_AllNodesAddress(uint32_t interfaceIndex, int32_t port)
{
    in6_addr a{};
    a.s6_addr[0] = 0xFF;
    a.s6_addr[1] = 0x02;
    a.s6_addr[15] = 0x01;
    return MakeV6(a, port, interfaceIndex);
}

NetAddress Net_IPv6Address(const uint8_t bytes[16], int32_t port, uint32_t scope)
{
    in6_addr a{};
    std::memcpy(a.s6_addr, bytes, 16);
    return MakeV6(a, port, scope);
}

int32_t Net_AddressPort(const NetAddress& address)
{
    if (Family(address) == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(address.bytes)->sin6_port);
    if (Family(address) == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(address.bytes)->sin_port);
    return 0;
}

// Leaves an address that is neither IPv4 nor IPv6 unchanged.
void Net_SetAddressPort(NetAddress* address, int32_t port)
{
    if (Family(*address) == AF_INET6) V6(*address)->sin6_port = htons(uint16_t(port));
    else if (Family(*address) == AF_INET) reinterpret_cast<sockaddr_in*>(address->bytes)->sin_port = htons(uint16_t(port));
}

bool Net_AddressIsIP(const NetAddress& address) { return Family(address) == AF_INET || Family(address) == AF_INET6; }

// Writes a mapped address as plain dotted IPv4, and adds the scope number to a link-local one, as
// in "fe80::1%2", since such an address means nothing without its interface. On failure the text
// is empty, provided there is a buffer to write to.
bool Net_AddressToText(const NetAddress& address, char* text, int32_t size)
{
    if (!text || size <= 0) return false;
    text[0] = 0;
    bool ok = false;
    if (Family(address) == AF_INET) {
        ok = inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address.bytes)->sin_addr, text, socklen_t(size));
    } else if (Family(address) == AF_INET6) {
        const sockaddr_in6* s = reinterpret_cast<const sockaddr_in6*>(address.bytes);
        if (IsMapped(s->sin6_addr)) {
            ok = inet_ntop(AF_INET, s->sin6_addr.s6_addr + 12, text, socklen_t(size));
        } else {
            ok = inet_ntop(AF_INET6, &s->sin6_addr, text, socklen_t(size));
            if (ok && IsLinkLocal(s->sin6_addr)) {
                const size_t used = std::strlen(text);
                const int n = std::snprintf(text + used, size_t(size) - used, "%%%u", unsigned(s->sin6_scope_id));
                // snprintf returns the length it wanted to write, so a result that fills or
                // exceeds the space left means the scope was cut off, and the whole conversion
                // fails.
                ok = n > 0 && size_t(n) < size_t(size) - used;
            }
        }
    }
    if (!ok) text[0] = 0;
    return ok;
}

// Relies on the address's own length field, so an address filled in by hand needs it set.
bool Net_NumericHost(const NetAddress& address, char* text, int32_t size)
{
    if (!text || size <= 0) return false;
    if (getnameinfo(Sa(address), socklen_t(address.length), text, socklen_t(size), nullptr, 0, NI_NUMERICHOST) == 0)
        return true;
    text[0] = 0;
    return false;
}

// Gives one address, always in IPv6 form and with port 0, since no service is asked for. An IPv4
// result is preferred over an IPv6 one; within a kind the last entry of the list wins.
bool Net_Resolve(const char* host, NetAddress* out)
{
    if (!host || !out) return false;
    if (std::strcmp(host, "localhost") == 0) {
        *out = Net_IPv4MappedAddress(INADDR_LOOPBACK, 0);
        return true;
    }
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG | AI_ALL;
    hints.ai_family = AF_UNSPEC;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) {
        if (list) freeaddrinfo(list);
        return false;
    }
    bool have4 = false, have6 = false;
    NetAddress v4, v6;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
            const sockaddr_in6* s = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            NetAddress copy = MakeV6(s->sin6_addr, ntohs(s->sin6_port), s->sin6_scope_id);
            // A mapped entry counts as IPv4, so that it takes part in the preference below like a
            // plain IPv4 one.
            if (IsMapped(s->sin6_addr)) {
                v4 = copy;
                have4 = true;
            } else {
                v6 = copy;
                have6 = true;
            }
        } else if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const sockaddr_in* s = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            v4 = Net_IPv4MappedAddress(ntohl(s->sin_addr.s_addr), ntohs(s->sin_port));
            have4 = true;
        }
    }
    freeaddrinfo(list);
    // A list that holds no usable IPv4 or IPv6 entry counts as a failed lookup, and *out stays as
    // it was.
    if (!have4 && !have6) return false;
    *out = have4 ? v4 : v6;
    return true;
}

// ---- sockets ----

NetHandle Net_Open(bool stream)
{
    const int fd = stream ? socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)
                          : socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return fd < 0 ? kNetNoHandle : fd;
}

void Net_Close(NetHandle handle)
{
    if (handle != kNetNoHandle) close(handle);
}

int Net_SetNoDelay(NetHandle h, bool on) { return SetInt(h, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

// With linger on and 0 seconds, closing a TCP connection drops unsent data and resets it; with
// more, close may wait that long for the data to go out.
int Net_SetLinger(NetHandle h, bool on, int32_t seconds)
{
    linger l{on ? 1 : 0, seconds};
    return setsockopt(h, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : -1;
}

// Linux refuses to change this once the socket is bound, so call it before Net_Bind.
int Net_SetV6Only(NetHandle h, bool on) { return SetInt(h, IPPROTO_IPV6, IPV6_V6ONLY, on ? 1 : 0); }

int Net_SetNonBlocking(NetHandle h, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = fcntl(h, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(h, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0 ? 0 : -1;
}

int Net_SetReuseAddress(NetHandle h, bool on) { return SetInt(h, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }
int Net_SetBroadcast(NetHandle h, bool on) { return SetInt(h, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }
int Net_SetReceiveTimeout(NetHandle h, int32_t ms) { return SetTime(h, SO_RCVTIMEO, ms); }
int Net_SetSendTimeout(NetHandle h, int32_t ms) { return SetTime(h, SO_SNDTIMEO, ms); }

// The group is ff02::1, the same address Net_AllNodesAddress builds. Membership is per interface,
// so joining and leaving must name the same index.
int Net_SetAllNodesGroup(NetHandle h, uint32_t interfaceIndex, bool join)
{
    ipv6_mreq m{};
    m.ipv6mr_multiaddr.s6_addr[0] = 0xFF;
    m.ipv6mr_multiaddr.s6_addr[1] = 0x02;
    m.ipv6mr_multiaddr.s6_addr[15] = 0x01;
    m.ipv6mr_interface = interfaceIndex;
    return setsockopt(h, IPPROTO_IPV6, join ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP, &m, sizeof m) == 0 ? 0 : -1;
}

int Net_Bind(NetHandle h, const NetAddress& a) { return bind(h, Sa(a), socklen_t(a.length)) == 0 ? 0 : -1; }
int Net_Listen(NetHandle h, int32_t backlog) { return listen(h, backlog) == 0 ? 0 : -1; }

// The caller may pass null for the peer; a local block then takes the address. On Linux the new
// handle does not inherit non-blocking mode from the listener, so it has to be set again where
// wanted.
NetHandle Net_Accept(NetHandle h, NetAddress* peer)
{
    NetAddress dummy;
    NetAddress* p = peer ? peer : &dummy;
    socklen_t len = sizeof p->bytes;
    const int fd = accept4(h, reinterpret_cast<sockaddr*>(p->bytes), &len, SOCK_CLOEXEC);
    p->length = fd < 0 ? 0 : int32_t(len);
    return fd < 0 ? kNetNoHandle : fd;
}

int Net_Connect(NetHandle h, const NetAddress& a)
{
    int r;
    do r = connect(h, Sa(a), socklen_t(a.length));
    while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : -1;
}

// Finishes a connect begun on a non-blocking handle: 1 when connected, 0 when the time ran out, -1
// when it failed. *error is written only on failure.
int Net_WaitConnected(NetHandle h, int32_t ms, int* error)
{
    short revents = 0;
    const int r = PollOne(h, POLLOUT, ms, &revents);
    if (r == 0) return 0;
    int e = 0;
    socklen_t len = sizeof e;
    // A failed connect also makes the socket writable, so poll alone proves nothing; SO_ERROR
    // holds the outcome, and reading it clears it.
    if (r < 0 || getsockopt(h, SOL_SOCKET, SO_ERROR, &e, &len) != 0) {
        if (error) *error = 0;
        return -1;
    }
    if (e != 0 || (revents & (POLLERR | POLLHUP | POLLNVAL))) {
        if (error) *error = e;
        // Puts the connect's error where Net_LastError finds it, since getsockopt itself succeeded
        // and did not set errno.
        errno = e;
        return -1;
    }
    return (revents & POLLOUT) ? 1 : 0;
}

// A result of 1 means that a read will not wait, which includes a closed or failed connection; the
// read itself then tells which.
int Net_WaitReadable(NetHandle h, int32_t ms)
{
    short revents = 0;
    const int r = PollOne(h, POLLIN, ms, &revents);
    return r < 0 ? -1 : r == 0 ? 0 : 1;
}

// Returns 0 both when nothing is waiting and when the query fails, so 0 does not show that the
// connection is alive.
int32_t Net_BytesAvailable(NetHandle h)
{
    int n = 0;
    if (h == kNetNoHandle || ioctl(h, FIONREAD, &n) != 0) return 0;
    return n;
}

// Returns the bytes read, -1 on error, and 0 when a stream's peer has closed its side.
int32_t Net_Recv(NetHandle h, void* buffer, int32_t size, int32_t flags)
{
    ssize_t r;
    do r = recv(h, buffer, size_t(size), flags);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

int32_t Net_RecvFrom(NetHandle h, void* buffer, int32_t size, int32_t flags, NetAddress* from)
{
    NetAddress dummy;
    NetAddress* f = from ? from : &dummy;
    // Goes in as the room available and comes back as the size of the sender's address.
    socklen_t len = sizeof f->bytes;
    ssize_t r;
    do r = recvfrom(h, buffer, size_t(size), flags, reinterpret_cast<sockaddr*>(f->bytes), &len);
    while (r < 0 && errno == EINTR);
    f->length = r < 0 ? 0 : int32_t(len);
    return int32_t(r);
}

int32_t Net_Send(NetHandle h, const void* data, int32_t size, int32_t flags)
{
    ssize_t r;
    // Without MSG_NOSIGNAL, writing to a stream whose peer has gone would raise SIGPIPE and by
    // default end the process; with it the call fails with EPIPE. A stream may take fewer bytes
    // than given, so the caller must check the count.
    do r = send(h, data, size_t(size), flags | MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

int32_t Net_SendTo(NetHandle h, const void* data, int32_t size, int32_t flags, const NetAddress& to)
{
    ssize_t r;
    do r = sendto(h, data, size_t(size), flags | MSG_NOSIGNAL, Sa(to), socklen_t(to.length));
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

// Needs a connected handle; on failure the length in *peer is left alone.
bool Net_PeerAddress(NetHandle h, NetAddress* peer)
{
    socklen_t len = sizeof peer->bytes;
    if (getpeername(h, reinterpret_cast<sockaddr*>(peer->bytes), &len) != 0) return false;
    peer->length = int32_t(len);
    return true;
}

bool Net_LocalAddress(NetHandle h, NetAddress* local)
{
    socklen_t len = sizeof local->bytes;
    if (getsockname(h, reinterpret_cast<sockaddr*>(local->bytes), &len) != 0) return false;
    local->length = int32_t(len);
    return true;
}

// ---- errors ----

int Net_LastError() { return errno; }
// EINPROGRESS is included because a non-blocking connect reports it when it has merely started;
// Net_WaitConnected then gives the outcome.
bool Net_WouldBlock(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS; }

// The texts are constants that end in a newline and must not be freed; an error outside the list
// gives null, which the caller has to handle.
const char* Net_ErrorLine(int error)
{
    switch (error) {
    case EINTR: return "Error (WSAEINTR): interrupted system call\n";
    case EBADF: return "Error (WSAEBADF): bad file number\n";
    case EACCES: return "Error (WSAEACCES): permission denied\n";
    case EFAULT: return "Error (WSAEFAULT): bad address\n";
    case EINVAL: return "Error (WSAEINVAL): invalid argument\n";
    case EMFILE: return "Error (WSAEMFILE): too many open files\n";
    // On Linux EAGAIN has the same value, so this case covers both, and a separate label for it
    // would not compile.
    case EWOULDBLOCK: return "Error (WSAEWOULDBLOCK): operation would block\n";
    case EINPROGRESS: return "Error (WSAEINPROGRESS): operation now in progress\n";
    case EALREADY: return "Error (WSAEALREADY): operation already in progress\n";
    case ENOTSOCK: return "Error (WSAENOTSOCK): socket operation on non-socket\n";
    case EDESTADDRREQ: return "Error (WSAEDESTADDRREQ): destination address required\n";
    case EMSGSIZE: return "Error (WSAEMSGSIZE): message too long\n";
    case EPROTOTYPE: return "Error (WSAEPROTOTYPE): protocol wrong type for socket\n";
    case ENOPROTOOPT: return "Error (WSAENOPROTOOPT): bad protocol option / protocol not available\n";
    case EPROTONOSUPPORT: return "Error (WSAEPROTONOSUPPORT): protocol not suppported\n";
    case EOPNOTSUPP: return "Error (WSAEOPNOTSUPP): operation not supported on socket\n";
    case ETIMEDOUT: return "Error (WSAETIMEDOUT): Connection timed out.\n";
    case ECONNREFUSED: return "Error (WSAECONNREFUSED): Connection refused.\n";
    default: return nullptr;
    }
}

// ---- interfaces ----

std::vector<uint32_t> Net_LinkLocalInterfaces()
{
    std::vector<uint32_t> out;
    for (const SystemInterface& i : System_ListInterfaces())
        if (i.linkLocal6 && i.index != 0) out.push_back(i.index);
    // std::unique removes only neighbouring duplicates, so the sort must come first: 3, 2, 3
    // becomes 2, 3, 3 and then 2, 3.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Calling it again is harmless and returns true. Changes made before the first successful call are
// not reported, so start the watch before taking a list of interfaces that it should keep current.
bool Net_StartInterfaceWatch()
{
    std::lock_guard<std::mutex> hold(s_watchLock);
    if (s_watch >= 0) return true;
    // Non-blocking mode is what lets Net_InterfacesChanged read until nothing is left; a blocking
    // socket would hang there with the lock held.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Subscribes to IPv6 address changes and link changes; IPv4 address changes are not asked for.
    local.nl_groups = RTMGRP_IPV6_IFADDR | RTMGRP_LINK;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return false;
    }
    // Stored only once the bind has succeeded, so a failed start leaves -1 and can be tried again.
    s_watch = fd;
    return true;
}

// Drains every queued message and reports whether one of them was a change. Reading consumes them,
// so a change is reported to one call only, and two independent pollers would take news from each
// other. Without a started watch the answer is false.
bool Net_InterfacesChanged()
{
    std::lock_guard<std::mutex> hold(s_watchLock);
    if (s_watch < 0) return false;
    bool changed = false;
    // The buffer is read through nlmsghdr pointers, so it needs that type's alignment.
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        const ssize_t n = recv(s_watch, buffer, sizeof buffer, 0);
        if (n < 0) {
            // A full receive queue lost messages: what they said is unknown, so take it as a change.
            if (errno == ENOBUFS) {
                changed = true;
                continue;
            }
            if (errno == EINTR) continue;
            // Normally reached with EAGAIN, when the queue is empty.
            break;
        }
        if (n == 0) break;
        size_t left = size_t(n);
        // One read can carry several messages; NLMSG_NEXT moves to the next and reduces `left`,
        // and NLMSG_OK stops the walk before a header or message that would run past the bytes
        // received.
        for (const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == RTM_NEWADDR || h->nlmsg_type == RTM_DELADDR || h->nlmsg_type == RTM_NEWLINK ||
                h->nlmsg_type == RTM_DELLINK)
                changed = true;
        }
    }
    return changed;
}
