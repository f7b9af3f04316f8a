// Asynchronous dialogs: one dialog on screen at a time, the result maps of the four kinds, the
// answers when nobody can answer (console mode), and the dialog program run in the background
// with its argument vector (a stand-in "zenity" on PATH records what it was given).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dialog/Dialog.h"
#include "host/dialog/DialogChooser.h"
#include "common/BuiltinCall.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Dialog.h"
#include "runner/function/Function_Window.h"
#include "common/AsyncFixture.h"

using namespace asynctest;
namespace fs = std::filesystem;

namespace {

// Plays both sides of a dialog: a request returns an id at once, an answer is posted for that id,
// and Async_Poll turns it into an event whose map of strings is compared. In the fixture tests
// RecordOpen normally stands in for the screen and fills the list behind Opens(), while the test
// answers as the user would. Tests that remove that hook let console mode or a scripted program
// answer instead. The DialogChooser test needs no fixture, as it checks only argument building and
// output parsing. Mode, environment and hook outlive a test, so they are put back at its end or
// set again in SetUp.
struct Opened {
    int32_t id, kind;
    // Owned copies, so a record stays readable after the hook has returned.
    std::string caption, prompt, defaultText;
};
// One list for the whole process, built on first use. It is handed out by reference so that SetUp
// can empty it.
std::vector<Opened>& Opens()
{
    static std::vector<Opened> opens;
    return opens;
}
// Only records and never answers, so a dialog counts as open until the test posts a result for its
// id.
void RecordOpen(int32_t id, int32_t kind, const char* caption, const char* prompt, const char* def)
{
    // A null text becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    Opens().push_back({id, kind, caption ? caption : "", prompt ? prompt : "", def ? def : ""});
}

using Map = std::map<std::string, std::string>;

class Dialogs : public AsyncTest {
protected:
    void SetUp() override
    {
        AsyncTest::SetUp();
        Opens().clear();
        Dialog_SetOpenHook(RecordOpen);
    }
};

// The second request opens only once the first one's answer has been delivered.
TEST_F(Dialogs, OnlyTheOldestIsOpenAndTheNextOpensAfterItsEvent)
{
    const int32_t first = Dialog_RequestInput("Game", "Name?", "Kim");
    const int32_t second = Dialog_RequestInput("Game", "Age?", "");
    // Ids are given out when the request is made, not when the dialog opens: the second has its id
    // while it still waits.
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(Opens().size(), 1u);
    EXPECT_EQ(Opens()[0].id, first);
    EXPECT_EQ(Opens()[0].defaultText, "Kim");
    Async_Poll();
    EXPECT_TRUE(Events().empty());  // no answer yet

    // Posting only stores the answer. Both the event and the opening of the next dialog are left
    // to the poll.
    Dialog_PostResult(first, 1, "Robin");
    EXPECT_EQ(Opens().size(), 1u);  // still only the first until its event
    Async_Poll();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].subtype, kAsyncEventDialog);
    // "Robin" is not a number, so its value is "0"; the "42.5" answered below comes through as a
    // number. Whole maps are compared, so an extra key would fail too.
    EXPECT_EQ(Events()[0].values, (Map{{"id", std::to_string(first)}, {"status", "1"}, {"result", "Robin"}, {"value", "0"}}));
    ASSERT_EQ(Opens().size(), 2u);
    EXPECT_EQ(Opens()[1].id, second);

    Dialog_PostResult(second, 1, "42.5");
    Dialog_PostResult(first, 1, "late");  // its record is gone: dropped
    Async_Poll();
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].values.at("value"), "42.5");
    EXPECT_EQ(Dialog_PendingCount(), 0);
}

TEST_F(Dialogs, QuestionMessageAndLoginMaps)
{
    // The wanted map is built from the id, which is known only once the request has been made.
    struct Case {
        std::function<int32_t()> request;
        std::function<void(int32_t)> answer;
        std::function<Map(int32_t)> want;
    };
    const auto id = [](int32_t i) { return std::to_string(i); };
    // A message reports no result even though "OK" is posted. A login has status 4 only when
    // accepted with a user name: accepted with an empty name it keeps the password but has status
    // 0, and cancelled it drops both texts, here "x" and "y".
    const Case cases[] = {
        {[] { return Dialog_RequestQuestion("Game", "Sure?"); }, [](int32_t i) { Dialog_PostResult(i, 1, "1"); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"status", "1"}, {"result", "1"}, {"value", "1"}}; }},
        {[] { return Dialog_RequestQuestion("Game", "Sure?"); }, [](int32_t i) { Dialog_PostResult(i, 0, ""); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"status", "0"}, {"result", ""}, {"value", "0"}}; }},
        {[] { return Dialog_RequestMessage("Game", "Saved."); }, [](int32_t i) { Dialog_PostResult(i, 1, "OK"); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"status", "1"}}; }},
        {[] { return Dialog_RequestLogin("", ""); }, [](int32_t i) { Dialog_AnswerLogin(i, true, "kim", "secret"); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"username", "kim"}, {"password", "secret"}, {"status", "4"}}; }},
        {[] { return Dialog_RequestLogin("", ""); }, [](int32_t i) { Dialog_AnswerLogin(i, true, "", "secret"); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"username", ""}, {"password", "secret"}, {"status", "0"}}; }},
        {[] { return Dialog_RequestLogin("kim", "pw"); }, [](int32_t i) { Dialog_AnswerLogin(i, false, "x", "y"); },
         [&](int32_t i) { return Map{{"id", id(i)}, {"username", ""}, {"password", ""}, {"status", "0"}}; }},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so exactly one event must come from this row's request, answer and
        // poll.
        Events().clear();
        const int32_t i = c.request();
        c.answer(i);
        Async_Poll();
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0].values, c.want(i));
    }
    // A login's defaults travel as its caption (user name) and prompt (password).
    EXPECT_EQ(Opens().back().kind, kDialogLogin);
    // Opens() is not cleared between rows, so its last entry is the final row, the login requested
    // with "kim" and "pw".
    EXPECT_EQ(Opens().back().caption, "kim");
    EXPECT_EQ(Opens().back().prompt, "pw");
}

// Headless runs: nobody can answer, so input, question and login are cancelled at once and a
// message is printed and acknowledged; the events arrive in the next poll.
TEST_F(Dialogs, InConsoleModeEveryDialogIsAnsweredAtOnce)
{
    // Takes out the recorder that SetUp installed, leaving the requests to console mode.
    Dialog_SetOpenHook(nullptr);
    const DialogMode mode = Dialog_GetMode();
    Dialog_SetMode(DialogMode::kConsole);
    // Static, so the captureless lambda below can reach it; it is emptied first because it keeps
    // its text if the test is repeated.
    static std::string printed;
    printed.clear();
    Dialog_SetConsoleWriter([](const char* t) { printed += t; });
    const int32_t input = Dialog_RequestInput("Game", "Name?", "x");
    const int32_t message = Dialog_RequestMessage("Game", "Hello there");
    const int32_t login = Dialog_RequestLogin("kim", "pw");
    // One poll per request, as dialogs take turns and each waits for the event of the one before.
    for (int i = 0; i < 3; ++i) Async_Poll();
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].values, (Map{{"id", std::to_string(input)}, {"status", "0"}, {"result", ""}, {"value", "0"}}));
    EXPECT_EQ(Events()[1].values, (Map{{"id", std::to_string(message)}, {"status", "1"}}));
    EXPECT_EQ(Events()[2].values.at("status"), "0");
    EXPECT_EQ(Events()[2].values.at("id"), std::to_string(login));
    EXPECT_NE(printed.find("Hello there"), std::string::npos);
    // The modal forms answer Cancel too.
    std::string answer = "unchanged";
    // On Cancel the output text must stay as the caller left it, which the preset "unchanged"
    // shows.
    EXPECT_FALSE(Dialog_InputQuery({"Game", "Name?", "x", ""}, &answer));
    EXPECT_EQ(answer, "unchanged");
    EXPECT_FALSE(Dialog_AskQuestion({"Game", "Sure?", "", ""}));
    // The file dialog has no separate flag for Cancel: an empty name means that nothing was
    // chosen.
    EXPECT_EQ(Dialog_AskFileName(true, "Saves|*.sav", "a", "", ""), "");
    Dialog_SetConsoleWriter(nullptr);
    Dialog_SetMode(mode);
}

// The built-ins follow show_message in the interaction family and forward to the requests; the
// dialogs are titled with the window's caption.
TEST_F(Dialogs, BuiltinsFollowShowMessageAndForward)
{
    using namespace builtin_call;
    ErrorRecorder errors;
    // The table starts empty and the window messages are registered before the dialogs. The index
    // checks below depend on this order.
    Code_Function_Free();
    Function_Window_RegisterMessages();
    Dialog_RegisterBuiltins();
    int32_t message = -1, question = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("show_message", &message));
    ASSERT_TRUE(Code_Function_Find("show_question", &question));
    ASSERT_TRUE(Code_Function_Find("draw_highscore", &last));
    EXPECT_EQ(question, message + 1);
    // The offset covers the whole run of names up to draw_highscore, so adding, dropping or moving
    // one inside it changes the result.
    EXPECT_EQ(last, message + 20);
    const double id = Num(Call("get_string_async", {"Name?", "Kim"}));
    const double login = Num(Call("get_login_async", {"kim", "pw"}));
    EXPECT_EQ(login, id + 1);
    // The login got its id but waits behind the unanswered input, so only one dialog was opened.
    ASSERT_EQ(Opens().size(), 1u);
    EXPECT_EQ(Opens()[0].id, int32_t(id));
    EXPECT_EQ(Opens()[0].kind, kDialogInput);
    EXPECT_EQ(Opens()[0].caption, "Made with Vexlo");
    EXPECT_EQ(Opens()[0].prompt, "Name?");
    EXPECT_EQ(Opens()[0].defaultText, "Kim");
    // Nobody answers a headless question: No, as the real number 0.
    const DialogMode mode = Dialog_GetMode();
    // Switched only now, so that the two asynchronous requests above went to the recorder and
    // stayed open.
    Dialog_SetMode(DialogMode::kConsole);
    const RValue answer = Call("show_question", {"Sure?"});
    // The kind is checked as well as the number, since a value of another kind might also convert
    // to 0.
    EXPECT_EQ(RValue_Kind(&answer), VALUE_REAL);
    EXPECT_EQ(Num(answer), 0);
    Dialog_SetMode(mode);
    Code_Function_Free();
}

TEST(DialogChooser, ArgumentVectorsAndTheDefaultExtension)
{
    using V = std::vector<std::string>;
    // The texts start with dashes on purpose: joined to its option by "=", as in "--text=-Name?",
    // such a text cannot be read as an option by zenity.
    const DialogTexts t{"My Game", "-Name?", "--x", ""};
    EXPECT_EQ(Dialog_ChooserArguments("zenity", DialogKind::kInput, t),
              (V{"--entry", "--title=My Game", "--text=-Name?", "--entry-text=--x"}));
    EXPECT_EQ(Dialog_ChooserArguments("zenity", DialogKind::kQuestion, t),
              (V{"--question", "--no-markup", "--title=My Game", "--text=-Name?", "--ok-label=Yes", "--cancel-label=No"}));
    EXPECT_EQ(Dialog_ChooserArguments("zenity", DialogKind::kMessage, t),
              (V{"--info", "--no-markup", "--title=My Game", "--text=-Name?"}));
    // The login ignores the texts it is given and uses its own fixed title.
    EXPECT_EQ(Dialog_ChooserArguments("zenity", DialogKind::kLogin, t), (V{"--password", "--username", "--title=Login"}));
    EXPECT_EQ(Dialog_ChooserArguments("kdialog", DialogKind::kInput, t),
              (V{"--title", "My Game", "--inputbox", "-Name?", "--x"}));
    // The filter is read as pairs of description and patterns split at "|", and ";" between
    // patterns becomes a space. Folder and name are joined into one path.
    EXPECT_EQ(Dialog_FileChooserArguments("zenity", true, "Saves|*.sav;*.bak|All|*.*", "slot1", "/home/k", "Save"),
              (V{"--file-selection", "--save", "--confirm-overwrite", "--title=Save", "--filename=/home/k/slot1",
                 "--file-filter=Saves | *.sav *.bak", "--file-filter=All | *.*"}));
    // Empty texts leave their options out altogether, and opening, unlike saving, asks for no
    // overwrite check.
    EXPECT_EQ(Dialog_FileChooserArguments("zenity", false, "", "", "", ""), (V{"--file-selection"}));

    // The extension comes from the first pattern of the first filter: "*.txt;*.log" gives "txt".
    // "*.*" gives none, nor does a description without a pattern.
    const std::pair<const char*, const char*> extensions[] = {
        {"Saves|*.sav", "sav"}, {"Text|*.txt;*.log|All|*.*", "txt"}, {"All|*.*", ""}, {"", ""}, {"Text files", ""},
    };
    for (const auto& e : extensions) EXPECT_EQ(Dialog_DefaultExtension(e.first), e.second) << e.first;

    // Typed answers are cut to 4,096 UTF-16 units, never inside a character.
    auto repeat = [](const std::string& piece, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += piece;
        return s;
    };
    // Units are not bytes: 4,096 two-byte characters are kept whole. In the last row each
    // four-byte character takes two units, so 1 + 2 * 2,047 = 4,095 fit, and one more would reach
    // 4,097.
    const struct {
        std::string typed, kept;
    } cuts[] = {
        {repeat("a", 5000), repeat("a", 4096)},
        {repeat("a", 4096), repeat("a", 4096)},
        {repeat("\xC3\xA9", 4100), repeat("\xC3\xA9", 4096)},
        {"a" + repeat("\xF0\x9F\x99\x82", 2048), "a" + repeat("\xF0\x9F\x99\x82", 2047)},
    };
    for (const auto& c : cuts) {
        // The newline ends the program's output and is not part of the answer.
        const DialogAnswer a = Dialog_ParseAnswer("zenity", DialogKind::kInput, 0, c.typed + "\n");
        EXPECT_EQ(a.text, c.kept) << c.typed.size();
    }
    // Name and password are cut separately after the split at "|", so a long name takes nothing
    // from the password's room.
    const DialogAnswer login =
        Dialog_ParseAnswer("zenity", DialogKind::kLogin, 0, repeat("u", 4097) + "|" + repeat("p", 5000) + "\n");
    EXPECT_EQ(login.text, repeat("u", 4096));
    EXPECT_EQ(login.password, repeat("p", 4096));

    // Defaults are cut to the 8,193 bytes their buffer holds, never inside a character.
    const struct {
        // In the last row 8,192 + 2 bytes would pass 8,193, so the two-byte character goes as a
        // whole and 8,192 bytes remain.
        std::string given, shown;
    } defaults[] = {
        {repeat("d", 9000), repeat("d", 8193)},
        {repeat("d", 8193), repeat("d", 8193)},
        {repeat("d", 8192) + "\xC3\xA9", repeat("d", 8192)},
    };
    for (const auto& d : defaults) {
        DialogTexts input;
        input.defaultText = d.given;
        // Both programs get the default text as their last argument, hence back().
        EXPECT_EQ(Dialog_ChooserArguments("zenity", DialogKind::kInput, input).back(), "--entry-text=" + d.shown);
        EXPECT_EQ(Dialog_ChooserArguments("kdialog", DialogKind::kInput, input).back(), d.shown);
    }
}

// The dialog program in the background: a stand-in "zenity" on PATH answers each kind and writes
// the arguments it was given; the answers come back as the dialog events.
TEST_F(Dialogs, TheDialogProgramRunsInTheBackground)
{
    Dialog_SetOpenHook(nullptr);
    const fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / "fake_zenity";
    // The script appends to args.txt, so lines left by an earlier run would spoil the final
    // comparison.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The inner block closes the stream before the script is run: the text must be flushed,
        // and Linux refuses to execute a file still open for writing.
        std::ofstream script(dir / "zenity");
        // Writes one argument per line, then answers by the first one. Exit code 1 stands for No,
        // and the password line holds a second "|" to test the split.
        script << "#!/bin/sh\n"
                  "printf '%s\\n' \"$@\" >> \"$KZ_FAKE_ARGS\"\n"
                  "case \"$1\" in\n"
                  "  --entry) echo 'typed text'; exit 0;;\n"
                  "  --question) exit 1;;\n"
                  "  --password) echo 'kim|p|w'; exit 0;;\n"
                  "  --file-selection) echo '/tmp/chosen'; exit 0;;\n"
                  "esac\n"
                  "exit 0\n";
    }
    // A file made by a stream has no execute permission.
    fs::permissions(dir / "zenity", fs::perms::owner_all);
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    // PATH holds only this folder, so no installed dialog program can be picked. The script
    // manages with shell built-ins and an absolute path to sh.
    setenv("PATH", dir.c_str(), 1);
    setenv("DISPLAY", ":kz-test", 1);
    setenv("KZ_FAKE_ARGS", (dir / "args.txt").c_str(), 1);
    const DialogMode mode = Dialog_GetMode();
    Dialog_SetMode(DialogMode::kAuto);

    const int32_t input = Dialog_RequestInput("Game", "Name?", "Kim");
    const int32_t question = Dialog_RequestQuestion("Game", "Sure?");
    const int32_t login = Dialog_RequestLogin("", "");
    // EXPECT rather than ASSERT, so a timeout still reaches the lines that restore the mode and
    // environment.
    EXPECT_TRUE(PollUntil([] { return Events().size() == 3; }));
    // This call returns the name directly. Made after the three events, its arguments come last in
    // args.txt.
    const std::string chosen = Dialog_AskFileName(true, "Saves|*.sav", "slot", "/tmp", "Save");

    Dialog_SetMode(mode);
    setenv("PATH", oldPath.c_str(), 1);
    // The old pointer only tells whether DISPLAY was set at all; its text comes from the copy.
    if (oldDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    unsetenv("KZ_FAKE_ARGS");

    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].values, (Map{{"id", std::to_string(input)}, {"status", "1"}, {"result", "typed text"}, {"value", "0"}}));
    EXPECT_EQ(Events()[1].values, (Map{{"id", std::to_string(question)}, {"status", "0"}, {"result", ""}, {"value", "0"}}));
    // Only the first "|" separates: "kim|p|w" gives the user "kim" and the password "p|w".
    EXPECT_EQ(Events()[2].values, (Map{{"id", std::to_string(login)}, {"username", "kim"}, {"password", "p|w"}, {"status", "4"}}));
    // The script answers without an extension, so "sav" from the filter is added.
    EXPECT_EQ(chosen, "/tmp/chosen.sav");
    std::ifstream args(dir / "args.txt");
    std::stringstream all;
    all << args.rdbuf();
    // Comparing the whole file also proves the order: the programs ran in the order of the
    // requests, each once.
    EXPECT_EQ(all.str(),
              "--entry\n--title=Game\n--text=Name?\n--entry-text=Kim\n"
              "--question\n--no-markup\n--title=Game\n--text=Sure?\n--ok-label=Yes\n--cancel-label=No\n"
              "--password\n--username\n--title=Login\n"
              "--file-selection\n--save\n--confirm-overwrite\n--title=Save\n--filename=/tmp/slot\n--file-filter=Saves | *.sav\n");
}

}  // namespace
