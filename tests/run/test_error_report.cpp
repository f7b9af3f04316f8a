// Error reports: the report text by context, the dialog text and the show/abort rules. Dialogs
// go to the console (nothing needs a display).
#include <gtest/gtest.h>


#include "common/ConsoleCapture.h"
#include "host/dialog/Dialog.h"
#include "runner/datafile/Options.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Input.h"
#include "runner/run/ErrorReport.h"
#include "runner/run/EventNames.h"
#include "runner/value/Error.h"

namespace {

std::string g_dialogText;
int g_aborts = 0;
int g_clears = 0;

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Error_ResetState();
        Options_Reset();
        Error_SetNoDialogs(false);
        Dialog_SetMode(DialogMode::kConsole);
        g_dialogText.clear();
        Dialog_SetConsoleWriter([](const char* t) { g_dialogText += t; });
        g_aborts = g_clears = 0;
        Error_SetAbortHook([] { ++g_aborts; });
        Error_SetInputClearHook([] { ++g_clears; });
        Event_SetObjectNameResolver(nullptr);
    }
    void TearDown() override {
        Error_SetTraceProvider(nullptr);
        Error_SetByteCodeProvider(nullptr);
        Error_SetThrowHook(nullptr);
        Error_SetTimelineNameResolver(nullptr);
        Error_SetAbortHook(nullptr);
        Error_SetInputClearHook(nullptr);
        Error_SetDebuggerHooks(nullptr, nullptr);
        Dialog_SetConsoleWriter(nullptr);
        Error_ResetState();
        Options_Reset();
    }
};

}  // namespace

TEST_F(ErrorReportTest, ReportHeadByContext) {
    // Step event of an object (no object table here: the name reads as undefined).
    Run_ExecContext().eventType = 3;
    Run_ExecContext().eventSubtype = 0;
    EXPECT_EQ(Error_FormatReport("boom"), std::string("ERROR in action number 1\nof ") + Event_GetName(3, 0) +
                                              " for object <undefined>:\nboom\n");
    EXPECT_EQ(std::string(Event_GetName(3, 0)).substr(0, 1), " ");  // two spaces follow "of"

    Run_ExecContext().eventType = kExecEventRoomCreation;
    EXPECT_EQ(Error_FormatReport("bad room"), "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nbad room\n\n");

    Run_ExecContext().eventType = kExecEventShaderCompile;
    Run_ExecContext().shaderName = "sh_glow";
    Run_ExecContext().shaderFragment = true;
    EXPECT_EQ(Error_FormatReport("syntax"), "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nsyntax\n\n");
    Run_ExecContext().shaderFragment = false;
    EXPECT_EQ(Error_FormatReport(nullptr).rfind("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow", 0), 0u);

    Run_ExecContext().eventType = kExecEventTimeline;
    Run_ExecContext().eventSubtype = 40;
    Run_ExecContext().objectIndex = 2;
    Error_SetTimelineNameResolver([](int32_t i) -> const char* { return i == 2 ? "tl_intro" : nullptr; });
    EXPECT_EQ(Error_FormatReport("oops"), "ERROR in action number 1\nat time step40 of time line tl_intro:\noops\n");
}

TEST_F(ErrorReportTest, ByteCodePositionCallStackAndThrow) {
    Run_ExecContext().eventType = 0;
    Error_SetByteCodeProvider([](ErrorByteCodeInfo* bc) {
        bc->running = true;
        bc->scriptName = "vxl_Object_obj_player_Alarm_12";
        bc->hasDebugInfo = true;
        bc->line = 7;
        bc->sourceLine = "x = y / 0;";
    });
    Error_SetTraceProvider([](std::vector<ErrorTraceFrame>& f) {
        f.push_back({"vxl_Script_inner", 7});
        f.push_back({"vxl_Script_outer", -1});
    });
    ErrorReportDetails d;
    const std::string report = Error_FormatReport("div", &d);
    EXPECT_EQ(report.rfind("ERROR in action number 12\n", 0), 0u);  // digits that end the unit name
    EXPECT_NE(report.find("\n at vxl_Object_obj_player_Alarm_12 (line 7) - x = y / 0;\n"), std::string::npos);
    EXPECT_EQ(d.scriptName, "vxl_Script_inner");
    EXPECT_EQ(d.line, 7);
    EXPECT_EQ(d.callStack, (std::vector<std::string>{"vxl_Script_inner (line 7)", "vxl_Script_outer"}));
    EXPECT_EQ(d.longMessage, report);

    Error_SetByteCodeProvider([](ErrorByteCodeInfo* bc) {
        bc->running = true;
        bc->scriptName = "vxl_Script_s";
    });
    EXPECT_NE(Error_FormatReport("x").find("\nat vxl_Script_s\n"), std::string::npos);

    // A loaded game raises the report as a script exception: nothing is shown.
    struct Thrown {
        std::string text;
    };
    Error_SetThrowHook([](const ErrorReportDetails& det) { throw Thrown{det.longMessage}; });
    EXPECT_THROW(Error_Report("caught by script", true, false), Thrown);
    EXPECT_FALSE(Error_Occurred());
    EXPECT_TRUE(g_dialogText.empty());
    // noThrow shows it instead.
    Error_Report("shown", false, true);
    EXPECT_TRUE(Error_Occurred());
    EXPECT_NE(Error_LastText().find("shown"), std::string::npos);
}

TEST_F(ErrorReportTest, DialogTextFormatting) {
    const std::string bar = "\r\n___________________________________________\r\n";
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"a\n\nb", bar + "a\r\nb"},          // two break characters in a row are one break
        {"a\r\n\r\nb", bar + "a\r\n\r\nb"},  // CR LF twice keeps an empty line
        {"c\td", bar + "c       d"},
        {"x\n", bar + "x\r\n"},
        {"", bar},
    };
    for (const Case& c : cases) EXPECT_EQ(Error_FormatDialogText(c.in), c.out) << c.in;
    // Output that would not fit 2 x length + 256 bytes is cut off.
    const std::string tabs(100, '\t');
    EXPECT_EQ(Error_FormatDialogText(tabs.c_str()).size(), 2 * tabs.size() + 255);
}

TEST_F(ErrorReportTest, ShowMessageRules) {
    CConsoleCapture cap;
    // Console dialog: Ignore offered means "go on"; the text reaches error_last and the debug log.
    Error_ShowMessage("first", false);
    EXPECT_FALSE(Error_IsAborting());
    EXPECT_TRUE(Error_Occurred());
    EXPECT_EQ(Error_LastText(), "first");
    EXPECT_TRUE(cap.Has("ERROR!!! :: first\n"));
    EXPECT_NE(g_dialogText.find("first"), std::string::npos);
    EXPECT_TRUE(Error_GetForm().offerIgnore);
    EXPECT_EQ(g_clears, 1);
    EXPECT_EQ(g_aborts, 0);

    // Abort on all errors: Ignore is not offered and the game ends; later errors are dropped.
    Options_Get().abortOnAllErrors = true;
    Error_ShowMessage("fatal", false);
    EXPECT_FALSE(Error_GetForm().offerIgnore);
    EXPECT_TRUE(Error_IsAborting());
    EXPECT_EQ(g_aborts, 1);
    g_dialogText.clear();
    Error_ShowMessage("after", true);
    EXPECT_EQ(Error_LastText(), "fatal");
    EXPECT_TRUE(g_dialogText.empty());
    EXPECT_EQ(g_aborts, 1);
    Error_PrepareRestart();
    EXPECT_FALSE(Error_IsAborting());
}

TEST_F(ErrorReportTest, HeadlessAndNoErrorsShowNoDialog) {
    Error_SetNoDialogs(true);
    Error_ShowMessage("quiet", true);
    EXPECT_TRUE(g_dialogText.empty());
    EXPECT_EQ(Error_LastText(), "quiet");
    EXPECT_EQ(g_aborts, 1);  // abort still ends the game
    Error_ResetState();
    Error_SetNoDialogs(false);
    Options_Get().showErrorDialogs = false;  // -noerrors: never stops unless abort was asked
    Error_ShowMessage("ignored", false);
    EXPECT_TRUE(g_dialogText.empty());
    EXPECT_FALSE(Error_IsAborting());
    // Muted reports still set the state but print nothing on the debug console.
    CConsoleCapture cap;
    VM_SetErrorMuted(true);
    Error_ShowMessage("muted", false);
    VM_SetErrorMuted(false);
    EXPECT_FALSE(cap.Has("ERROR!!! :: muted"));
    EXPECT_EQ(Error_LastText(), "muted");
}

TEST_F(ErrorReportTest, ConnectedDebuggerTakesTheError) {
    static std::string s_pending;
    Error_SetDebuggerHooks([] { return true; }, [](const char* t) { s_pending = t; });
    EXPECT_FALSE(Error_ShowDialog("in debugger", true));
    EXPECT_NE(s_pending.find("in debugger"), std::string::npos);
    EXPECT_TRUE(g_dialogText.empty());
}


// Keys held while the error was shown do not stay down afterwards.
TEST_F(ErrorReportTest, ShownErrorReleasesHeldInput) {
    Error_SetInputClearHook(nullptr);  // the input module's own clear
    Error_SetNoDialogs(true);
    IO_OnKeyDown('W', 0, false);
    IO_OnMouseDown(1, 5, 5);
    IO_Poll();  // the frame's input update
    ASSERT_TRUE(IO_KeyDown('W'));
    Error_ShowMessage("held keys", false);
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_FALSE(IO_ButtonDown(1));
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}
