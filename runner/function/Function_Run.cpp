// Room-change, game-end and debug-output built-ins.
#include "runner/function/Function_Run.h"

#include <cstring>
#include <string>

#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueText.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/RoomTable.h"
#include "runner/file/GameChange.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/debug/DebugEvents.h"

// The argument is read as a room reference, so that another kind of reference is refused; an index
// that names no room is the command's to report (and it ends the game).
void F_RoomGoto(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    Command_RoomGoto(KZGRef(args, 0, kRefTagRoom, Room_GetCount(), nullptr, true));
}

void F_RoomGotoNext(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Command_RoomGotoNext();
}

void F_RoomGotoPrevious(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Command_RoomGotoPrevious();
}

void F_RoomRestart(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Command_RoomGoto(Run_GetCurrentRoomIndex());
}

// The exit code is taken even from the game-end code itself; everything else happens once per
// request: the game-end code, the end state and the line a watching parent process reads. The line
// goes to the output console (standard output), not the debug console, which is silent unless a
// debug output file is set.
namespace {
void GameEnd()
{
    if (Command_GameEndRunning()) return;
    Command_GameEnd();
    KZ_INFO_PRINTF("###game_end###%d\n", Run_GetExitCode());
}
} // namespace

void F_GameEnd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (argc > 0) Run_SetExitCode(KZGI32(args, 0));
    GameEnd();
}

void Builtin_GameEnd(int32_t argc, RValue** argv)
{
    if (argc > 0 && argv && argv[0]) Run_SetExitCode(RValue_ToInt32(argv[0]));
    GameEnd();
}

void F_GameRestart(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Command_GameRestart();
}

// Another runner of this executable takes over, started in the working folder with the launch
// parameters; it returns only when that process could not be started.
void F_GameChange(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetUndefined(&result);
    const std::string folder = KZGS(args, 0);
    const std::string parameters = KZGS(args, 1);
    Game_Change("", parameters.c_str(), folder.c_str());
}

// The printed text of any value: a string's own text, anything else as the value printer prints it.
std::string ValueText(const RValue* value)
{
    if (value->Kind() == VALUE_STRING) return value->str && value->str->text ? value->str->text : "";
    char start[256];
    start[0] = 0;
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = int32_t(sizeof start);
    struct Release {
        char*& b;
        char* s;
        ~Release()
        {
            if (b != s) KZ_FREE(b);
        }
    } release{buffer, start};
    RValue_AppendText(&cursor, &buffer, &capacity, value, start);
    return std::string(buffer, size_t(cursor - buffer));
}

// show_debug_message (value [, value ...]): a string followed by more values is a format whose
// numbered placeholders take the texts of the others; any other first value is printed alone.
void F_ShowDebugMessage(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (argc < 1) return;
    if (argc > 1 && args[0].Kind() == VALUE_STRING) {
        std::vector<std::string> values;
        for (int32_t i = 1; i < argc; ++i) values.emplace_back(KZGS(args, i));
        DebugMessage_PrintText(Text_FormatPlaceholders(KZGS(args, 0), values));
        return;
    }
    DebugMessage_PrintText(ValueText(&args[0]));
}

// show_debug_message_ext (format, array): the array's elements are the placeholder values.
void F_ShowDebugMessageExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (args[0].Kind() != VALUE_STRING) {
        VM_Error("show_debug_message_ext :: argument 0 is not a string");
        return;
    }
    if (args[1].Kind() != VALUE_ARRAY) {
        VM_Error("show_debug_message_ext :: argument 1 is not an array");
        return;
    }
    std::vector<std::string> values;
    if (ScriptArray* array = args[1].arr) {
        int32_t n = Array_GetLength(array);
        for (int32_t i = 0; i < n; ++i) values.emplace_back(KZGS(Array_GetItemAddress(array, i), 0));
    }
    DebugMessage_PrintText(Text_FormatPlaceholders(KZGS(args, 0), values));
}


std::string Text_FormatPlaceholders(const char* format, const std::vector<std::string>& values)
{
    std::string out;
    if (!format) return out;
    if (values.empty()) return format;
    std::vector<std::string> marks;
    for (size_t i = 0; i < values.size(); ++i) marks.push_back("{" + std::to_string(i) + "}");
    const char* p = format;
    const char* end = format + std::strlen(format);
    while (p < end) {
        const char* brace = p;
        while (brace < end && *brace != '{' && *brace != '}') ++brace;
        out.append(p, size_t(brace - p));
        p = brace;
        if (p >= end) break;
        bool replaced = false;
        for (size_t i = 0; i < marks.size() && !replaced; ++i) {
            if (size_t(end - p) >= marks[i].size() && std::memcmp(p, marks[i].data(), marks[i].size()) == 0) {
                out += values[i];
                p += marks[i].size();
                replaced = true;
            }
        }
        if (replaced) continue;
        if (end - p >= 2 && p[1] == p[0]) {
            out += *p;
            p += 2;
            continue;
        }
        out += *p++;
    }
    return out;
}

void DebugMessage_PrintText(const std::string& text)
{
    constexpr size_t kPiece = 1023;
    size_t length = text.size();
    if (length <= kPiece + 1) {
        KZ_INFO_PRINTF("%s\n", text.c_str());
    } else {
        size_t pieces = (length - 1) / kPiece;
        for (size_t k = 0; k < pieces; ++k) KZ_INFO_PRINTF("%.*s", int(kPiece), text.c_str() + k * kPiece);
        KZ_INFO_PRINTF("%s\n", text.c_str() + pieces * kPiece);
    }
    if (Debug_EventsEnabled()) Debug_AddEvent(1, "%s", text.c_str());
}
