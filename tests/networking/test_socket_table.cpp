// The socket table and the network built-ins' checks: ids in order and reused lowest first, the
// full table, invalid ids, the script errors of misuse (one table), the registered counts, the
// live-wallpaper refusal, and the address texts and resolution.
#include "networking/NetFixture.h"

#include <memory>

#include "common/ConsoleCapture.h"
#include "runner/run/CommandLine.h"

using namespace nettest;
using builtin_call::Call;
using builtin_call::Errors;
using builtin_call::HasError;
using builtin_call::Num;
using builtin_call::Str;

namespace {

using SocketTable = NetTest;

// Type 3 makes no operating-system socket, so the whole table can be filled cheaply.
TEST_F(SocketTable, IdsAreTakenInOrderAndTheLowestFreeOneIsReused)
{
    // Type 3 fills ids 0 up to the table size less one. The ASSERT ends the test at the first
    // wrong id, since every later check relies on a full table.
    for (int i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(Num(Call("network_create_socket", {3})), i);
    EXPECT_TRUE(Errors().empty());
    // With no entry left the call gives -1 and raises a script error; it does not hand out an id
    // past the end.
    EXPECT_EQ(Num(Call("network_create_socket", {3})), -1);
    EXPECT_TRUE(HasError("Cannot allocate any more sockets"));
    // Two holes far apart in a full table: the next two creations must give 5 and then 700, as no
    // other id is free.
    Call("network_destroy", {5});
    Call("network_destroy", {700});
    EXPECT_EQ(Num(Call("network_create_socket", {3})), 5);
    EXPECT_EQ(Num(Call("network_create_socket", {3})), 700);
    // Two freed and two taken again brings the count back to the full table, which also shows that
    // the failed creation was not counted.
    EXPECT_EQ(Socket_InUseCount(), kSocketTableSize);
}

TEST_F(SocketTable, DestroyingAnInvalidIdPrintsTheFreeSocketLineAndAFreeIdNothing)
{
    // The capture has to exist before the calls, because the messages looked for go to the console
    // and not to the script errors.
    CConsoleCapture console;
    // 1024 lies just past the last id and -1 before the first, so both are invalid. 12 is within
    // the table but was never taken, and freeing it is silent.
    Call("network_destroy", {1024});
    Call("network_destroy", {-1});
    Call("network_destroy", {12});
    EXPECT_TRUE(console.Has("FreeSocket: Specified socket 1024 invalid\n"));
    EXPECT_TRUE(console.Has("FreeSocket: Specified socket -1 invalid\n"));
    EXPECT_FALSE(console.Has("FreeSocket: Specified socket 12 invalid"));
    EXPECT_TRUE(Errors().empty());
}

// Misuse, each call on a fresh table: the script error it reports and the result it leaves.
TEST_F(SocketTable, MisuseReportsItsScriptError)
{
    // Each call is held as a function so that it runs inside the loop, after the table and the
    // errors are cleared, and not while the list is being built. The result is checked as well as
    // the error because it differs: a refused network_connect leaves 0, the other calls here -1.
    struct Case {
        const char* name;
        std::function<RValue()> call;
        const char* error;
        double result;
    };
    // In the send_raw rows, bit 1 asks for binary and bit 2 for text. 3 is both; 7 is both plus 4,
    // and -1 has every bit set, yet they report the combined use, so that check comes before the
    // one for unknown options. Only 4, with neither bit, reaches the 'options' error. These rows
    // have no socket at id 0, so the option errors do not depend on one.
    const std::vector<Case> cases = {
        {"bluetooth", [] { return Call("network_create_socket", {2}); }, "Error: Bluetooth not yet implemented", -1},
        {"bluetooth ext", [] { return Call("network_create_socket_ext", {2, 0}); }, "Error: Bluetooth not yet implemented", -1},
        {"connect argument count", [] { return Call("network_connect", {0, "127.0.0.1"}); }, "Illegal argument count", 0},
        {"connect past the table", [] { return Call("network_connect", {1024, "127.0.0.1", 1}); }, "Illegal socket index", 0},
        {"connect negative", [] { return Call("network_connect_async", {-1, "127.0.0.1", 1}); }, "Illegal socket index", -1},
        {"connect free id", [] { return Call("network_connect_raw", {40, "127.0.0.1", 1}); }, "Illegal socket index", -1},
        {"raw async free id", [] { return Call("network_connect_raw_async", {41, "127.0.0.1", 1}); }, "Illegal socket index", -1},
        {"send_raw both kinds", [] { return Call("network_send_raw", {0, BufferWith("x"), 1, 3}); },
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text", -1},
        {"send_raw both bits among others", [] { return Call("network_send_raw", {0, BufferWith("x"), 1, 7}); },
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text", -1},
        {"send_raw all bits", [] { return Call("network_send_raw", {0, BufferWith("x"), 1, -1}); },
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text", -1},
        {"send_raw options", [] { return Call("network_send_raw", {0, BufferWith("x"), 1, 4}); },
         "network_send_raw() - Invalid 'options' parameter", -1},
        {"send_raw binary on tcp", [] {
             // The table has just been emptied, so this TCP socket gets id 0, the id the send
             // below names. A real socket is needed here because the error is about its kind.
             Call("network_create_socket", {0});
             return Call("network_send_raw", {0, BufferWith("x"), 1, 1});
         }, "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket", -1},
        {"send_raw text on tcp", [] {
             Call("network_create_socket", {0});
             return Call("network_send_raw", {0, BufferWith("x"), 1, 2});
         }, "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket", -1},
        {"broadcast without buffer", [] { return Call("network_send_broadcast", {0, 5000, -1, 1}); }, "Illegal Buffer ID", -1},
        {"config unknown", [] { return Call("network_set_config", {9}); }, "network_set_config : unknown parameter", -1},
    };
    for (const Case& c : cases) {
        // Emptying the table first makes a row's own socket start at id 0 again. Errors are
        // cleared after that, so only what the row's call reports is left to match.
        Network_FreeAll();
        Errors().clear();
        const RValue r = c.call();
        if (c.error) EXPECT_TRUE(HasError(c.error)) << c.name;
        else EXPECT_TRUE(Errors().empty()) << c.name;
        EXPECT_EQ(Num(r), c.result) << c.name;
    }
}

// Compiled code hands a call without arguments no vector at all, and a short call only the values
// it gave: each built-in reads what was left out as undefined (reported where it needs a value),
// never through the null or past the caller's values.
TEST_F(SocketTable, CallsWithoutTheirArgumentsReadUndefined)
{
    // The expected text covers only the call with no arguments; the one-argument call that follows
    // is made for its memory reads and its errors are not compared.
    const struct {
        const char* name;
        const char* error;  // with no arguments; null: none
    } cases[] = {
        {"network_create_socket", "network_create_socket argument 1 incorrect type (undefined)"},
        {"network_create_socket_ext", "network_create_socket_ext argument 1 incorrect type (undefined)"},
        {"network_create_server", "network_create_server argument 3 incorrect type (undefined)"},
        {"network_create_server_raw", "network_create_server_raw argument 3 incorrect type (undefined)"},
        {"network_connect", "Illegal argument count"},
        {"network_connect_async", "Illegal argument count"},
        {"network_connect_raw", "network_connect_raw argument 1 incorrect type (undefined)"},
        {"network_connect_raw_async", "network_connect_raw_async argument 1 incorrect type (undefined)"},
        {"network_send_packet", "network_send_packet argument 1 incorrect type (undefined)"},
        {"network_send_raw", "network_send_raw argument 1 incorrect type (undefined)"},
        {"network_send_broadcast", "network_send_broadcast argument 1 incorrect type (undefined)"},
        {"network_send_udp", "network_send_udp argument 1 incorrect type (undefined)"},
        {"network_send_udp_raw", "network_send_udp_raw argument 1 incorrect type (undefined)"},
        {"network_resolve", nullptr},  // an undefined host is the empty text: ""
        {"network_destroy", "network_destroy argument 1 incorrect type (undefined)"},
        {"network_set_timeout", "network_set_timeout argument 1 incorrect type (undefined)"},
        {"network_set_config", "network_set_config argument 1 incorrect type (undefined)"},
    };
    for (const auto& c : cases) {
        int32_t index = -1;
        // Fatal on purpose: with the name not found, index could still be -1 and would be used to
        // index the function table below.
        ASSERT_TRUE(Code_Function_Find(c.name, &index));
        // The routine is called directly and not through Call, so the test sets the current
        // built-in itself and puts the previous one back at the end of the pass.
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        Errors().clear();
        RValue r;
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, 0, nullptr);
        if (c.error) EXPECT_TRUE(HasError(c.error)) << c.name;
        else EXPECT_TRUE(Errors().empty()) << c.name;
        // One argument, on the heap alone, so that a read past it is a read past the caller's values.
        auto one = std::make_unique<RValue[]>(1);
        // The value 3 serves as a type for the two socket creators, which take ids 0 and 1. For
        // network_destroy it is an id nobody holds, so both sockets are still there for the count
        // after the loop.
        RValue_SetReal(&one[0], 3);
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, 1, one.get());
        Code_SetCurrentBuiltin(previous);
    }
    // network_create_socket(3) and network_create_socket_ext(3): type 3, which binds nothing.
    EXPECT_EQ(Socket_InUseCount(), 2);
}

TEST_F(SocketTable, SendsOnIdsWithoutASocketDoNothing)
{
    CConsoleCapture console;
    // Id 3 is in range but free, while 1024 is past the table. Either way the send gives -1
    // without a script error; the broadcast also prints a line.
    EXPECT_EQ(Num(Call("network_send_packet", {3, BufferWith("x"), 1})), -1);
    EXPECT_EQ(Num(Call("network_send_udp", {1024, "127.0.0.1", 9, BufferWith("x"), 1})), -1);
    EXPECT_EQ(Num(Call("network_send_broadcast", {1024, 9, BufferWith("x"), 1})), -1);
    EXPECT_TRUE(console.Has("network_send_broadcast - invalid socket ID specified (1024)\n"));
    // The same broadcast on an id that does exist: a TCP socket at id 0 gets past the id check and
    // is refused for its kind.
    Call("network_create_socket", {0});
    EXPECT_EQ(Num(Call("network_send_broadcast", {0, 9, BufferWith("x"), 1})), -1);
    EXPECT_TRUE(console.Has("network_send_broadcast - can only send broadcast on UDP sockets\n"));
    EXPECT_TRUE(Errors().empty());
}

// Guards the registration itself: a changed argument count, or a row added or removed between the
// first and last network built-in, fails here.
TEST_F(SocketTable, RowsKeepTheirCountsInTheirOrder)
{
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("network_send_broadcast", &index));
    EXPECT_EQ(g_BuiltinFunctions[index].argc, 4);
    ASSERT_TRUE(Code_Function_Find("network_set_config", &index));
    // -1 is no real count, so none is fixed; this file calls network_set_config with one value and
    // with two.
    EXPECT_EQ(g_BuiltinFunctions[index].argc, -1);
    int32_t first = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("network_create_socket", &first));
    ASSERT_TRUE(Code_Function_Find("network_set_config", &last));
    // A distance of 16 means 17 rows from first to last, the same 17 names the missing-arguments
    // test lists.
    EXPECT_EQ(last - first, 16);
}

TEST_F(SocketTable, EveryBuiltInIsRefusedInALiveWallpaper)
{
    // This setting is global, so it is switched off again before the checks. The EXPECT in between
    // does not end the test, so the reset is reached even when it fails.
    Runner_Settings().wallpaper = true;
    EXPECT_EQ(Num(Call("network_create_socket", {1})), -1);
    Call("network_set_config", {0, 10});
    Runner_Settings().wallpaper = false;
    EXPECT_TRUE(HasError("Error :: network_create_socket invalid in a Live Wallpaper\n"));
    EXPECT_TRUE(HasError("Error :: network_set_config invalid in a Live Wallpaper\n"));
    // The refusal must come before any effect: the timeout is still 5000 and not the 10 passed
    // above, and no socket was taken.
    EXPECT_EQ(g_network_connect_timeout, 5000);
    EXPECT_EQ(Socket_InUseCount(), 0);
}

TEST(NetworkAddress, TextsOfMappedLinkLocalAndPlainAddresses)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t scope;
        const char* text;
    };
    // Ten zero bytes and two of 0xFF mark a mapped IPv4 address, printed as its last four bytes.
    // The scope is written only for the link-local address: fe80::1 gains %7, while 2001:db8::5
    // drops its scope of 3.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 1}, 0, "192.0.2.1"},
        {{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 7, "fe80::1%7"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 3, "2001:db8::5"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, "::1"},
    };
    for (const Case& c : cases) {
        char text[64];
        EXPECT_TRUE(AddressToText(Net_IPv6Address(c.bytes.data(), 0, c.scope), text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    char tiny[4];
    EXPECT_FALSE(AddressToText(Net_IPv4MappedAddress(0xC0000201, 0), tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
    // An address that was never filled in has no text, even with ample room.
    NetAddress none;
    char text[64];
    EXPECT_FALSE(AddressToText(none, text, sizeof text));
}

TEST_F(SocketTable, LocalhostResolvesToTheMappedLoopbackAndNumbersToThemselves)
{
    NetAddress a;
    ASSERT_TRUE(Network_ResolveAddress("localhost", &a));
    char text[64];
    Net_NumericHost(a, text, sizeof text);
    EXPECT_STREQ(text, "::ffff:127.0.0.1");
    EXPECT_EQ(Str(Call("network_resolve", {"localhost"})), "127.0.0.1");
    EXPECT_EQ(Str(Call("network_resolve", {"::1"})), "::1");
    EXPECT_EQ(Str(Call("network_resolve", {""})), "");
}

}  // namespace
