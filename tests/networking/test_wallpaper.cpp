// The live-wallpaper link against a fake companion on loopback TCP (this test holds the listening
// end): the settings a definition gives and its faults, the messages sent on each call and on
// "connected", updates that replace the settings whole, "config_reset", two messages in one read
// and one split across reads, bad companion messages printed and dropped, the ping on the fake
// clock, and the frame reader over every split of its input.
#include "code/ContractFixture.h"
#include "common/ConsoleCapture.h"
#include "networking/NetFixture.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/json/Json.h"
#include "runner/platform/Timing.h"
#include "runner/run/CommandLine.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/wallpaper/Wallpaper.h"

namespace wallpaper_test {

using builtin_call::Call;

bool HasError(const std::string& text)
{
    for (const std::string& e : ContractLog::Errors())
        if (e.find(text) != std::string::npos) return true;
    return false;
}

class FakeClock final : public ITimingClock {
public:
    int64_t now = 1;
    int64_t NowMicroseconds() override { return now; }
    void SleepMicroseconds(int64_t) override {}
};

std::vector<int32_t>& Performed()
{
    static std::vector<int32_t> events;
    return events;
}

RValue Parse(const char* json)
{
    RValue v;
    EXPECT_TRUE(Json_ParseText(&v, json)) << json;
    return v;
}

std::string Stringify(const RValue& v)
{
    RValue out;
    Json_Stringify(&out, &v, false);
    std::string s = RValue_StringOrEmpty(&out);
    RValue_Free(&out);
    return s;
}

// The JSON text of wallpaper_config (or the subscription data); "<none>" while there is none.
std::string Config(bool data = false)
{
    const BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    RValue v;
    if (!(data ? h.wallpaperSubscriptionData : h.wallpaperConfig)(&v)) return "<none>";
    std::string s = Stringify(v);
    RValue_Free(&v);
    return s;
}

// The text json_stringify makes of the JSON (its key order, its numbers).
std::string Canon(const std::string& json)
{
    RValue v = Parse(json.c_str());
    std::string s = Stringify(v);
    RValue_Free(&v);
    return s;
}

std::string Frame(const std::string& json) { return nettest::Le32(uint32_t(json.size())) + json; }

class Wallpaper : public ContractTest {
protected:
    FakeClock clock;
    int listenFd = -1;
    int companion = -1;

    void SetUp() override
    {
        ContractTest::SetUp();
        RecordErrors();
        Timing_SetClock(&clock);
        Wallpaper_InstallModule();
        Wallpaper_RegisterBuiltins();
        Wallpaper_Settings().performEvent = [](int32_t type, int32_t subtype) {
            EXPECT_EQ(type, 7);
            Performed().push_back(subtype);
        };
        Performed().clear();
    }
    void TearDown() override
    {
        Wallpaper_Reset();
        if (companion >= 0) close(companion);
        if (listenFd >= 0) close(listenFd);
        Wallpaper_Settings() = WallpaperSettings();
        Runner_Settings().wallpaper = false;
        Timing_SetClock(nullptr);
        ContractTest::TearDown();
    }

    // Live-wallpaper mode with the link made and taken by the fake companion.
    void Link()
    {
        Runner_Settings().wallpaper = true;
        int port = 0;
        listenFd = nettest::Listen(false, &port);
        ASSERT_GE(listenFd, 0);
        Wallpaper_Settings().port = port;
        NetworkManager::Create();
        companion = nettest::AcceptWithin(listenFd, 5000);
        ASSERT_GE(companion, 0);
    }

    // The next message the companion receives ("" when none came in time).
    std::string Receive()
    {
        const std::string head = nettest::ReadWithin(companion, 4, 2000);
        if (head.size() < 4) return "";
        return nettest::ReadWithin(companion, LoadU32(reinterpret_cast<const uint8_t*>(head.data())), 2000);
    }

    // Runs the link's frames until the condition holds (bounded).
    template <class Cond> bool ProcessUntil(Cond cond)
    {
        for (int i = 0; i < 2000; ++i) {
            NetworkManager::Get()->Process();
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void Define(const char* json)
    {
        RValue v = Parse(json);
        Call("wallpaper_set_config", {builtin_call::Arg(v)});
        RValue_Free(&v);
    }
    void Subscribe(const char* json)
    {
        RValue v = Parse(json);
        Call("wallpaper_set_subscriptions", {builtin_call::Arg(v)});
        RValue_Free(&v);
    }
};

constexpr const char* kDefinition =
    R"([{"type":"section","name":"look","children":[{"name":"speed","value":2}]},{"name":"title","value":7}])";

TEST_F(Wallpaper, DefinitionGivesSettingsOutsideWallpaperMode)
{
    EXPECT_EQ(Config(), "<none>");
    Define(kDefinition);
    EXPECT_TRUE(ContractLog::Errors().empty());
    EXPECT_EQ(Config(), R"({"look":{"speed":2.0},"title":7.0})");
    EXPECT_EQ(Performed(), std::vector<int32_t>{79});
    // Subscriptions do nothing outside live-wallpaper mode.
    Subscribe(R"(["desktop_mouse"])");
    EXPECT_EQ(Config(true), "<none>");
    EXPECT_FALSE(Window_GetDesktopMouseHook());
}

// The names are taken in order: a "desktop_mouse" before the first name that is not a string has
// turned the hook on when the error stops the call; nothing after it runs (no subscription data).
TEST_F(Wallpaper, ASubscriptionListStopsAtItsFirstNameThatIsNoString)
{
    Runner_Settings().wallpaper = true;
    for (const char* json : {R"([5,"desktop_mouse"])", R"(["desktop_mouse",5,"weather"])"}) {
        ContractLog::Errors().clear();
        Window_SetDesktopMouseHook(false);
        Subscribe(json);
        EXPECT_TRUE(HasError("Error in LiveWallpaper subscriptions definition. Array members should be strings."))
            << json;
        EXPECT_EQ(Window_GetDesktopMouseHook(), json[1] == '"') << json;
        EXPECT_EQ(Config(true), "<none>") << json;
    }
}

TEST_F(Wallpaper, BadDefinitionsKeepTheSettings)
{
    Define(R"([{"name":"kept","value":1}])");
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"name":"x"})", "Error in LiveWallpaper config definition. Expected array."},
        {R"([3])", "Error in LiveWallpaper config definition. Array members should be objects."},
        {R"([{"name":"bad","value":[1]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'bad' of kind '2'."},
        {R"([{"type":"section","name":"s","children":4}])",
         "Error in LiveWallpaper config definition. Expected array in children property in section."},
        {R"([{"type":"section","name":"s","children":[{"name":"deep","value":{"a":1}}]}])",
         "Unsupported value of property 'deep' of kind '6'."},
    };
    for (const Case& c : cases) {
        ContractLog::Errors().clear();
        Define(c.json);
        EXPECT_TRUE(HasError(c.error)) << c.json;
        EXPECT_EQ(Config(), R"({"kept":1.0})") << c.json;
    }
    EXPECT_EQ(Performed(), std::vector<int32_t>{79});
    // Entries with neither a name nor a value are skipped; strings and booleans are kept as given.
    Define(R"([{"label":"x"},{"name":"s","value":"hi"},{"name":"b","value":true}])");
    EXPECT_EQ(Config(), R"({"s":"hi","b":1.0})");
}

// A section among its own children: the read stops with an error instead of recursing without end.
TEST_F(Wallpaper, ASectionInsideItselfFails)
{
    Define(R"([{"name":"kept","value":1}])");
    RValue definition = Parse(R"([{"type":"section","name":"loop","children":[]}])");
    RValue* section = &definition.arr->items[0];
    RValue* children = KZObjectBase_FindVarByName(section->obj, "children");
    ASSERT_TRUE(children && children->Kind() == VALUE_ARRAY);
    Array_StoreElement(children, section, nullptr, 0);
    ContractLog::Errors().clear();
    Call("wallpaper_set_config", {builtin_call::Arg(definition)});
    EXPECT_TRUE(HasError("Error in LiveWallpaper config definition. Sections nest deeper than 128 levels."));
    EXPECT_TRUE(HasError("Error parsing LiveWallpaper initial config."));
    EXPECT_EQ(Config(), R"({"kept":1.0})");
    RValue_Free(&definition);
}

TEST_F(Wallpaper, CompanionExchange)
{
    ASSERT_NO_FATAL_FAILURE(Link());
    CConsoleCapture console;
    Define(kDefinition);
    const std::string definition = Canon(std::string(R"({"type":"config_definition","value":)") + kDefinition + "}");
    EXPECT_EQ(Receive(), definition);
    const std::string config = Canon(R"({"type":"config","value":{"look":{"speed":2},"title":7}})");
    EXPECT_EQ(Receive(), config);

    Subscribe(R"(["desktop_mouse","weather"])");
    const std::string subscriptions = Canon(
        R"({"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["desktop_mouse","weather"]}})");
    EXPECT_EQ(Receive(), subscriptions);
    EXPECT_TRUE(Window_GetDesktopMouseHook());
    EXPECT_EQ(Config(true), "{}");
    Performed().clear();

    // Two messages in one write: the settings are replaced whole, then the data arrives.
    nettest::SendAll(companion, Frame(R"({"type":"config_update","value":{"title":9}})") +
                                    Frame(R"({"type":"subscription_data","value":{"weather":"rain"}})"));
    ASSERT_TRUE(ProcessUntil([] { return Performed().size() == 2; }));
    EXPECT_EQ(Performed(), (std::vector<int32_t>{79, 81}));
    EXPECT_EQ(Config(), R"({"title":9.0})");
    EXPECT_EQ(Config(true), R"({"weather":"rain"})");
    EXPECT_TRUE(console.Has("NetworkManager::Process, processing message of 44 bytes"));

    // A message split across reads waits for its rest.
    const std::string split = Frame(R"({"type":"config_update","value":{"title":11}})");
    nettest::SendAll(companion, split.substr(0, 9));
    for (int i = 0; i < 20; ++i) {
        NetworkManager::Get()->Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Config(), R"({"title":9.0})");
    nettest::SendAll(companion, split.substr(9));
    ASSERT_TRUE(ProcessUntil([] { return Config() == R"({"title":11.0})"; }));

    // "config_reset" brings back the definition's values and sends them.
    nettest::SendAll(companion, Frame(R"({"type":"config_reset"})"));
    ASSERT_TRUE(ProcessUntil([] { return Config() == R"({"look":{"speed":2.0},"title":7.0})"; }));
    EXPECT_EQ(Receive(), config);

    // "connected" with settings applies them, then resends the definition, config, subscriptions.
    nettest::SendAll(companion, Frame(R"({"type":"connected","value":{"title":1}})"));
    ASSERT_TRUE(ProcessUntil([] { return Config() == R"({"title":1.0})"; }));
    EXPECT_EQ(Receive(), definition);
    EXPECT_EQ(Receive(), Canon(R"({"type":"config","value":{"title":1}})"));
    EXPECT_EQ(Receive(), subscriptions);

    // Bad messages are printed and dropped, never raised; the next good one still counts.
    ContractLog::Errors().clear();
    nettest::SendAll(companion, Frame("{not json") + Frame("[1,2]") + Frame(R"({"type":"config_update","value":5})") +
                                    Frame(R"({"value":{}})") + Frame(R"({"type":"config_update","value":{"ok":1}})"));
    ASSERT_TRUE(ProcessUntil([] { return Config() == R"({"ok":1.0})"; }));
    EXPECT_TRUE(ContractLog::Errors().empty());
    EXPECT_TRUE(console.Has("JSON parse error of packet."));
    EXPECT_TRUE(console.Has("Unsupported structure of packet."));
    EXPECT_TRUE(console.Has("Error in LiveWallpaper config update. Expected object as argument."));

    // An empty subscription list turns the desktop hook off.
    Subscribe("[]");
    EXPECT_FALSE(Window_GetDesktopMouseHook());
}

TEST_F(Wallpaper, PingAndReconnect)
{
    ASSERT_NO_FATAL_FAILURE(Link());
    NetworkManager::Get()->Process();
    EXPECT_EQ(nettest::ReadWithin(companion, 20, 50), "");  // not before the interval
    clock.now += NetworkManager::kPingInterval;
    NetworkManager::Get()->Process();
    EXPECT_EQ(nettest::ReadWithin(companion, 20, 2000), Frame(R"({"type": "ping"})"));

    // A frame announcing more than a message may hold drops the link; the next interval connects
    // again.
    CConsoleCapture console;
    nettest::SendAll(companion, nettest::Le32(NetworkManager::kMessageCap + 1) + "xx");
    ASSERT_TRUE(ProcessUntil([] { return !NetworkManager::Get()->HasSocket(); }));
    EXPECT_TRUE(console.Has("refused"));
    clock.now += NetworkManager::kPingInterval;
    NetworkManager::Get()->Process();
    EXPECT_TRUE(console.Has("Connecting to localhost:"));
    const int again = nettest::AcceptWithin(listenFd, 5000);
    ASSERT_GE(again, 0);
    close(again);
}

TEST(CompanionFrames, EverySplitGivesTheSameMessages)
{
    const std::string stream = Frame("one") + Frame("") + Frame(std::string(300, 'x')) + Frame("last");
    const std::vector<std::string> expected = {"one", "", std::string(300, 'x'), "last"};
    for (size_t chunk = 1; chunk <= stream.size(); chunk += (chunk < 8 ? 1 : 37)) {
        CompanionFrameReader reader(1024);
        std::vector<std::string> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const std::string piece = stream.substr(at, chunk);
            ASSERT_TRUE(reader.Append(reinterpret_cast<const uint8_t*>(piece.data()), int32_t(piece.size())));
            std::string m;
            while (reader.Next(&m)) got.push_back(m);
        }
        EXPECT_EQ(got, expected) << "chunk " << chunk;
        EXPECT_EQ(reader.Pending(), 0u);
    }
    // A length past the cap is refused, also behind a whole frame.
    CompanionFrameReader reader(16);
    const std::string bad = Frame("ok") + nettest::Le32(17) + "x";
    reader.Append(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size()));
    std::string m;
    EXPECT_TRUE(reader.Next(&m));
    EXPECT_EQ(m, "ok");
    EXPECT_FALSE(reader.Next(&m));
    EXPECT_TRUE(reader.Refused());
}

}  // namespace wallpaper_test
