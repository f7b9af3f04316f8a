// The dialog and high-score built-ins (see Function_Dialog.h).
#include "runner/function/Function_Dialog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/dialog/DialogChooser.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/Debugger.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Highscore.h"
#include "runner/function/FunctionTable.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/io/IO_Events.h"
#include "runner/run/AsyncDialog.h"
#include "runner/run/Console.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// The dialogs' title: the window's caption, or the runner's default before there is one.
std::string Caption()
{
    // A null caption and an empty one are treated alike.
    const char* c = Window_GetCaption();
    return (c && *c) ? c : "Made with Vexlo";
}

DialogTexts Texts(const char* prompt, const char* defaultText = "")
{
    // The caption is fetched anew for each dialog, so a caption changed by the game shows in the
    // next one. Null texts become empty ones.
    DialogTexts t;
    t.caption = Caption();
    t.prompt = prompt ? prompt : "";
    t.defaultText = defaultText ? defaultText : "";
    return t;
}

// Runs a modal dialog: while a debugger is connected, its thread keeps serving it as long as the
// dialog holds the game (the question also records the modal-dialog event).
template <class Show> void Modal(bool recordEvent, Show&& show)
{
    // The connection is asked for once and remembered, so the thread is stopped exactly when it
    // was started, even if the debugger connects or leaves while the dialog is open.
    const bool debugger = Debug_IsConnected();
    if (debugger) {
        if (recordEvent && Debug_EventsEnabled()) Debug_AddEvent(1, "Show modal dialog");
        Debug_StartThread();
    }
    show();
    if (debugger) Debug_StopThread();
}

void F_show_question(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const DialogTexts texts = Texts(KZGS(a, 0));
    // The lambda runs before Modal returns, so capturing the locals and the result by reference is
    // valid here and in the input dialogs below.
    Modal(true, [&] { RValue_SetReal(&r, Dialog_AskQuestion(texts) ? 1.0 : 0.0); });
    // Input is cleared once the dialog has closed, so the key or click that answered it does not
    // count as game input as well.
    IO_Clear();
}

void F_show_message_async(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Does not go through Modal: the request's number is the result, and the game is not held
    // until the player answers.
    RValue_SetReal(&r, Dialog_RequestMessage(Caption().c_str(), KZGS(a, 0)));
    IO_Clear();
}

void F_show_question_async(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, Dialog_RequestQuestion(Caption().c_str(), KZGS(a, 0)));
    IO_Clear();
}

void F_show_error(R&, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string text = KZGS(a, 0);
    VM_ErrorText(text.c_str());
    // Only a report that returns (the error was ignored) is followed by the event.
    if (Debug_IsConnected() && Debug_EventsEnabled()) Debug_AddEvent(1, "Show error");
}

void F_show_info(R&, CInstance*, CInstance*, int32_t, R*)
{
    KZ_DEBUG_PRINTF("show_info(str) not supported\n");
    IO_Clear();
}

void F_load_info(R& r, CInstance*, CInstance*, int32_t, R*)
{
    KZ_DEBUG_PRINTF("load_info(str) not supported\n");
    RValue_SetReal(&r, 0.0);
}

void F_get_integer(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Set before the dialog runs, so a cancelled one returns undefined.
    RValue_SetUndefined(&r);
    const DialogTexts texts = Texts(KZGS(a, 0), KZGS(a, 1));
    std::string answer;
    bool ok = false;
    Modal(false, [&] { ok = Dialog_InputQuery(texts, &answer); });
    // The answer is read as a double and not rounded: "12.5" returns 12.5, and text that does not
    // start with a number returns 0.
    if (ok) RValue_SetReal(&r, std::strtod(answer.c_str(), nullptr));
    IO_Clear();
}

// Also registered as get_string_async: the request carries only text, so both names can share it.
void F_get_integer_async(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string prompt = KZGS(a, 0);
    RValue_SetReal(&r, Dialog_RequestInput(Caption().c_str(), prompt.c_str(), KZGS(a, 1)));
}

void F_get_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const DialogTexts texts = Texts(KZGS(a, 0), KZGS(a, 1));
    std::string answer;
    bool ok = false;
    Modal(false, [&] { ok = Dialog_InputQuery(texts, &answer); });
    // Cancelling returns an empty string, unlike get_integer, which returns undefined. A script
    // cannot tell it from an empty answer.
    if (!ok) answer.clear();
    IO_Clear();
    RValue_SetString(&r, answer.c_str());
}

void F_get_login_async(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string user = KZGS(a, 0);
    RValue_SetReal(&r, Dialog_RequestLogin(user.c_str(), KZGS(a, 1)));
}

// The file-name choosers: the chosen path joins the sandbox list of its direction.
void FileName(R& r, R* a, int32_t argc, bool save)
{
    // argc is the argument count of the registered form, 2 or 4, passed by the four wrappers
    // below. It decides whether the folder and title slots may be read at all.
    const std::string filter = KZGS(a, 0);
    const std::string name = KZGS(a, 1);
    const std::string folder = argc >= 4 ? KZGS(a, 2) : "";
    const std::string title = argc >= 4 ? KZGS(a, 3) : "";
    const std::string chosen = Dialog_AskFileName(save, filter, name, folder, title);
    // An empty path means nothing was chosen and must not enter the list. A file picked for
    // opening is added for reading only, one picked for saving for writing.
    if (!chosen.empty()) File_WhitelistAdd(save ? eWhitelist_Write : eWhitelist_Read, chosen.c_str(), false);
    RValue_SetString(&r, chosen.c_str());
    IO_Clear();
}
void F_get_open_filename(R& r, CInstance*, CInstance*, int32_t, R* a) { FileName(r, a, 2, false); }
void F_get_open_filename_ext(R& r, CInstance*, CInstance*, int32_t, R* a) { FileName(r, a, 4, false); }
void F_get_save_filename(R& r, CInstance*, CInstance*, int32_t, R* a) { FileName(r, a, 2, true); }
void F_get_save_filename_ext(R& r, CInstance*, CInstance*, int32_t, R* a) { FileName(r, a, 4, true); }

void F_highscore_clear(R&, CInstance*, CInstance*, int32_t, R*)
{
    Highscore_Clear();
    // Marks the emptied list as loaded; otherwise the next Highscore_EnsureLoaded would load the
    // stored scores again.
    Highscore_SetLoaded(true);
}

void F_highscore_add(R&, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string name = KZGS(a, 0);
    const int32_t score = KZGI32(a, 1);
    // The stored list has to be in place before the entry is added, so that the new score is
    // ranked among the old ones.
    Highscore_EnsureLoaded();
    Highscore_Add(name.c_str(), score);
}

void F_highscore_value(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t place = KZGI32(a, 0);
    Highscore_EnsureLoaded();
    RValue_SetReal(&r, Highscore_GetScore(place));
}

void F_highscore_name(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t place = KZGI32(a, 0);
    Highscore_EnsureLoaded();
    // A place without a name returns an empty string.
    const char* name = Highscore_GetName(place);
    RValue_SetString(&r, name ? name : "");
}

// The ten entries in the current font: row r at y1 + (r - 1) x ((y2 - y1) / 10), the name at x1 and
// the score ending at x2.
void F_draw_highscore(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t x1 = KZGI32(a, 0), y1 = KZGI32(a, 1), x2 = KZGI32(a, 2), y2 = KZGI32(a, 3);
    Highscore_EnsureLoaded();
    // Worked in 64 bits: any two integers may come in, and their difference must not overflow.
    const int64_t step = (int64_t(y2) - y1) / 10;
    // Places count from 1. The step is a whole number: y1 = 20 and y2 = 125 give 105 / 10 = 10, so
    // the rows start at 20, 30 and so on up to 110.
    for (int32_t row = 1; row <= 10; ++row) {
        const float y = float(y1 + (row - 1) * step);
        const char* name = Highscore_GetName(row);
        GR_Text_Draw(float(x1), y, name ? name : "", -1, -1);
        char score[32];
        std::snprintf(score, sizeof score, "%d", int32_t(Highscore_GetScore(row)));
        // The text's own width is subtracted to make it end at x2: a score 30 wide with x2 = 200
        // starts at 170.
        GR_Text_Draw(float(x2) - GR_Text_Width(score, -1, -1), y, score, -1, -1);
    }
    RValue_SetUndefined(&r);
}

// The last column is the argument count. The handlers index their arguments without checking argc,
// so the count must cover the highest index a handler reads; the two _ext choosers read up to a[3]
// and need 4.
constexpr BuiltinRow kDialogRows[] = {
    {"show_question", F_show_question, 1},
    {"show_message_async", F_show_message_async, 1},
    {"show_question_async", F_show_question_async, 1},
    {"show_error", F_show_error, 2},
    {"show_info", F_show_info, 0},
    {"load_info", F_load_info, 1},
    {"get_integer", F_get_integer, 2},
    {"get_integer_async", F_get_integer_async, 2},
    {"get_string", F_get_string, 2},
    {"get_string_async", F_get_integer_async, 2},
    {"get_login_async", F_get_login_async, 2},
    {"get_open_filename", F_get_open_filename, 2},
    {"get_open_filename_ext", F_get_open_filename_ext, 4},
    {"get_save_filename", F_get_save_filename, 2},
    {"get_save_filename_ext", F_get_save_filename_ext, 4},
    {"highscore_clear", F_highscore_clear, 0},
    {"highscore_add", F_highscore_add, 2},
    {"highscore_value", F_highscore_value, 1},
    {"highscore_name", F_highscore_name, 1},
    {"draw_highscore", F_draw_highscore, 4},
};

}  // namespace

// The table is a template argument, which is why it has to be a constexpr array at namespace scope
// and not a local one.
void Dialog_RegisterBuiltins() { FunctionTable_Register<kDialogRows>(); }
