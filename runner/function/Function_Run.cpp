// Room-change, game-end and debug-output built-ins.
#include "runner/function/Function_Run.h"

#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"

void F_RoomGoto(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    int32_t room = KZGI32(args, 0);
    // An index that names no room ends the game on the error path.
    Run_RequestRoom(Room_Exists(room) ? room : kRoomChangeError);
}

void F_RoomGotoNext(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    int32_t next = Room_GetNext(Run_GetCurrentRoomIndex());
    Run_RequestRoom(next >= 0 ? next : kRoomChangeError);
}

void F_RoomGotoPrevious(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    int32_t prev = Room_GetPrevious(Run_GetCurrentRoomIndex());
    Run_RequestRoom(prev >= 0 ? prev : kRoomChangeError);
}

void F_RoomRestart(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Run_RequestRoom(Run_GetCurrentRoomIndex());
}

void F_GameEnd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    Run_RequestEnd(argc > 0 ? KZGI32(args, 0) : 0);
}

void F_GameRestart(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Run_RequestRestart();
}

// Prints the text of its argument (any value) on the info console with a line end.
void F_ShowDebugMessage(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (argc < 1) return;
    char start[256];
    start[0] = 0;
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = int32_t(sizeof start);
    RValue_AppendText(&cursor, &buffer, &capacity, &args[0], start);
    KZ_INFO_PRINTF("%s\n", buffer);
    if (buffer != start) KZ_FREE(buffer);
}
