/*
 * Gives scripts access to stored rooms: each built-in turns its arguments into a room, and where
 * needed a view of it, then reads or writes that definition. Most resolve the room through
 * StrictRoom and work on the CRoom it returns; the existence and name queries use the lenient
 * index and test it with Room_Exists. View built-ins pass the room on to ViewArg, which accepts a
 * null room, so one null test covers a missing room, a bad view index and an empty slot. In that
 * case setters change nothing and getters answer a default.
 */
#include "runner/function/Function_Room.h"

#include "runner/function/ValueBuilders.h"
#include "runner/layer/Camera.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

int32_t RoomLenientIndex(const RValue* args) { return KZGRef(args, 0, kRefTagRoom, 0, nullptr, true, true); }
CRoom* StrictRoom(const RValue* args) { return Room_GetByIndex(KZGRef(args, 0, kRefTagRoom, Room_GetCount())); }

// The view vind of the room, or null when the index is outside 0..7 or the slot is empty.
RoomView* ViewArg(CRoom* room, const RValue* args)
{
    // Converted before the room is tested, so argument 1 is read even when there is no room.
    const int32_t v = KZGI32(args, 1);
    return room && v >= 0 && v < 8 ? room->views[v] : nullptr;
}

} // namespace

void F_room_exists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(&result, Room_Exists(RoomLenientIndex(args)) ? 1.0 : 0.0);
}

void F_room_get_name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = RoomLenientIndex(args);
    const char* name = Room_Exists(index) ? Room_GetName(index) : nullptr;
    // Covers both an index with no room and a room whose name is null.
    RValue_SetString(&result, name ? name : "<undefined>");
}

void F_room_set_width(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* r = StrictRoom(args)) r->width = KZGI32(args, 1);
}

void F_room_set_height(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* r = StrictRoom(args)) r->height = KZGI32(args, 1);
}

void F_room_set_persistent(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* r = StrictRoom(args)) r->persistent = KZGB(args, 1);
}

void F_room_set_view_enabled(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* r = StrictRoom(args)) r->enableViews = KZGB(args, 1);
}

void F_room_set_viewport(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // An empty view slot stays empty: the viewport is stored only in a view the room already has.
    RoomView* v = ViewArg(StrictRoom(args), args);
    if (!v) return;
    v->visible = KZGB(args, 2);
    v->portX = KZGI32(args, 3);
    v->portY = KZGI32(args, 4);
    v->portW = KZGI32(args, 5);
    v->portH = KZGI32(args, 6);
}

void F_room_get_viewport(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* v = ViewArg(StrictRoom(args), args);
    // Starts as zeros, so a missing view still answers five elements. The order is that of
    // arguments 2 to 6 of F_room_set_viewport.
    double values[5] = {};
    if (v) {
        values[0] = v->visible ? 1.0 : 0.0;
        values[1] = v->portX;
        values[2] = v->portY;
        values[3] = v->portW;
        values[4] = v->portH;
    }
    Array_CreateFromReals(&result, 5, values);
}

void F_room_get_camera(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* v = ViewArg(StrictRoom(args), args);
    // Answers -1 for a missing view as well as for a view whose cameraId is -1, so a script cannot
    // tell the two apart.
    RValue_SetReal(&result, v ? double(v->cameraId) : -1.0);
}

void F_room_set_camera(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (RoomView* v = ViewArg(StrictRoom(args), args)) v->cameraId = KZGI32(args, 2);
}

void F_room_add(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Value_SetRef(&result, kRefTagRoom, Room_Add());
}

void F_room_duplicate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!StrictRoom(args)) {
        // A failed lookup still answers a room reference, with index -1, rather than a plain
        // number.
        Value_SetRef(&result, kRefTagRoom, -1);
        return;
    }
    const int32_t copy = Room_Duplicate(KZGRef(args, 0, kRefTagRoom, Room_GetCount(), nullptr, true));
    // The copy's view cameras outlive the clearing of room cameras at the next room change: the
    // copied room names them. The cameras made from them when the copy is entered are the run's
    // own again.
    if (CRoom* r = Room_GetByIndex(copy))
        for (RoomView* v : r->views)
            if (v && v->cameraId != -1)
                if (CCamera* c = CameraManager::GetCamera(v->cameraId)) c->temporary = false;
    Value_SetRef(&result, kRefTagRoom, copy);
}

void F_room_assign(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t target = KZGRef(args, 0, kRefTagRoom, Room_GetCount());
    const int32_t source = KZGRef(args, 1, kRefTagRoom, Room_GetCount());
    // The target comes first and the source second; Room_Assign judges both indices, and its false
    // becomes a script error.
    if (!Room_Assign(target, source)) VM_Error("Error assigning a room.");
}

void F_room_instance_add(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* r = StrictRoom(args);
    // Arguments 1 to 3 are read only when the room was found; otherwise the answer is an instance
    // reference holding -1.
    const int32_t id = r ? CRoom::AddInstanceRecord(r, KZGF(args, 1), KZGF(args, 2), KZGI32(args, 3)) : -1;
    Value_SetRef(&result, kRefTagInstance, id);
}

void F_room_instance_clear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* r = StrictRoom(args)) CRoom::ClearInstanceRecords(r);
}

void F_room_set_background_colour(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Takes no account of its arguments and changes no room; it only answers 0.
    RValue_SetReal(&result, 0.0);
}
