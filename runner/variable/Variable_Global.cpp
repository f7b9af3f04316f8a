// The global group of the built-in variables: runner-wide state. Getters and setters ignore the
// instance they are given, and the getters work with none.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>


#include <ctime>
#include <string>

#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Support.h"
#include "runner/io/IO_Input.h"
#include "runner/platform/Timing.h"
#include "runner/platform/UTF8.h"
#include "runner/run/RunnerWindow.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Global.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/variable/Variable_Hooks.h"
#include "host/system/FileSystem.h"
#include "runner/file/Directory.h"
#include "runner/function/Function_Date.h"
#include "runner/platform/GameFolders.h"

// Registers the runner-wide script variables as getter and setter pairs, and implements them over
// shared stores: g_BuiltinGame, the current room g_RunRoom, the frame timer, the input layer and
// the running script's arguments. Variable_BuiltIn_InstallGroups hands the registration routine to
// the table, which calls it when the table is built. From then on a script read runs a getter that
// fills the out value, and a write runs a setter that converts the value, then stores it or passes
// it on. Variables kept in the room can be used without one: a read gives a fallback and a write
// does nothing. The working directory is kept apart from the game state, so resetting the game
// leaves it alone.
BuiltinGameState g_BuiltinGame;
// The start value has its top bit set, so it is a negative number in an int32_t.
int32_t g_ApplicationSurfaceId = (int32_t)0xFEEEDEADu;

namespace {

// Null until the first Variable_BuiltIn_SetWorkingDirectory, which tells "not set yet" apart from
// a folder that came out empty. Once set, a non-empty text ends in a separator.
std::string* s_workingDirectory = nullptr;
// Supplied through Variable_BuiltIn_SetFrameStats. The fps getters test each function pointer
// before calling it, so they read 0 until it is given.
BuiltinFrameStats s_frameStats;

// Overwrites the three fields without releasing an earlier value, so out must not hold a counted
// value such as a string on entry.
void Real(RValue* out, double d)
{
    out->flags = 0;
    out->kind = VALUE_REAL;
    out->val = d;
}

// A folder as a directory text: a '/' is appended when it does not end in a separator.
void RValue_SetDirectoryString(RValue* out, const char* text)
{
    // "data" becomes "data/", while "data/" and a text ending in a backslash stay as they are. A
    // null or empty text becomes "/".
    std::string s = text ? text : "";
    if (s.empty() || (s.back() != '/' && s.back() != '\\')) s += '/';
    RValue_InitString(out, s.c_str());
}

// Takes the slot itself by reference so that it is cleared along with the release. A second call
// on the same slot then does nothing.
void ReleaseCaption(SharedString*& s)
{
    if (s) SharedString_Release(s);
    s = nullptr;
}

// ---- arguments ----

bool Get_argument_relative(CInstance*, int32_t, RValue* out)
{
    Real(out, g_ArgumentRelative ? 1 : 0);
    return true;
}
// The array index is the argument number here, tested against the count really passed and not
// against 16. A bad index, including no index at all, is an error and leaves out unwritten,
// whereas argument0 and its siblings read as undefined when they were not passed.
bool Get_argument(CInstance*, int32_t index, RValue* out)
{
    const ScriptArgumentState a = Script_CurrentArguments();
    if (index < 0 || index >= a.count || !a.args) {
        VM_Error("illegal access of argument, argument is not provided to script");
        return false;
    }
    RValue_InitCopy(out, &a.args[index]);
    return true;
}
// Writing an argument the script was not given is reported: the vector holds only what was passed.
bool Set_argument(CInstance*, int32_t index, const RValue* v)
{
    // An index outside 0..15 is folded to 0. The no-index marker is INT32_MIN, so a plain write to
    // argument lands in argument0.
    int32_t i = (index >= 0 && index <= 15) ? index : 0;
    RValue* slot = BuiltinVariable_ArgumentSlot("argument", i);
    if (!slot) return false;
    // kArrayWholeValue stands in for an element index: the argument itself is replaced, even when
    // it holds an array.
    Array_SetElement(slot, v, nullptr, kArrayWholeValue);
    return true;
}
// One function is made for each N because the getter signature has no place for the argument
// number. With two arguments passed, argument1 is read (2 <= 1 is false) and argument2 gives
// undefined (2 <= 2 is true).
template <int N> bool Get_argumentN(CInstance*, int32_t index, RValue* out)
{
    const ScriptArgumentState a = Script_CurrentArguments();
    if (a.count <= N || !a.args) {
        RValue_InitUndefined(out);
        return true;
    }
    // The index here selects inside the argument, not among the arguments: argument0[3] asks for
    // element 3 of the array passed first. Success or failure is whatever the array read reports.
    return Array_GetElement(out, &a.args[N], nullptr, index, false, false);
}
// Reading an argument that was not passed gives undefined, but writing one is reported and fails,
// because there is no slot to hold the value.
template <int N> bool Set_argumentN(CInstance*, int32_t index, const RValue* v)
{
    // Each N has its own static text, built on the first write and used to name the variable in
    // the report.
    static const std::string name = "argument" + std::to_string(N);
    RValue* slot = BuiltinVariable_ArgumentSlot(name.c_str(), N);
    if (!slot) return false;
    Array_SetElement(slot, v, nullptr, index);
    return true;
}
template <int N> void AddArgument()
{
    // Static so that the text outlives this call and the pointer given to the table stays valid.
    static const std::string name = "argument" + std::to_string(N);
    Variable_BuiltIn_Add(name.c_str(), Get_argumentN<N>, Set_argumentN<N>);
}
// A fold over the comma operator runs left to right, so argument0 is registered first and
// argument15 last. That order gives them sixteen consecutive table indices.
template <int... N> void AddArguments(std::integer_sequence<int, N...>) { (AddArgument<N>(), ...); }

bool Get_argument_count(CInstance*, int32_t, RValue* out)
{
    Real(out, Script_CurrentArguments().count);
    return true;
}

// ---- constants ----

bool Get_debug_mode(CInstance*, int32_t, RValue* out)
{
    Real(out, Game_IsDebugMode() ? 1 : 0);
    return true;
}
bool Get_pointer_invalid(CInstance*, int32_t, RValue* out)
{
    out->flags = 0;
    out->kind = VALUE_PTR;
    // The invalid pointer has all bits set, which keeps it distinct from pointer_null, whose
    // payload is 0.
    out->v64 = -1;
    return true;
}
bool Get_pointer_null(CInstance*, int32_t, RValue* out)
{
    out->flags = 0;
    out->kind = VALUE_PTR;
    out->v64 = 0;
    return true;
}
bool Get_undefined(CInstance*, int32_t, RValue* out)
{
    RValue_InitUndefined(out);
    return true;
}
bool Get_NaN(CInstance*, int32_t, RValue* out)
{
    out->flags = 0;
    out->kind = VALUE_REAL;
    // Written as bits and not computed, so the result is one fixed quiet NaN with the sign bit
    // clear. A NaN produced by arithmetic may differ in sign or payload between processors.
    out->v64 = 0x7FF8000000000000ll;
    return true;
}
bool Get_infinity(CInstance*, int32_t, RValue* out)
{
    Real(out, INFINITY);
    return true;
}

// ---- room ----

bool Get_room(CInstance*, int32_t, RValue* out)
{
    // Ids of rooms, instances, objects and surfaces go out through BuiltinVar_SetRef with a tag
    // for their sort, not as plain reals.
    BuiltinVar_SetRef(out, kRefTagRoom, Run_GetCurrentRoomIndex());
    return true;
}
// The same request room_goto makes: an index that names no room is reported and ends the game.
bool Set_room(CInstance*, int32_t, const RValue* v)
{
    Command_RoomGoto(KZGI32(v, 0));
    return true;
}
bool Get_room_first(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetRef(out, kRefTagRoom, Game_GetRoomOrder(0));
    return true;
}
bool Get_room_last(CInstance*, int32_t, RValue* out)
{
    uint32_t n = Game_GetHeader().roomOrderCount;
    // The count is unsigned, so n - 1 on an empty order would wrap to 4294967295. With three rooms
    // the last one is at position 2; with none the reference holds -1.
    BuiltinVar_SetRef(out, kRefTagRoom, n ? Game_GetRoomOrder(n - 1) : -1);
    return true;
}
bool Get_transition_kind(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.transitionKind);
    return true;
}
// Room transitions are not supported: the value is taken, announced and set back to 0.
bool Set_transition_kind(CInstance*, int32_t, const RValue* v)
{
    g_BuiltinGame.transitionKind = BuiltinVar_Int(v);
    KZ_ERROR_PRINTF("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_BuiltinGame.transitionKind = 0;
    return true;
}
// Reads as 0 whatever was written, since the matching setter accepts any value and drops it.
// Scripts that assign it carry on without an error.
bool Get_transition_steps(CInstance*, int32_t, RValue* out)
{
    Real(out, 0);
    return true;
}
bool Set_transition_steps(CInstance*, int32_t, const RValue*) { return true; }

// ---- score, lives, health ----

bool Get_score(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.score);
    return true;
}
bool Set_score(CInstance*, int32_t, const RValue* v)
{
    g_BuiltinGame.score = BuiltinVar_Int(v);
    return true;
}
bool Get_lives(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.lives);
    return true;
}
// The no-more-lives event fires on the step from above 0 to 0 or less, once.
bool Set_lives(CInstance*, int32_t, const RValue* v)
{
    int32_t old = g_BuiltinGame.lives;
    g_BuiltinGame.lives = BuiltinVar_Int(v);
    // The new count is stored before the event runs, so a handler reading lives sees it. Going
    // from 2 to 0 fires and from 0 to -1 does not. If lives is raised above 0 again, the next drop
    // fires once more.
    if (old > 0 && g_BuiltinGame.lives <= 0) Event_PerformAll(7, 6);
    return true;
}
bool Get_health(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.health);
    return true;
}
bool Set_health(CInstance*, int32_t, const RValue* v)
{
    // Health is a double, unlike score and lives, so the test works on fractions: 0.4 is still
    // above 0, and only the later step from 0.4 to 0 or less fires the event.
    double old = g_BuiltinGame.health;
    g_BuiltinGame.health = BuiltinVar_Real(v);
    if (old > 0 && g_BuiltinGame.health <= 0) Event_PerformAll(7, 9);
    return true;
}

// ---- game and folders ----

bool Get_game_id(CInstance*, int32_t, RValue* out)
{
    // The id in the header counts only once a game is loaded; before that the variable reads 0.
    Real(out, Game_GetHeader().loaded ? Game_GetHeader().gameId : 0);
    return true;
}
bool Get_game_display_name(CInstance*, int32_t, RValue* out)
{
    const char* n = Game_GetHeader().displayName;
    RValue_InitString(out, n ? n : "");
    return true;
}
bool Get_game_project_name(CInstance*, int32_t, RValue* out)
{
    const char* n = Game_GetHeader().projectName;
    RValue_InitString(out, n ? n : "");
    return true;
}
// The save area: the shell's save prefix (the game's folder in the user's data folder,
// ~/.local/share/<project>/); the working directory when no such folder is known.
bool Get_game_save_id(CInstance*, int32_t, RValue* out)
{
    const std::string& s = GameFolders_GetSavePrefix(Game_GetHeader().projectName);
    RValue_SetDirectoryString(out, s.empty() ? Variable_BuiltIn_GetWorkingDirectory() : s.c_str());
    return true;
}
bool Get_working_directory(CInstance*, int32_t, RValue* out)
{
    RValue_SetDirectoryString(out, Variable_BuiltIn_GetWorkingDirectory());
    return true;
}
// The runner's own temporary folder ($TMPDIR/<game>.<N>/, made at start-up) and the game's cache
// folder ($XDG_CACHE_HOME/<game>/, made on first use); undefined when there is none.
bool Get_temp_directory(CInstance*, int32_t, RValue* out)
{
    const char* t = File_GetTempDirectory();
    // The text is used as it comes, with no separator appended, unlike the working directory and
    // the save area.
    if (t) RValue_InitString(out, t);
    else RValue_InitUndefined(out);
    return true;
}
bool Get_cache_directory(CInstance*, int32_t, RValue* out)
{
    const char* c = File_GetCacheDirectory();
    if (c) RValue_InitString(out, c);
    else RValue_InitUndefined(out);
    return true;
}
// The executable's folder; /proc/self/exe names it on Linux.
bool Get_program_directory(CInstance*, int32_t, RValue* out)
{
    // realpath writes into this buffer and needs room for PATH_MAX bytes, which is 4096 on Linux.
    char buf[4096];
    std::string dir;
    std::string exe;
    if (const char* p = realpath("/proc/self/exe", buf)) exe = p;
    size_t cut = exe.find_last_of('/');
    // The cut keeps the slash: "/opt/game/runner" gives "/opt/game/". If realpath failed, exe is
    // empty, no slash is found and dir stays empty, which the directory helper turns into "/".
    if (cut != std::string::npos) dir = exe.substr(0, cut + 1);
    RValue_SetDirectoryString(out, dir.c_str());
    return true;
}

// ---- room contents and settings ----

bool Get_instance_count(CInstance*, int32_t, RValue* out)
{
    // Without a room this is -1, so a script can tell that apart from a room with no active
    // instances, which gives 0.
    Real(out, g_RunRoom ? g_RunRoom->active.count : -1);
    return true;
}
bool Get_instance_id(CInstance*, int32_t index, RValue* out)
{
    // The answer when there is no room or the index is out of range, no index included. It is
    // still sent as an instance reference.
    int32_t id = -4;
    if (g_RunRoom && index >= 0 && index < g_RunRoom->active.count) {
        CInstance* i = g_RunRoom->active.head;
        // The active list is linked, so index n takes n steps from the head, and a script that
        // loops over all instances this way does quadratic work. The test of i ends the walk if
        // the list is shorter than its count.
        for (int32_t k = 0; i && k < index; ++k) i = i->next;
        if (i) id = i->id;
    }
    BuiltinVar_SetRef(out, kRefTagInstance, id);
    return true;
}
bool Get_room_width(CInstance*, int32_t, RValue* out)
{
    Real(out, g_RunRoom ? g_RunRoom->width : -1);
    return true;
}
bool Set_room_width(CInstance*, int32_t, const RValue* v)
{
    if (g_RunRoom) g_RunRoom->width = BuiltinVar_Int(v);
    return true;
}
bool Get_room_height(CInstance*, int32_t, RValue* out)
{
    Real(out, g_RunRoom ? g_RunRoom->height : -1);
    return true;
}
bool Set_room_height(CInstance*, int32_t, const RValue* v)
{
    if (g_RunRoom) g_RunRoom->height = BuiltinVar_Int(v);
    return true;
}
bool Get_room_caption(CInstance*, int32_t, RValue* out)
{
    RValue_InitString(out, (g_RunRoom && g_RunRoom->caption) ? g_RunRoom->caption : "");
    return true;
}
bool Set_room_caption(CInstance*, int32_t, const RValue* v)
{
    if (!g_RunRoom) return true;
    // The room owns its caption as a separate allocation, so the old text is freed and the new one
    // duplicated. Clearing the pointer in between matters for a value that is not a string: the
    // caption then stays null and reads as "".
    KZ_FREE(g_RunRoom->caption);
    g_RunRoom->caption = nullptr;
    if (v->Kind() == VALUE_STRING) g_RunRoom->caption = String_Dup(RValue_StringOrEmpty(v));
    return true;
}
bool Get_room_speed(CInstance*, int32_t, RValue* out)
{
    // The speed belongs to the frame timer and not to the room, so it can be read and set without
    // a current room.
    Real(out, g_FrameTimer.GetFPS());
    return true;
}
// The rounded value decides; the unrounded one becomes the speed.
bool Set_room_speed(CInstance*, int32_t, const RValue* v)
{
    // 0.3 rounds to 0 and is refused, while 0.7 rounds to 1 and is accepted, and the timer then
    // runs at 0.7. On refusal the old speed stays.
    if (BuiltinVar_Int(v) <= 0) {
        VM_Error("Trying to set the room speed to a value <= 0.");
        return false;
    }
    g_FrameTimer.SetFPS(BuiltinVar_Real(v));
    return true;
}
bool Get_room_persistent(CInstance*, int32_t, RValue* out)
{
    Real(out, g_RunRoom ? (g_RunRoom->persistent ? 1 : 0) : -1);
    return true;
}
bool Set_room_persistent(CInstance*, int32_t, const RValue* v)
{
    if (g_RunRoom) g_RunRoom->persistent = BuiltinVar_Switch(v);
    return true;
}
bool Get_view_enabled(CInstance*, int32_t, RValue* out)
{
    Real(out, g_RunRoom ? (g_RunRoom->enableViews ? 1 : 0) : -1);
    return true;
}
bool Set_view_enabled(CInstance*, int32_t, const RValue* v)
{
    if (g_RunRoom) g_RunRoom->enableViews = BuiltinVar_Switch(v);
    return true;
}
// The view being drawn is the room renderer's; outside its view loop (and without it) view 0.
bool Get_view_current(CInstance*, int32_t, RValue* out)
{
    // The hook is looked up on each read, so a renderer installed later is picked up without
    // registering the variable again.
    auto current = Variable_BuiltIn_Hooks().currentView;
    Real(out, g_RunRoom ? (current ? current() : 0) : -1);
    return true;
}

// ---- views: index 0..7, anything else view 0 ----

RoomView* View(int32_t index)
{
    // Null means there is no room or the view slot is empty. Callers test for it, then read their
    // fallback or drop the write.
    if (!g_RunRoom) return nullptr;
    int32_t i = (index >= 0 && index <= 7) ? index : 0;
    return g_RunRoom->views[i];
}
// Makes the getter and setter of one view field. The getter widens the field to a real, and conv
// decides how a written value is converted before it is stored. The generated names must match the
// script name, because ADD builds Get_ plus that name when registering.
#define VIEW_VAR(name, field, conv, fallback)                                            \
    bool Get_##name(CInstance*, int32_t index, RValue* out)                              \
    {                                                                                    \
        RoomView* w = View(index);                                                       \
        Real(out, w ? (double)w->field : (double)(fallback));                            \
        return true;                                                                     \
    }                                                                                    \
    bool Set_##name(CInstance*, int32_t index, const RValue* v)                          \
    {                                                                                    \
        if (RoomView* w = View(index)) w->field = conv(v);                               \
        return true;                                                                     \
    }
// Room-side positions, sizes and the angle go through BuiltinVar_Float and keep fractions; ports,
// borders, speeds, the followed object and the camera go through BuiltinVar_Int. Without a view
// the camera reads 0 and the others read -1.
VIEW_VAR(view_visible, visible, BuiltinVar_Switch, -1)
VIEW_VAR(view_xview, viewX, BuiltinVar_Float, -1)
VIEW_VAR(view_yview, viewY, BuiltinVar_Float, -1)
VIEW_VAR(view_wview, viewW, BuiltinVar_Float, -1)
VIEW_VAR(view_hview, viewH, BuiltinVar_Float, -1)
VIEW_VAR(view_xport, portX, BuiltinVar_Int, -1)
VIEW_VAR(view_yport, portY, BuiltinVar_Int, -1)
VIEW_VAR(view_wport, portW, BuiltinVar_Int, -1)
VIEW_VAR(view_hport, portH, BuiltinVar_Int, -1)
VIEW_VAR(view_angle, angle, BuiltinVar_Float, -1)
VIEW_VAR(view_hborder, borderH, BuiltinVar_Int, -1)
VIEW_VAR(view_vborder, borderV, BuiltinVar_Int, -1)
VIEW_VAR(view_hspeed, speedH, BuiltinVar_Int, -1)
VIEW_VAR(view_vspeed, speedV, BuiltinVar_Int, -1)
VIEW_VAR(view_object, follow, BuiltinVar_Int, -1)
VIEW_VAR(view_camera, cameraId, BuiltinVar_Int, 0)
bool Get_view_surface_id(CInstance*, int32_t index, RValue* out)
{
    // Written out by hand because the macro handles plain numbers only: a surface is read as a
    // tagged reference and its write goes through the reference check.
    RoomView* w = View(index);
    BuiltinVar_SetRef(out, kRefTagSurface, w ? w->surfaceId : -1);
    return true;
}
bool Set_view_surface_id(CInstance*, int32_t index, const RValue* v)
{
    if (RoomView* w = View(index)) w->surfaceId = KZGRefCheck(v, 0, kRefTagSurface, nullptr, true);
    return true;
}

// ---- input (device 0) ----

bool Get_mouse_x(CInstance*, int32_t, RValue* out)
{
    Real(out, Window_GetMouseRoomX(0));
    return true;
}
bool Get_mouse_y(CInstance*, int32_t, RValue* out)
{
    Real(out, Window_GetMouseRoomY(0));
    return true;
}
bool Get_mouse_button(CInstance*, int32_t, RValue* out)
{
    Real(out, IO_GetMouseButton());
    return true;
}
bool Set_mouse_button(CInstance*, int32_t, const RValue* v)
{
    int32_t b = BuiltinVar_Int(v);
    // A number outside 1..5 is ignored without a report and the setter still succeeds, so writing
    // 0 does not clear the button.
    if (b >= 1 && b <= 5) IO_SetMouseButton(b);
    return true;
}
bool Get_mouse_lastbutton(CInstance*, int32_t, RValue* out)
{
    Real(out, IO_GetMouseLastButton());
    return true;
}
bool Set_mouse_lastbutton(CInstance*, int32_t, const RValue* v)
{
    int32_t b = BuiltinVar_Int(v);
    if (b >= 1 && b <= 5) IO_SetMouseLastButton(b);
    return true;
}
bool Get_keyboard_key(CInstance*, int32_t, RValue* out)
{
    Real(out, IO_GetCurrentKey());
    return true;
}
bool Set_keyboard_key(CInstance*, int32_t, const RValue* v)
{
    int32_t k = BuiltinVar_Int(v);
    // Key codes outside 0..255 are ignored and the current key stays, though the script sees a
    // successful write.
    if (k >= 0 && k <= 255) IO_SetCurrentKey(k);
    return true;
}
bool Get_keyboard_lastkey(CInstance*, int32_t, RValue* out)
{
    Real(out, IO_GetLastKey());
    return true;
}
bool Set_keyboard_lastkey(CInstance*, int32_t, const RValue* v)
{
    IO_SetLastKey(BuiltinVar_Int(v));
    return true;
}
bool Get_keyboard_lastchar(CInstance*, int32_t, RValue* out)
{
    // Eight bytes hold the longest UTF-8 character, four bytes, plus the terminator. Character
    // U+00E9 takes two bytes, so the terminator goes to buf[2]. No character, or a failed encoding
    // with n at 0 or below, gives "".
    char buf[8] = {};
    uint32_t c = IO_GetLastChar();
    int n = c ? UTF8_Encode(buf, c) : 0;
    buf[n > 0 ? n : 0] = 0;
    RValue_InitString(out, buf);
    return true;
}
// The first character of the text (decoded whole, so a character of several bytes is kept); the
// empty text clears it.
bool Set_keyboard_lastchar(CInstance*, int32_t, const RValue* v)
{
    // A value that is not a string leaves the last character as it was.
    if (v->Kind() != VALUE_STRING) return true;
    const char* t = RValue_StringOrEmpty(v);
    IO_SetLastChar(*t ? UTF8_PeekChar(t) : 0);
    return true;
}
bool Get_keyboard_string(CInstance*, int32_t, RValue* out)
{
    RValue_InitString(out, IO_GetInputString().c_str());
    return true;
}
bool Set_keyboard_string(CInstance*, int32_t, const RValue* v)
{
    // Any kind other than a string clears the input text, where keyboard_lastchar would ignore the
    // write.
    IO_SetInputString(v->Kind() == VALUE_STRING ? RValue_StringOrEmpty(v) : "");
    return true;
}

// ---- display and captions ----

#define SWITCH_VAR(name, field, extra)                                                   \
    bool Get_##name(CInstance*, int32_t, RValue* out)                                    \
    {                                                                                    \
        Real(out, g_BuiltinGame.field ? 1 : 0);                                          \
        return true;                                                                     \
    }                                                                                    \
    bool Set_##name(CInstance*, int32_t, const RValue* v)                                \
    {                                                                                    \
        g_BuiltinGame.field = BuiltinVar_Switch(v);                                      \
        extra;                                                                           \
        return true;                                                                     \
    }
// Any write to show_score, even one that turns it off, also marks the display as set by the
// script. The lives and health switches keep no such mark, so their extra step is empty.
SWITCH_VAR(show_score, showScore, g_BuiltinGame.scoreDisplaySet = true)
SWITCH_VAR(show_lives, showLives, (void)0)
SWITCH_VAR(show_health, showHealth, (void)0)

// A caption or the error text: reads as a new string ("" while it holds none); only a string is
// taken (another kind is reported and changes nothing), a counted reference to its record.
bool GetText(SharedString* s, RValue* out)
{
    // A record may exist with a null text; it reads as "" just like a missing record.
    if (s)
        RValue_InitString(out, s->text ? s->text : "");
    else
        RValue_InitString(out, "");
    return true;
}
bool SetText(const char* name, SharedString*& slot, const RValue* v)
{
    // Called only for its check of the kind and its report. What is kept is the string record
    // itself, so the text is not copied.
    if (!BuiltinVariable_StringArg(name, v)) return false;
    SharedString* rec = v->str;
    // The new reference is taken before the old one is dropped. If slot already holds this same
    // record as its last reference, releasing first would free it while it is being stored.
    if (rec) SharedString_AddRef(rec);
    ReleaseCaption(slot);
    slot = rec;
    return true;
}
bool Get_caption_score(CInstance*, int32_t, RValue* out) { return GetText(g_BuiltinGame.captionScore, out); }
bool Set_caption_score(CInstance*, int32_t, const RValue* v) { return SetText("caption_score", g_BuiltinGame.captionScore, v); }
bool Get_caption_lives(CInstance*, int32_t, RValue* out) { return GetText(g_BuiltinGame.captionLives, out); }
bool Set_caption_lives(CInstance*, int32_t, const RValue* v) { return SetText("caption_lives", g_BuiltinGame.captionLives, v); }
bool Get_caption_health(CInstance*, int32_t, RValue* out) { return GetText(g_BuiltinGame.captionHealth, out); }
bool Set_caption_health(CInstance*, int32_t, const RValue* v) { return SetText("caption_health", g_BuiltinGame.captionHealth, v); }
bool Get_cursor_sprite(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.cursorSprite);
    return true;
}
bool Set_cursor_sprite(CInstance*, int32_t, const RValue* v)
{
    g_BuiltinGame.cursorSprite = BuiltinVar_Int(v);
    return true;
}

// ---- time ----

bool Get_fps(CInstance*, int32_t, RValue* out)
{
    // A missing frame counter reads as 0, so fps can be used before the statistics are connected.
    Real(out, s_frameStats.framesLastSecond ? s_frameStats.framesLastSecond() : 0);
    return true;
}
bool Get_fps_real(CInstance*, int32_t, RValue* out)
{
    Real(out, s_frameStats.frameRate ? double(s_frameStats.frameRate()) : 0.0);
    return true;
}

bool Get_current_time(CInstance*, int32_t, RValue* out)
{
    // The division is on whole numbers and drops the part below a millisecond: 1234567
    // microseconds read as 1234.
    Real(out, (double)(Timing_GetMicroseconds() / 1000));
    return true;
}
// The current time broken down under the date built-ins' timezone setting.
std::tm Now() { return Date_CurrentTime(); }
// Each of these variables takes the time anew, so two reads in a row can straddle a boundary:
// current_hour read at 10:59:59 gives 10, and current_minute read just after gives 0.
#define DATE_VAR(name, expr)                                                             \
    bool Get_##name(CInstance*, int32_t, RValue* out)                                    \
    {                                                                                    \
        std::tm tm = Now();                                                              \
        Real(out, (double)(expr));                                                       \
        return true;                                                                     \
    }
// std::tm counts years from 1900 and months from 0, hence the offsets: 124 becomes 2024 and 0
// becomes 1 for January. Weekdays are passed through, with 0 for Sunday.
DATE_VAR(current_year, tm.tm_year + 1900)
DATE_VAR(current_month, tm.tm_mon + 1)
DATE_VAR(current_day, tm.tm_mday)
DATE_VAR(current_weekday, tm.tm_wday)
DATE_VAR(current_hour, tm.tm_hour)
DATE_VAR(current_minute, tm.tm_min)
DATE_VAR(current_second, tm.tm_sec)

// ---- events and errors ----

bool Get_event_type(CInstance*, int32_t, RValue* out)
{
    Real(out, g_EventType);
    return true;
}
bool Get_event_number(CInstance*, int32_t, RValue* out)
{
    Real(out, g_EventNumber);
    return true;
}
bool Get_event_object(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetRef(out, kRefTagObject, g_EventObject);
    return true;
}
bool Get_event_action(CInstance*, int32_t, RValue* out)
{
    // A constant: no action number is tracked for this variable.
    Real(out, 0);
    return true;
}
bool Get_error_occurred(CInstance*, int32_t, RValue* out)
{
    Real(out, g_BuiltinGame.errorOccurred ? 1 : 0);
    return true;
}
bool Set_error_occurred(CInstance*, int32_t, const RValue* v)
{
    // 0.5 and above set the flag; 0.4 and negative numbers clear it.
    g_BuiltinGame.errorOccurred = BuiltinVar_Real(v) >= 0.5;
    return true;
}
bool Get_error_last(CInstance*, int32_t, RValue* out) { return GetText(g_BuiltinGame.errorLast, out); }
bool Set_error_last(CInstance*, int32_t, const RValue* v) { return SetText("error_last", g_BuiltinGame.errorLast, v); }
bool Get_application_surface(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetRef(out, kRefTagSurface, g_ApplicationSurfaceId);
    return true;
}
bool Get_font_texture_page_size(CInstance*, int32_t, RValue* out)
{
    // Goes out as a 64-bit integer, unlike the other numbers here, which are reals.
    out->flags = 0;
    out->kind = VALUE_INT64;
    out->v64 = g_BuiltinGame.fontTexturePageSize;
    return true;
}
bool Set_font_texture_page_size(CInstance*, int32_t, const RValue* v)
{
    g_BuiltinGame.fontTexturePageSize = KZGI32(v, 0);
    return true;
}

// The audio module's main bus struct; undefined while there is no audio.
bool Get_audio_bus_main(CInstance*, int32_t, RValue* out)
{
    auto bus = Variable_BuiltIn_Hooks().mainBus;
    // Both the hook and the bus it returns may be null, and either case reads as undefined.
    KZObjectBase* o = bus ? bus() : nullptr;
    // This getter releases what out held before writing, so out must come in as a valid value and
    // not as raw memory.
    RValue_Free(out);
    if (o)
        RValue_InitObject(out, o);
    else
        RValue_InitUndefined(out);
    return true;
}

// The script name and the getter both come from the one word given, so they cannot drift apart. A
// null setter registers the variable without a way to write it.
#define ADD(name, set) Variable_BuiltIn_Add(#name, Get_##name, set)

} // namespace

void Variable_Global_ResetGameState()
{
    // The references have to be dropped before the whole state is overwritten below, or the
    // records would never be released.
    ReleaseCaption(g_BuiltinGame.captionScore);
    ReleaseCaption(g_BuiltinGame.captionLives);
    ReleaseCaption(g_BuiltinGame.captionHealth);
    ReleaseCaption(g_BuiltinGame.errorLast);
    // Puts every field back to its default, so the caption texts must be created after this line
    // or they would be lost.
    g_BuiltinGame = BuiltinGameState();
    // The captions of the legacy score, lives and health display start with these texts.
    g_BuiltinGame.captionScore = SharedString_InitFromText("Score: '");
    g_BuiltinGame.captionLives = SharedString_InitFromText("Lives: ");
    g_BuiltinGame.captionHealth = SharedString_InitFromText("Health: ");
}

void Variable_BuiltIn_SetWorkingDirectory(const char* path)
{
    // The first path wins: later calls change nothing until Variable_BuiltIn_FreeWorkingDirectory
    // has run. A null path is ignored.
    if (s_workingDirectory || !path) return;
    // A backslash is looked for only when the path has no '/' at all.
    const char* sep = std::strrchr(path, '/');
    if (!sep) sep = std::strrchr(path, '\\');
    if (sep && sep > path) {
        // The length includes the separator: "/home/game/data.bin" gives "/home/game/".
        s_workingDirectory = new std::string(path, (size_t)(sep - path + 1));
        KZ_DEBUG_PRINTF("#########################################################################\n");
        KZ_DEBUG_PRINTF("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory->c_str());
        KZ_DEBUG_PRINTF("#########################################################################\n");
    } else {
        // A game file named without a folder lies in the process's current folder.
        s_workingDirectory = new std::string(FileSystem_CurrentFolder());
        // An empty answer is left empty here, so the stored text does not turn into the root
        // folder.
        if (!s_workingDirectory->empty() && s_workingDirectory->back() != '/') *s_workingDirectory += '/';
    }
}
// Gives "" and never null before a folder is set. The pointer is into the stored text, so it is
// valid only until that text is freed.
const char* Variable_BuiltIn_GetWorkingDirectory() { return s_workingDirectory ? s_workingDirectory->c_str() : ""; }
void Variable_BuiltIn_FreeWorkingDirectory()
{
    delete s_workingDirectory;
    // Clearing the pointer makes the getter return "" again and lets the next set call take
    // effect.
    s_workingDirectory = nullptr;
}

// The order of these lines is the order of the table indices. A variable inserted in the middle
// moves the index of each one after it, and of the late group registered afterwards, so whatever
// keeps indices must be built against the same order.
void Variable_BuiltIn_AddGlobal()
{
    ADD(argument_relative, nullptr);
    ADD(argument, Set_argument);
    // argument0 to argument15 take their places between argument and argument_count.
    AddArguments(std::make_integer_sequence<int, 16>());
    ADD(argument_count, nullptr);
    ADD(debug_mode, nullptr);
    ADD(pointer_invalid, nullptr);
    ADD(pointer_null, nullptr);
    ADD(undefined, nullptr);
    ADD(NaN, nullptr);
    ADD(infinity, nullptr);
    ADD(room, Set_room);
    ADD(room_first, nullptr);
    ADD(room_last, nullptr);
    ADD(transition_kind, Set_transition_kind);
    ADD(transition_steps, Set_transition_steps);
    ADD(score, Set_score);
    ADD(lives, Set_lives);
    ADD(health, Set_health);
    ADD(game_id, nullptr);
    ADD(game_display_name, nullptr);
    ADD(game_project_name, nullptr);
    ADD(game_save_id, nullptr);
    ADD(working_directory, nullptr);
    ADD(temp_directory, nullptr);
    ADD(cache_directory, nullptr);
    ADD(program_directory, nullptr);
    ADD(instance_count, nullptr);
    ADD(instance_id, nullptr);
    ADD(room_width, Set_room_width);
    ADD(room_height, Set_room_height);
    // Read as the room's size (-1 without a room), as Get_room_width / Get_room_height do.
    Variable_BuiltIn_SetRealField("room_width", kRealFieldRoomWidth);
    // Must follow the two registrations, because the field is attached by name and the call does
    // nothing when the name is not in the table yet.
    Variable_BuiltIn_SetRealField("room_height", kRealFieldRoomHeight);
    ADD(room_caption, Set_room_caption);
    ADD(room_speed, Set_room_speed);
    ADD(room_persistent, Set_room_persistent);
    ADD(view_enabled, Set_view_enabled);
    ADD(view_current, nullptr);
    ADD(view_visible, Set_view_visible);
    ADD(view_xview, Set_view_xview);
    ADD(view_yview, Set_view_yview);
    ADD(view_wview, Set_view_wview);
    ADD(view_hview, Set_view_hview);
    ADD(view_xport, Set_view_xport);
    ADD(view_yport, Set_view_yport);
    ADD(view_wport, Set_view_wport);
    ADD(view_hport, Set_view_hport);
    ADD(view_angle, Set_view_angle);
    ADD(view_hborder, Set_view_hborder);
    ADD(view_vborder, Set_view_vborder);
    ADD(view_hspeed, Set_view_hspeed);
    ADD(view_vspeed, Set_view_vspeed);
    ADD(view_object, Set_view_object);
    ADD(view_surface_id, Set_view_surface_id);
    ADD(view_camera, Set_view_camera);
    ADD(mouse_x, nullptr);
    ADD(mouse_y, nullptr);
    ADD(mouse_button, Set_mouse_button);
    ADD(mouse_lastbutton, Set_mouse_lastbutton);
    ADD(keyboard_key, Set_keyboard_key);
    ADD(keyboard_lastkey, Set_keyboard_lastkey);
    ADD(keyboard_lastchar, Set_keyboard_lastchar);
    ADD(keyboard_string, Set_keyboard_string);
    ADD(cursor_sprite, Set_cursor_sprite);
    ADD(show_score, Set_show_score);
    ADD(show_lives, Set_show_lives);
    ADD(show_health, Set_show_health);
    ADD(caption_score, Set_caption_score);
    ADD(caption_lives, Set_caption_lives);
    ADD(caption_health, Set_caption_health);
    ADD(fps, nullptr);
    ADD(fps_real, nullptr);
    ADD(current_time, nullptr);
    ADD(current_year, nullptr);
    ADD(current_month, nullptr);
    ADD(current_day, nullptr);
    ADD(current_weekday, nullptr);
    ADD(current_hour, nullptr);
    ADD(current_minute, nullptr);
    ADD(current_second, nullptr);
    ADD(event_type, nullptr);
    ADD(event_number, nullptr);
    ADD(event_object, nullptr);
    ADD(event_action, nullptr);
    ADD(error_occurred, Set_error_occurred);
    ADD(error_last, Set_error_last);
    ADD(application_surface, nullptr);
    ADD(font_texture_page_size, Set_font_texture_page_size);
    ADD(audio_bus_main, nullptr);
}

// Replaces both functions at once; a member left null makes its variable read 0 again.
void Variable_BuiltIn_SetFrameStats(const BuiltinFrameStats& stats) { s_frameStats = stats; }

void Variable_BuiltIn_InstallGroups()
{
    // Needs to run before Variable_BuiltIn_Init, which calls the three groups in this order:
    // instance variables get the lowest indices, then the global ones, then the late ones.
    Variable_BuiltIn_SetGroups({Variable_BuiltIn_AddInstance, Variable_BuiltIn_AddGlobal, Variable_BuiltIn_AddLate});
}
