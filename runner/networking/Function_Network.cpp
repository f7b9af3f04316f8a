// The network built-ins (see Function_Network.h).
//
// Every connect and send built-in reaches its socket through Socket_Get: an id outside the table,
// a free entry or a server entry has no socket and is reported as "Illegal socket index" rather
// than used. Sizes are bounded by the buffer: a size beyond the buffer's bytes sends the buffer's
// bytes, a negative size sends nothing (-1). Arguments a call leaves out read as undefined, never
// past the caller's values.
#include "runner/networking/Function_Network.h"

#include <algorithm>
#include <string>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/FunctionTable.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/RunModules.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

void SetNumber(R& r, double v) { RValue_SetReal(&r, v); }

// The bytes a send takes from a buffer argument: null when the reference names no buffer.
struct SendBytes {
    // Callers test data first and size second: null data means no buffer, and a size of -1 means
    // nothing is to be sent.
    const uint8_t* data = nullptr;
    int32_t size = -1;
};
SendBytes BufferBytes(const R* a, int bufferArg, int32_t size)
{
    SendBytes out;
    IBuffer* b = Buffer_Get(KZGRefCheck(a, bufferArg, kRefTagBuffer, nullptr, true));
    if (!b) return out;
    out.data = b->Data();
    // Asking for 500 bytes of a 64-byte buffer gives 64, and -5 gives -1. A size of 0 stays 0 and
    // is passed on as an empty send.
    out.size = size < 0 ? -1 : std::min(size, b->Size());
    return out;
}

// A socket of a new table entry: -1 after the report when the type is refused or the table is full.
int32_t NewSocket(int32_t type)
{
    // The network is started before the type is looked at; the type is refused before
    // Socket_Alloc, so a refused call takes no table entry.
    Network_StartOnce();
    if (type == kSocketBluetooth) {
        VM_Error("Error: Bluetooth not yet implemented");
        return -1;
    }
    const int32_t id = Socket_Alloc();
    if (id < 0) {
        VM_Error("Cannot allocate any more sockets");
        return -1;
    }
    kzSocket* s = new kzSocket(type);
    // The entry gets its socket right after the allocation, so from here on Socket_Get(id) finds
    // it and Socket_Free(id) is the way to give it up.
    Socket_Entry(id)->socket = s;
    s->m_id = id;
    s->AllocateReceiveBuffer(65536);
    return id;
}

// The socket of a connect built-in's id; reports "Illegal socket index" when there is none.
kzSocket* ConnectTarget(int32_t id)
{
    // The callers take the socket lock before this and keep it while they use the returned
    // pointer.
    kzSocket* s = Socket_Get(id);
    if (!s) VM_Error("Illegal socket index");
    return s;
}

// Runs a connect with g_network_async_connect set for the call.
template <class F> int32_t WithAsyncConnect(F&& connect)
{
    // The earlier setting is put back afterwards, so a choice made through network_set_config
    // option 1 outlasts the call. The flag is shared by all sockets, and both callers hold the
    // socket lock around the change.
    const bool was = g_network_async_connect;
    g_network_async_connect = true;
    const int32_t r = connect();
    g_network_async_connect = was;
    return r;
}

KZ_BUILTIN(F_network_create_socket)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<1> given(argc, args);
    args = given.args;
    // The failure value is set first, so each early return below answers -1.
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_create_socket")) return;
    const int32_t type = KZGI32(args, 0);
    SocketLockScope hold;
    const int32_t id = NewSocket(type);
    if (id < 0) return;
    // Datagram types are created at once, since they can send without a connect. Other types get
    // only their table entry here.
    if (Socket_IsDatagramType(type)) Socket_Get(id)->Create();
    SetNumber(result, id);
}

KZ_BUILTIN(F_network_create_socket_ext)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<2> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_create_socket_ext")) return;
    const int32_t type = KZGI32(args, 0);
    const int32_t port = KZGI32(args, 1);
    SocketLockScope hold;
    const int32_t id = NewSocket(type);
    if (id < 0) return;
    kzSocket* s = Socket_Get(id);
    // Unlike network_create_socket, this creates the socket for each accepted type.
    s->Create();
    // A socket of the stream class ignores the port. Any other type needs a port that passes the
    // check and a bind that returns 0; otherwise the table entry is given back and the result
    // stays -1.
    if (type != kSocketStreamClass && (!Socket_CheckPort(port) || s->Bind(Net_AnyAddress(port)) != 0)) {
        Socket_Free(id);
        return;
    }
    SetNumber(result, id);
}

// network_create_server(_raw)(type, port, max clients): the server's id, or -1.
void CreateServer(RValue& result, RValue* args, bool raw, const char* name)
{
    RValue_SetReal(&result, -1);
    if (Runner_RefusedInWallpaper(name)) return;
    SocketLockScope hold;
    Network_StartOnce();
    // Client count and type are checked before Socket_Alloc, so a refused call leaves the table as
    // it was. A count of 1014 passes and 1015 does not.
    const int32_t maxClients = KZGI32(args, 2);
    if (maxClients >= 1015) {
        VM_Error("Maximum number of clients for server must be less than %d on this platform", 1014);
        return;
    }
    if (maxClients < 1) {
        VM_Error("Maximum number of clients for server cannot be less than 1");
        return;
    }
    const int32_t type = KZGI32(args, 0);
    if (type == kSocketBluetooth) {
        VM_Error("Error: Bluetooth not yet implemented");
        return;
    }
    if (type == kSocketWSS) {
        VM_Error("Error: WSS not yet implemented");
        return;
    }
    const int32_t port = KZGI32(args, 1);
    const int32_t id = Socket_Alloc();
    if (id < 0) {
        VM_Error("Cannot allocate anymore sockets");
        return;
    }
    SocketTableEntry* e = Socket_Entry(id);
    kzServer* server = new kzServer(raw);
    // The server is put into its entry before Start, so the single Socket_Free below ends both
    // after a failed start.
    e->server = server;
    if (server->Start(type, port, maxClients, false) < 0) {
        Socket_Free(id);
        return;
    }
    // The server learns its id only once it has started; the same number is the script's handle.
    server->SetId(id);
    RValue_SetReal(&result, id);
}

KZ_BUILTIN(F_network_create_server)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    CreateServer(result, args, false, "network_create_server");
}

KZ_BUILTIN(F_network_create_server_raw)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    CreateServer(result, args, true, "network_create_server_raw");
}

KZ_BUILTIN(F_network_connect)
{
    (void)self, (void)other;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    // Failures before the connect answer 0 here, whereas the other three connect built-ins answer
    // -1.
    SetNumber(result, 0);
    if (Runner_RefusedInWallpaper("network_connect")) return;
    Network_StartOnce();
    // This tests the caller's own count. The padded arguments would hide a missing one, as they
    // read as undefined.
    if (argc != 3) {
        VM_Error("Illegal argument count");
        return;
    }
    SocketLockScope hold;
    kzSocket* s = ConnectTarget(KZGI32(args, 0));
    if (!s) return;
    // The connect call decides between raw and framed use. The send built-ins read this flag later
    // to warn about mixing the two.
    s->m_raw = false;
    SetNumber(result, s->ConnectWrap(KZGS(args, 1), KZGI32(args, 2), true));
}

KZ_BUILTIN(F_network_connect_async)
{
    (void)self, (void)other;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_connect_async")) return;
    SocketLockScope hold;
    Network_StartOnce();
    if (argc != 3) {
        VM_Error("Illegal argument count");
        return;
    }
    const int32_t id = KZGI32(args, 0);
    kzSocket* s = ConnectTarget(id);
    if (!s) return;
    s->m_raw = false;
    // On success the script gets the socket id and not the connect's own return value; a negative
    // return leaves -1.
    if (WithAsyncConnect([&] { return s->ConnectWrap(KZGS(args, 1), KZGI32(args, 2), true); }) >= 0)
        SetNumber(result, id);
}

KZ_BUILTIN(F_network_connect_raw)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_connect_raw")) return;
    SocketLockScope hold;
    Network_StartOnce();
    kzSocket* s = ConnectTarget(KZGI32(args, 0));
    if (!s) return;
    s->m_raw = true;
    const char* host = KZGS(args, 1);
    const int32_t port = KZGI32(args, 2);
    // WebSocket types go through ConnectWrap even when raw, while the others connect directly and
    // the script gets that call's return value.
    SetNumber(result, Socket_IsWebSocketType(s->m_type) ? s->ConnectWrap(host, port, false) : s->Connect(host, port));
}

KZ_BUILTIN(F_network_connect_raw_async)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_connect_raw_async")) return;
    SocketLockScope hold;
    Network_StartOnce();
    const int32_t id = KZGI32(args, 0);
    kzSocket* s = ConnectTarget(id);
    if (!s) return;
    s->m_raw = true;
    // The asynchronous form uses ConnectWrap for each socket type, unlike network_connect_raw, and
    // answers with the id as network_connect_async does.
    if (WithAsyncConnect([&] { return s->ConnectWrap(KZGS(args, 1), KZGI32(args, 2), false); }) >= 0)
        SetNumber(result, id);
}

// The socket of a send built-in's id: null (quietly) for an id outside the table or a free entry;
// reported for a server entry, which has no socket to send through.
kzSocket* SendTarget(int32_t id)
{
    SocketTableEntry* e = Socket_EntryInUse(id);
    if (!e) return nullptr;
    // For a server entry the socket is null, so after the report the caller stops on the same null
    // test as for a free entry.
    if (!e->socket) VM_Error("Illegal socket index");
    return e->socket;
}

KZ_BUILTIN(F_network_send_packet)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_send_packet")) return;
    SocketLockScope hold;
    kzSocket* s = SendTarget(KZGI32(args, 0));
    if (!s) return;
    // Only a warning for the debug console: the packet is still sent.
    if (Socket_IsStreamType(s->m_type) && s->m_raw)
        KZ_DEBUG_PRINTF("WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    const SendBytes bytes = BufferBytes(args, 1, KZGI32(args, 2));
    if (!bytes.data || bytes.size < 0) return;
    // WebSocket types send the bytes as a packet of their own protocol, and the others, datagram
    // types included, go through SendFramed.
    SetNumber(result, Socket_IsWebSocketType(s->m_type) ? s->SendPacket(bytes.data, bytes.size, true, false)
                                                        : s->SendFramed(bytes.data, bytes.size));
}

KZ_BUILTIN(F_network_send_raw)
{
    (void)self, (void)other;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_send_raw")) return;
    // The options argument may be left out and then counts as 0. Bit 1 asks for a binary send and
    // bit 2 for a text send.
    const int32_t options = argc >= 4 ? KZGI32(args, 3) : 0;
    SocketLockScope hold;
    if ((options & 3) == 3) {
        VM_Error("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    // The unsigned cast catches negative values as well: -4 becomes 4294967292 and is refused
    // here, while -1 has both low bits set and was refused above. Only 0, 1 and 2 get through.
    if (uint32_t(options) > 3) {
        VM_Error("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    kzSocket* s = SendTarget(KZGI32(args, 0));
    if (!s) return;
    if (Socket_IsStreamType(s->m_type) && !s->m_raw)
        KZ_DEBUG_PRINTF("WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    const SendBytes bytes = BufferBytes(args, 1, KZGI32(args, 2));
    if (!bytes.data || bytes.size < 0) return;
    if (Socket_IsWebSocketType(s->m_type)) {
        // Options 0 and 1 give the same call, as only the text bit is passed on.
        SetNumber(result, s->SendPacket(bytes.data, bytes.size, false, (options & 2) != 0));
        return;
    }
    // The remaining types have no text or binary messages, so either option is an error and only 0
    // reaches Write.
    if (options & 1) {
        VM_Error("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
        return;
    }
    if (options & 2) {
        VM_Error("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
        return;
    }
    SetNumber(result, s->Write(bytes.data, bytes.size));
}

KZ_BUILTIN(F_network_send_broadcast)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<4> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_send_broadcast")) return;
    SocketLockScope hold;
    Network_StartOnce();
    const int32_t id = KZGI32(args, 0);
    const int32_t port = KZGI32(args, 1);
    const SendBytes bytes = BufferBytes(args, 2, KZGI32(args, 3));
    // The buffer is checked before the socket, so a call with both wrong reports the buffer.
    if (!bytes.data) {
        VM_Error("Illegal Buffer ID");
        return;
    }
    SocketTableEntry* e = Socket_EntryInUse(id);
    if (!e) {
        KZ_DEBUG_PRINTF("network_send_broadcast - invalid socket ID specified (%d)\n", id);
        return;
    }
    // A server entry is accepted too and broadcasts through its listening socket, provided that is
    // not a stream socket.
    kzSocket* s = Network_EntrySocket(e);
    if (!s) return;
    if (Socket_IsStreamType(s->m_type)) {
        KZ_DEBUG_PRINTF("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return;
    }
    if (bytes.size < 0) return;
    const int32_t r = s->Broadcast(port, bytes.data, bytes.size);
    // A successful broadcast answers with the number of bytes handed over, after clamping,
    // whatever non-negative value Broadcast returned. A negative return is passed on.
    SetNumber(result, r < 0 ? r : bytes.size);
}

KZ_BUILTIN(F_network_send_udp)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<5> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_send_udp")) return;
    // The buffer goes along as the argument list and index 3, because Network_SendUDP looks it up
    // itself. It also takes the socket lock, so none is taken here.
    SetNumber(result, Network_SendUDP(KZGI32(args, 0), KZGS(args, 1), KZGI32(args, 2), args, 3, KZGI32(args, 4), true));
}

KZ_BUILTIN(F_network_send_udp_raw)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<5> given(argc, args);
    args = given.args;
    SetNumber(result, -1);
    if (Runner_RefusedInWallpaper("network_send_udp_raw")) return;
    // Differs from network_send_udp only in the last argument: without framing the bytes go out as
    // they are and the reliable layer is not used.
    SetNumber(result, Network_SendUDP(KZGI32(args, 0), KZGS(args, 1), KZGI32(args, 2), args, 3, KZGI32(args, 4), false));
}

KZ_BUILTIN(F_network_resolve)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<1> given(argc, args);
    args = given.args;
    RValue_SetString(&result, "");
    if (Runner_RefusedInWallpaper("network_resolve")) return;
    {
        // The lock covers only the start of the network. It is released at the end of this block,
        // so a slow name lookup below does not hold up other users of the socket table.
        SocketLockScope hold;
        Network_StartOnce();
    }
    RValue_SetString(&result, Network_ResolveToText(KZGS(args, 0)).c_str());
}

KZ_BUILTIN(F_network_destroy)
{
    (void)self, (void)other, (void)argc, (void)result;
    BuiltinArgs<1> given(argc, args);
    args = given.args;
    if (Runner_RefusedInWallpaper("network_destroy")) return;
    // No result is set, unlike in the other built-ins here. The same call ends a client socket or
    // a server, as both live in one table.
    Socket_Free(KZGI32(args, 0));
}

KZ_BUILTIN(F_network_set_timeout)
{
    (void)self, (void)other, (void)argc;
    BuiltinArgs<3> given(argc, args);
    args = given.args;
    SetNumber(result, 0);
    if (Runner_RefusedInWallpaper("network_set_timeout")) return;
    SocketLockScope hold;
    // A free entry or an id outside the table gives null, and the result stays 0. For a server the
    // timeouts go to its listening socket.
    if (kzSocket* s = Network_EntrySocket(Socket_EntryInUse(KZGI32(args, 0))))
        SetNumber(result, s->SetTimeouts(KZGI32(args, 1), KZGI32(args, 2)));
}

KZ_BUILTIN(F_network_set_config)
{
    (void)self, (void)other;
    SetNumber(result, 0);
    if (Runner_RefusedInWallpaper("network_set_config")) return;
    // Arguments the call did not give read as undefined, never past the given ones.
    RValue given[3];
    // Copies at most three values. This built-in is registered with -1 in place of a fixed
    // argument count, so it does the filling-up itself.
    for (int i = 0; i < 3 && i < argc; ++i) given[i] = args[i];
    const int32_t option = KZGI32(given, 0);
    SocketLockScope hold;
    // Options 0 and 1 change settings shared by all sockets, so their second argument is the
    // value. From option 2 on it is a socket id.
    if (option == 0) {
        g_network_connect_timeout = KZGI32(given, 1);
        return;
    }
    if (option == 1) {
        g_network_async_connect = KZGB(given, 1);
        return;
    }
    // Unknown options are refused before the second argument is read as an id.
    if (option < 2 || option > 7) {
        VM_Error("network_set_config : unknown parameter");
        SetNumber(result, -1);
        return;
    }
    SocketTableEntry* e = Socket_EntryInUse(KZGI32(given, 1));
    if (!e) return;
    switch (option) {
    case 2:
    case 3:
        if (!e->socket) {
            VM_Error(option == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                 : "unable to disable reliable UDP on a server it must be a socket");
            return;
        }
        // Option 2 switches the flag on and 3 switches it off. Network_SendUDP reads it on each
        // framed send, so the change applies from the next one.
        e->socket->m_reliable = option == 2;
        return;
    case 4:
        // Works on servers too, through the listening socket, and is the one socket option whose
        // return value reaches the script.
        if (kzSocket* s = Network_EntrySocket(e)) SetNumber(result, s->SetHardClose());
        return;
    case 5: {
        if (!e->socket) {
            VM_Error("unable to set WS Protocol on a server it must be a socket");
            return;
        }
        const std::string text = KZGS(given, 2);
        // The socket keeps its own copy, with one more char for the terminating zero: "chat" takes
        // 5. reset frees the text set before.
        e->socket->m_protocol.reset(new char[text.size() + 1]);
        std::copy(text.c_str(), text.c_str() + text.size() + 1, e->socket->m_protocol.get());
        return;
    }
    // Only 6 and 7 arrive here after the range check: 6 turns multicast on and 7 turns it off.
    default:
        if (kzSocket* s = Network_EntrySocket(e)) s->SetMulticast(option == 6);
        return;
    }
}

// Registration order is part of the behaviour (built-in indices).
constexpr BuiltinRow kNetworkRows[] = {
    {"network_create_socket", F_network_create_socket, 1},
    {"network_create_socket_ext", F_network_create_socket_ext, 2},
    {"network_create_server", F_network_create_server, 3},
    {"network_create_server_raw", F_network_create_server_raw, 3},
    {"network_connect", F_network_connect, 3},
    {"network_connect_raw", F_network_connect_raw, 3},
    {"network_connect_async", F_network_connect_async, 3},
    {"network_connect_raw_async", F_network_connect_raw_async, 3},
    {"network_send_packet", F_network_send_packet, 3},
    {"network_send_raw", F_network_send_raw, 3},
    {"network_send_broadcast", F_network_send_broadcast, 4},
    {"network_send_udp", F_network_send_udp, 5},
    {"network_send_udp_raw", F_network_send_udp_raw, 5},
    {"network_resolve", F_network_resolve, 1},
    {"network_destroy", F_network_destroy, 1},
    {"network_set_timeout", F_network_set_timeout, 3},
    {"network_set_config", F_network_set_config, -1},
};

}  // namespace

// The client socket comes first, then the server's listening socket, then null. Code that must not
// act on a server reads entry->socket itself instead of calling this.
kzSocket* Network_EntrySocket(SocketTableEntry* entry)
{
    if (!entry) return nullptr;
    return entry->socket ? entry->socket : entry->server ? entry->server->m_listen : nullptr;
}

int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, const RValue* args, int bufferArg, int32_t size,
                        bool framed)
{
    SocketLockScope hold;
    SocketTableEntry* e = Socket_EntryInUse(id);
    const SendBytes bytes = BufferBytes(args, bufferArg, size);
    if (!e || !bytes.data || bytes.size < 0) return -1;
    if (kzSocket* s = e->socket) {
        // The reliable layer takes over only for framed sends on a socket that has it enabled. It
        // gets the id, not the socket pointer.
        if (framed && s->m_reliable) return Rely_Send(id, host, port, bytes.data, bytes.size);
        return s->SendTo(host, port, bytes.data, bytes.size, framed);
    }
    // A server sends through its listening socket, never through the reliable layer.
    if (kzSocket* s = Network_EntrySocket(e)) return s->SendTo(host, port, bytes.data, bytes.size, framed);
    // Reached when the entry is a server without a listening socket.
    return -1;
}

void Network_RegisterBuiltins()
{
    // The table is emptied before the built-ins that use it are registered.
    Socket_ClearTable();
    FunctionTable_Register<kNetworkRows>();
    // Shutdown closes every socket, server and client.
    Run_ModuleHooks().socketsCloseAll = Network_FreeAll;
}
