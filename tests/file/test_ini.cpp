// Ini files: the reader's rules case by case, the writer's format and order, the flush command and
// the ini built-ins over a save area of the test's own.
#include "common/BuiltinCall.h"
#include "file/FileFixture.h"
#include "runner/file/IniFile.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Ini.h"
#include "runner/platform/Timing.h"
#include "runner/run/CommandLine.h"

namespace {

// The value of section/key after parsing `text`, or "<none>".
std::string ValueOf(const std::string& text, const char* section, const char* key)
{
    IniFile ini;
    ini.OpenFromString(text.c_str());
    const IniKey* k = ini.FindKey(section, key);
    return k ? k->value : "<none>";
}

TEST(IniRead, Rules)
{
    struct Case {
        const char* label;
        std::string text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[a]\nx=1", "a", "x", "1"},
        {"first section wins", "[a]\nx=1\n[b]\n[a]\ny=2\n", "a", "y", "<none>"},
        {"first section keeps its keys", "[a]\nx=1\n[a]\ny=2\n", "a", "x", "1"},
        {"first key wins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        {"comment after an unquoted value", "[a]\nk=some value   ; note\n", "a", "k", "some value"},
        {"hash comment", "[a]\nk=v#x\n", "a", "k", "v"},
        {"double quotes keep ;", "[a]\nk=\"x;y \" trailing\n", "a", "k", "x;y "},
        {"single quotes", "[a]\nk='q'\n", "a", "k", "q"},
        {"an unclosed quote ends at the line", "[a]\nk=\"open\nj=2\n", "a", "j", "2"},
        {"quotes inside stay", "[a]\nk=say \"hi\"\n", "a", "k", "say \"hi\""},
        {"no value on the line: dropped", "[a]\nk=\nj=2\n", "a", "k", "<none>"},
        {"only a comment after =: dropped", "[a]\nk= ; c\nj=2\n", "a", "k", "<none>"},
        {"= as the last byte", "[a]\nk=", "a", "k", ""},
        {"a value after a lone CR is taken", "[a]\nk=\rv\n", "a", "k", "v"},
        {"a word without = joins the next key", "[a]\nword\nkey=3\n", "a", "word\nkey", "3"},
        {"names are case-sensitive", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "2"},
        {"text before the first section is ignored", "k=1\n[a]\nj=2\n", "a", "k", "<none>"},
        {"spaces inside the key stay, trailing ones go", "[a]\nmy key \t= 5\n", "a", "my key", "5"},
        {"an empty key name", "[a]\n=7\n", "a", "", "7"},
        {"a comment line ended by a lone LF", "[a]\n;c\nk=1", "a", "k", "1"},
        {"a comment line ended by a lone CR", "[a]\r;c\rk=1", "a", "k", "1"},
        {"the rest of a header's line is content", "[a] k=9\n", "a", "k", "9"},
        {"an unterminated header ends parsing", "[a]\nk=1\n[b\nj=2", "a", "k", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueOf(c.text, c.section, c.key), c.value) << c.label;
    IniFile none;
    none.OpenFromString("no sections here\nk=1\n");
    EXPECT_EQ(none.SectionCount(), 0u);
}

TEST(IniWrite, FormatOrderAndCommands)
{
    IniFile ini;
    ini.OpenFromString("[z]\nb=2\na=1\n[y]\nq=\"x\"\n");
    ini.WriteKey("z", "b", "20");       // a changed key keeps its place
    ini.WriteKey("new", "k2", "v2");    // a new section comes last, its keys in the order written
    ini.WriteKey("new", "k1", "has \"quote\"");
    ini.DeleteKey("y", "q");
    EXPECT_FALSE(ini.DeleteKey("y", "q"));
    EXPECT_FALSE(ini.DeleteSection("nope"));
    EXPECT_FALSE(ini.WriteKey(nullptr, "k", "v"));
    EXPECT_TRUE(ini.WriteKey("SYSTEM_COMMAND", "OTHER", "x"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    const std::string text = ini.Serialise();
    EXPECT_EQ(text, "[z]\r\nb=\"20\"\r\na=\"1\"\r\n[y]\r\n[new]\r\nk2=\"v2\"\r\nk1=\"has \"quote\"\"\r\n");
    // Read back, a value with a quote ends at it.
    EXPECT_EQ(ValueOf(text, "new", "k1"), "has ");
    EXPECT_EQ(ValueOf(text, "z", "b"), "20");
}

using IniFiles = FileTest;

TEST_F(IniFiles, WrittenOnlyWhenChangedAndFlushedOnCommand)
{
    // An unchanged file is not rewritten (it keeps its LF line ends and bare values).
    Write(fs::path(Save()) / "opts.ini", "[a]\nk=1\n");
    {
        IniFile ini("opts.ini", true, false);
        EXPECT_STREQ(ini.FindKey("a", "k")->value.c_str(), "1");
        ini.Serialise();
    }
    EXPECT_EQ(Read(fs::path(Save()) / "opts.ini"), "[a]\nk=1\n");
    // A changed one is rewritten with CR LF and quotes.
    {
        IniFile ini("opts.ini", true, false);
        ini.WriteKey("a", "j", "2");
        EXPECT_EQ(Read(fs::path(Save()) / "opts.ini"), "[a]\nk=1\n");  // nothing until serialised
        ini.WriteKey("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");      // ... or flushed
        EXPECT_EQ(Read(fs::path(Save()) / "opts.ini"), "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n");
        EXPECT_FALSE(ini.Dirty());
    }
    // Bundle-only preloading ignores the save area.
    Write(fs::path(Bundle()) / "opts.ini", "[b]\nk=bundle\n");
    IniFile bundled("opts.ini", true, true);
    EXPECT_NE(bundled.FindSection("b"), nullptr);
    IniFile missing("nowhere.ini", false, false);
    EXPECT_FALSE(missing.Parse());
}

// options.ini goes through the same reader: a byte-order mark, quoted values, a comment after a
// value and a repeated key (the first wins) read as in any other ini file.
TEST_F(IniFiles, OptionsIniReadsAsAnIniFile)
{
    const fs::path path = fs::path(Bundle()) / "options.ini";
    Write(path, "\xEF\xBB\xBF[DEFAULT]\r\nOrientLandscape=\"False\"\r\nOrientPortrait=True ; portrait too\r\n"
                "OrientPortrait=False\r\n[Windows]\r\nSleepMargin='4'\r\n");
    CRunSettings& s = Runner_Settings();
    const CRunSettings before = s;
    const CGameOptions options = Options_Get();
    const int32_t margin = Timing_GetSleepMargin();
    s.orientLandscape = true;
    s.orientPortrait = false;
    ASSERT_TRUE(Runner_ReadOptionsIni(path.string().c_str()));
    EXPECT_FALSE(s.orientLandscape);
    EXPECT_TRUE(s.orientPortrait);
    EXPECT_EQ(Options_Get().sleepMargin, 4);
    s = before;
    Options_Get() = options;
    Options_SetPreGraphicsInitCall(nullptr);
    Timing_SetSleepMargin(margin);
}

using namespace builtin_call;

TEST_F(IniFiles, Builtins)
{
    ErrorRecorder errors;
    Code_Function_Free();
    File_RegisterBuiltins();
    Ini_CloseCurrent();
    EXPECT_EQ(Str(Call("ini_close", {})), "");
    Call("ini_read_real", {"a", "b", 1});
    EXPECT_TRUE(HasError("Trying to read from undefined INI file"));
    Call("ini_write_string", {"a", "b", "c"});
    EXPECT_TRUE(HasError("Trying to write to undefined INI file"));
    Call("ini_key_delete", {"a", "b"});
    EXPECT_TRUE(HasError("Trying to change undefined INI file"));
    Errors().clear();
    Call("ini_open", {"first.ini"});
    Call("ini_write_real", {"s", "r", 0.1});
    Call("ini_write_string", {"s", "n", 2.5});
    EXPECT_EQ(Str(Call("ini_read_string", {"s", "r", ""})), "0.100000");
    EXPECT_EQ(Str(Call("ini_read_string", {"s", "n", ""})), "2.50");
    EXPECT_EQ(Str(Call("ini_read_string", {"s", "missing", 7})), "7");
    EXPECT_EQ(Num(Call("ini_read_real", {"s", "r", 5})), 0.1);
    EXPECT_EQ(Num(Call("ini_key_exists", {"s", "r"})), 1.0);
    EXPECT_EQ(Num(Call("ini_section_exists", {"t"})), 0.0);
    Call("ini_open", {""});  // the empty name keeps the current file
    EXPECT_EQ(Num(Call("ini_key_exists", {"s", "n"})), 1.0);
    Call("ini_open", {"second.ini"});  // opening another writes the first
    EXPECT_EQ(Read(fs::path(Save()) / "first.ini"), "[s]\r\nr=\"0.100000\"\r\nn=\"2.50\"\r\n");
    Call("ini_write_string", {"x", "y", "z"});
    const std::string text = Str(Call("ini_close", {}));
    EXPECT_EQ(text, "[x]\r\ny=\"z\"\r\n");
    EXPECT_EQ(Read(fs::path(Save()) / "second.ini"), text);
    Call("ini_open_from_string", {"[a]\nb=1\n"});
    EXPECT_EQ(Num(Call("ini_read_real", {"a", "b", 0})), 1.0);
    Call("ini_section_delete", {"a"});
    EXPECT_EQ(Str(Call("ini_close", {})), "");
    EXPECT_TRUE(Errors().empty());
    Code_Function_Free();
}

}  // namespace
