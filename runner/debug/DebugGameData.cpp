// The remote debugger's static picture of the game: the game data reply (command 2: code entries,
// objects and their events, scripts, built-in functions, variable names, room and UI-layer
// creation code, time lines, with the code ids breakpoints and call stacks use) and the debug-info
// reply (command 21: the debug-information file as it was loaded).
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataFile.h"
#include "runner/debug/Debugger.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/gc/VariableNames.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/ui/UILayer.h"

namespace {

// Section tags: four characters read from the most significant byte down.
constexpr uint32_t Tag(const char (&t)[5])
{
    // The step through uint8_t stops a character with its top bit set from spreading ones over the
    // higher bytes; "CODE" becomes 0x434F4445.
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// WriteObjects writes one event list per type for each object, empty or not and with no type
// number, so changing this changes the layout of the reply.
constexpr int32_t kEventTypes = 15;

// A code entry's id: the address of its byte code (of its compiled unit when it has none).
uint64_t CodeId(const CCode* code)
{
    if (!code) return 0;
    // Sections that mention the same code all come through here, so their ids agree with each
    // other. The id is an address and means nothing in another run of the process.
    const void* key = code->code ? static_cast<const void*>(code->code->code) : static_cast<const void*>(code->compiled);
    return uint64_t(reinterpret_cast<uintptr_t>(key));
}

const char* CodeName(const CCode* code) { return code && code->name ? code->name : nullptr; }

void WriteCodes(DbgWriter& w)
{
    w.U32(Tag("CODE"));
    // The count stands before the entries but is known only after the walk, so its place is kept
    // here and filled by Patch. The other sections with skipped entries do the same.
    const size_t countAt = w.Placeholder();
    uint32_t count = 0;
    for (CCode* c = g_pFirstCode; c; c = c->next) {
        w.U32(uint32_t(c->index));
        w.String(CodeName(c));
        ++count;
    }
    w.Patch(countAt, count);
    KZ_DEBUG_PRINTF("%d code buffers added (%d)\n", int(count), int(w.Size()));
}

void WriteObjects(DbgWriter& w)
{
    w.U32(Tag("OBJ_"));
    const size_t countAt = w.Placeholder();
    uint32_t count = 0;
    for (int32_t i = 0; i < Object_GetCount(); ++i) {
        CObject* o = Object_Find(i);
        // Empty ids are left out and not counted, which is why each entry carries its own index.
        if (!o) continue;
        w.U32(uint32_t(i));
        w.U32(o->flags);
        w.S32(o->spriteIndex);
        w.S32(o->maskIndex);
        w.S32(o->depth);
        w.S32(o->parentIndex);
        w.String(o->name);
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const size_t eventsAt = w.Placeholder();
            uint32_t events = 0;
            o->events.ForEach([&](CEventMap::Entry& e) {
                // The low 32 bits of a map key are the subtype. Building the key again from the
                // current type and that subtype, then comparing, tells whether the entry belongs
                // in this type's list.
                const int32_t subtype = int32_t(uint32_t(e.key));
                if (!e.value || Event_Key(type, subtype) != e.key) return;
                const CCode* code = Event_GetCode(e.value);
                w.S32(subtype);
                w.S32(e.value->code);
                w.U64(CodeId(code));
                w.String(CodeName(code));
                ++events;
            });
            w.Patch(eventsAt, events);
        }
        ++count;
    }
    w.Patch(countAt, count);
}

void WriteScripts(DbgWriter& w)
{
    w.U32(Tag("SCRT"));
    const size_t countAt = w.Placeholder();
    // Slots without a script are written too, so an entry's position in the list is its script
    // index.
    const int32_t slots = Script_GetCount();
    for (int32_t i = 0; i < slots; ++i) {
        const CScript* s = Script_Get(i);
        if (!s) {
            // This marker in the first word means that a name follows at once, without the two
            // 64-bit addresses a script with code has.
            w.U32(0xFFFFFFFFu);
            w.String("<unused>");
        } else if (!s->code || !s->code->code) {
            w.U32(0xFFFFFFFFu);
            w.String(s->name);
        } else {
            const uint64_t id = CodeId(s->code);
            // Clearing the top bit keeps a real entry from looking like the 0xFFFFFFFF marker: an
            // index of -1 goes out as 0x7FFFFFFF.
            w.U32(uint32_t(s->codeIndex) & 0x7FFFFFFFu);
            w.U64(id);
            // The second address is where the script starts inside its byte code: a block at
            // 0x1000 with entry offset 0x40 gives 0x1000 and 0x1040. The branch above has ruled
            // out code without byte code, so the id is that block's address.
            w.U64(id + uint64_t(s->code->code->entryOffset));
            w.String(s->name);
        }
    }
    w.Patch(countAt, uint32_t(slots > 0 ? slots : 0));
}

void WriteFunctionsAndVariables(DbgWriter& w)
{
    w.U32(Tag("FUNC"));
    w.U32(uint32_t(g_BuiltinFunctionCount));
    // No index is written; a function's position in this list is its index in the table.
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) w.String(g_BuiltinFunctions[i].name);
    const size_t countAt = w.Placeholder();
    const int32_t names = Variable_NameCount();
    // Taken from the same count the loop below uses, so no id falls between this list and the
    // mark: with 10 names the mark is the first user id plus 10.
    g_DebugFirstUnsentVariable = kVariableFirstUserId + names;
    uint32_t count = 0;
    for (int32_t i = 0; i < names; ++i) {
        const char* name = Variable_GetName(kVariableFirstUserId + i);
        if (!name) continue;
        w.S32(kVariableFirstUserId + i);
        w.String(name);
        ++count;
    }
    w.Patch(countAt, count);
}

// The instance-creation-code names the debug-information file would give; this runner's files
// carry none, so every instance is "<null>".
const char* InstanceCreationName(int32_t) { return nullptr; }

// Room creation code and the creation code of the instances each room places; the number of
// instance entries written.
uint32_t WriteRoomCode(DbgWriter& w)
{
    w.U32(Tag("CCOD"));
    const int32_t rooms = Room_GetCount();
    w.U32(uint32_t(rooms > 0 ? rooms : 0));
    uint32_t instances = 0;
    for (int32_t i = 0; i < rooms; ++i) {
        CRoom* room = Room_GetByIndex(i);
        // A missing room still gets a name field, the no-code marker and a zero count, so
        // positions stay equal to room indices.
        w.String(room ? room->name : nullptr);
        if (room && room->creationCode) {
            w.U32(uint32_t(room->creationCode->index));
            w.U64(CodeId(room->creationCode));
        } else {
            // No 64-bit id follows this marker.
            w.U32(0xFFFFFFFFu);
        }
        const size_t countAt = w.Placeholder();
        uint32_t count = 0;
        const RoomInstanceTable* table = room ? room->instanceTable : nullptr;
        for (int64_t k = 0; table && k < table->count; ++k) {
            const RoomInstanceRecord* r = table->records[k];
            // Instances without a usable id or creation code are passed over and take no number in
            // the running count.
            if (!r || r->id < 0 || r->creationCode < 0) continue;
            const CCode* code = Code_Get(r->creationCode);
            if (!code) continue;
            w.U32(uint32_t(code->index));
            w.U64(CodeId(code));
            // The number passed runs on over all rooms rather than starting again in each.
            w.String(InstanceCreationName(int32_t(instances)));
            w.U32(uint32_t(r->id));
            ++count;
            ++instances;
        }
        w.Patch(countAt, count);
    }
    return instances;
}

void WriteUILayerCode(DbgWriter& w, uint32_t instancesSoFar)
{
    w.U32(Tag("UICC"));
    IBuffer block(256, eBuffer_Grow, 1);
    // Numbering goes on from the last room instance. The layers write into a buffer of their own,
    // and just the part up to its write position is appended, not its whole capacity.
    UILayer_WriteDebugData(&block, int32_t(instancesSoFar), InstanceCreationName);
    w.Bytes(block.Data(), size_t(block.Tell()));
}

void WriteTimelines(DbgWriter& w)
{
    w.U32(Tag("TMLN"));
    const int32_t count = TimeLine_GetCount();
    w.U32(uint32_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        CTimeLine* t = TimeLine_GetByIndex(i);
        w.String(t ? TimeLine_GetName(i) : nullptr);
        const int32_t moments = t ? t->GetMomentCount() : 0;
        w.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            // One word holds either a script reference or an event pointer, so the script test has
            // to come before the cast to CEvent.
            const intptr_t action = t->GetMomentAction(m);
            const CCode* code = nullptr;
            if (TimeLine_IsScriptAction(action)) {
                const CScript* s = Script_Get(TimeLine_ActionScript(action));
                code = s ? s->code : nullptr;
            } else if (action) {
                code = Event_GetCode(reinterpret_cast<const CEvent*>(action));
            }
            w.S32(t->GetMomentTime(m));
            // A moment without code still writes all three fields, with index -1 and id 0.
            w.S32(code ? code->index : -1);
            w.U64(CodeId(code));
        }
    }
}

} // namespace

void Debug_WriteGameData(DbgWriter& w)
{
    Dbg_BeginReply(w, 2);
    w.U32(Tag("VER_"));
    w.U32(kDebuggerVersion);
    w.U32(0);
    WriteCodes(w);
    WriteObjects(w);
    WriteScripts(w);
    WriteFunctionsAndVariables(w);
    // Rooms come before UI layers because the layers need the number of instances already written.
    const uint32_t instances = WriteRoomCode(w);
    WriteUILayerCode(w, instances);
    WriteTimelines(w);
}

void Debug_WriteKZDebug(DbgWriter& w)
{
    w.U32(kDebuggerMagic);
    w.U32(0);
    uint32_t size = 0;
    const uint8_t* image = DebugFile_GetImage(&size);
    // With no image loaded, a single zero word stands in place of the file.
    if (image && size) w.Bytes(image, size);
    else w.U32(0);
    KZ_DEBUG_PRINTF("Debug_SendKZDebug: packet size %d\n", int(w.Size()));
}
