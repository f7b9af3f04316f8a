// Game save and load (see GameSave.h).
#include "runner/run/GameSave.h"

#include <climits>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/ByteCursor.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/DataFile.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/ScriptObject.h"
#include "runner/platform/MemoryManager.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Global.h"

namespace {

constexpr int kMaxValueDepth = 256;       // as the value reader allows
constexpr int32_t kMaxGlobalFlags = 1 << 24;
constexpr int32_t kCameraRecordWords = 112;  // id, six matrices, nine floats, target, 3 scripts, 2 flags
constexpr int32_t kViewRecordWords = 17;
const char* const kMissingText = "\x04";  // how a missing text is written

// The load queue.
IBuffer* s_queued = nullptr;
int32_t s_fileBufferIndex = -1;  // a buffer made from a file, deleted after the load
int32_t s_queuedBufferIndex = -1;

// ---- writing ----

struct Out {
    IBuffer* b;
    bool ok = true;
    void Num(int type, double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        if (b->Write(type, &v) != 0) ok = false;
    }
    void S32(int32_t n) { Num(eBuffer_S32, n); }
    void F64(double d) { Num(eBuffer_F64, d); }
    void Str(const SharedString* s)
    {
        RValue v;
        RValue_SetString(&v, s && s->text ? s->text : kMissingText);
        if (b->Write(eBuffer_String, &v) != 0) ok = false;
        RValue_Free(&v);
    }
};

void WriteHeader(Out& o)
{
    const BuiltinGameState& g = g_BuiltinGame;
    o.S32(kGameSaveVersion);
    o.S32(int32_t(Game_GetHeader().gameId));
    o.S32(Run_GetCurrentRoomIndex());
    o.S32(g_NewRoom);
    o.S32(g.transitionKind);
    o.S32(g.score);
    o.S32(g.showScore ? 1 : 0);
    o.S32(g.scoreDisplaySet ? 1 : 0);
    o.Str(g.captionScore);
    o.S32(g.lives);
    o.S32(g.showLives ? 1 : 0);
    o.Str(g.captionLives);
    o.F64(g.health);
    o.S32(g.showHealth ? 1 : 0);
    o.Str(g.captionHealth);
    o.S32(g.cursorSprite);
    o.S32(int32_t(Run_GetFrameCount()));
    o.S32(Run_GetDrawEnabled() ? 1 : 0);
}

// The virtual-key section, with the buffer's typed writes (VirtualKey_Save writes the same block as
// raw bytes for input recordings).
void VirtualKey_Serialise(Out& o)
{
    o.S32(kVirtualKeyMagic);
    const int32_t slots = VirtualKey_SlotCount();
    o.S32(slots);
    for (int32_t k = 0; k < slots; ++k) {
        VirtualKey none;
        const VirtualKey* v = VirtualKey_Get(k);
        if (!v) v = &none;
        o.Num(eBuffer_S16, v->flags);
        o.Num(eBuffer_S16, v->index);
        for (int32_t n : {v->x, v->y, v->right, v->bottom, v->width, v->height, v->spare0, v->spare1, v->key, v->button})
            o.S32(n);
    }
}

// ---- the checking walk ----

struct Walk {
    IBuffer* b;
    bool ok = true;
    std::string why;
    // A buffer read in place (IBuffer::ReadsInPlace) is walked over its bytes with a cursor of the
    // walk's own, with the outcomes of the typed reads; any other buffer through its reads.
    bool inPlace = false;
    ByteCursor c;

    explicit Walk(IBuffer* buffer) : b(buffer) { inPlace = c.Open(b); }

    bool Fail(const std::string& reason)
    {
        if (ok) why = reason;
        ok = false;
        return false;
    }
    int64_t Tell() const { return inPlace ? c.pos : int64_t(b->Tell()); }
    // Bytes that may still follow (the buffer's used part, as the layer reader counts them): a count
    // of things of at least one byte each must not pass it.
    int64_t Left() const { return b->Type() == eBuffer_Wrap ? b->UsedSize() : int64_t(b->UsedSize()) - Tell(); }
    bool Read(int type, RValue* v)
    {
        if (!ok) return false;
        if (b->Read(type, v) != 0) return Fail("the save ends early");
        return true;
    }
    // Kept out of line: the reads that may end in it stay small enough to be inlined.
    [[gnu::noinline]] void EndsEarly() { Fail("the save ends early"); }
    // The next `width` bytes in place; null (and the walk failed) when they are not all there.
    const uint8_t* Take(int64_t width)
    {
        const uint8_t* p = c.Take(width);
        if (!p) EndsEarly();
        return p;
    }
    double Num(int type)
    {
        if (!ok) return 0;
        if (inPlace) {
            switch (type) {
            case eBuffer_S16:
                if (const uint8_t* p = Take(2)) return double(int16_t(uint16_t(p[0] | p[1] << 8)));
                return 0;
            case eBuffer_S32: return double(S32());
            case eBuffer_F64:
                if (const uint8_t* p = Take(8)) {
                    double d;
                    std::memcpy(&d, p, 8);
                    return d;
                }
                return 0;
            case eBuffer_U64:
                if (const uint8_t* p = Take(8)) {
                    int64_t v;
                    std::memcpy(&v, p, 8);
                    return double(v);
                }
                return 0;
            default: break;
            }
        }
        double d = 0;
        if (!b->ReadNumber(type, &d)) Fail("the save ends early");
        return ok ? d : 0;
    }
    int32_t S32()
    {
        if (ok && inPlace) {
            int32_t v;
            if (c.S32(&v)) return v;
            EndsEarly();
            return 0;
        }
        return int32_t(Num(eBuffer_S32));
    }
    void Skip(int type, int32_t n)
    {
        for (int32_t k = 0; k < n && ok; ++k) Num(type);
    }
    // s32, u32 and f32 all take four bytes: in a buffer that reads them unpadded and without
    // wrapping, n of them are passed over in one move.
    void Words(int32_t n)
    {
        if (!ok || n <= 0) return;
        if (inPlace) {
            Take(4 * int64_t(n));
            return;
        }
        Skip(eBuffer_S32, n);
    }
    // A text passed over. In place the walk only looks for its terminator, with the typed read's
    // outcomes: "ends early" at or past the end, "runs past" without a zero.
    void SkipStr()
    {
        if (inPlace) {
            TextInPlace();
            return;
        }
        Str();
    }
    // The text at the position in place (its length in *length), moved past; null when it fails.
    const char* TextInPlace(size_t* length = nullptr)
    {
        if (!ok) return nullptr;
        const char* text = nullptr;
        size_t n = 0;
        switch (c.Text(&text, &n)) {
        case ByteCursor::kText: break;
        case ByteCursor::kTextEnds: Fail("the save ends early"); return nullptr;
        default: Fail("a text runs past the end of the save"); return nullptr;
        }
        if (length) *length = n;
        return text;
    }
    std::string Str()
    {
        if (inPlace) {
            size_t n = 0;
            const char* text = TextInPlace(&n);
            return text ? std::string(text, n) : std::string();
        }
        RValue v;
        if (!Read(eBuffer_String, &v)) return {};
        std::string s = RValue_StringOrEmpty(&v);
        RValue_Free(&v);
        if (b->Type() != eBuffer_Wrap && b->Tell() > b->Size()) Fail("a text runs past the end of the save");
        return s;
    }
    // A count of records that follow, each at least `minBytes` long.
    int32_t Count(const char* what, int64_t minBytes = 1)
    {
        const int32_t n = S32();
        if (ok && (n < 0 || int64_t(n) * minBytes > Left())) Fail(std::string("bad ") + what + " count");
        return ok ? n : 0;
    }
    void Value(int depth)
    {
        const uint32_t kind = uint32_t(S32()) & kKindMask;
        if (!ok) return;
        switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: Num(eBuffer_F64); return;
        case VALUE_STRING: SkipStr(); return;
        case VALUE_ARRAY: {
            if (depth >= kMaxValueDepth) {
                Fail("arrays nested too deeply");
                return;
            }
            const int32_t n = Count("array element", 4);
            for (int32_t k = 0; k < n && ok; ++k) Value(depth + 1);
            return;
        }
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF: Num(eBuffer_U64); return;
        case VALUE_INT32: S32(); return;
        case VALUE_VEC3: case VALUE_UNDEFINED: case VALUE_OBJECT: case VALUE_VEC4: case VALUE_VEC44:
        case VALUE_ACCESSOR: case VALUE_NULL: case VALUE_ITERATOR: case VALUE_UNSET: return;
        default: Fail("unknown value kind " + std::to_string(kind));
        }
    }

    void Layer()
    {
        S32();             // id
        SkipStr();         // name
        Words(1 + 4 + 6);  // depth, offsets and speeds, visible, dynamic, scripts, effect, shader
        const int32_t backgrounds = Count("background", 13 * 4);
        Words(backgrounds * 13);
        const int32_t tilemaps = Count("tile map", 8 * 4);
        for (int32_t k = 0; k < tilemaps && ok; ++k) {
            S32();
            SkipStr();
            Words(2);
            const int32_t w = S32(), h = S32();
            Words(1);
            // As the layer reader tests it; the cell count is bounded before it is scaled, so no
            // pair of int sizes overflows the product.
            const int64_t cells = int64_t(w) * h;
            if (ok && (w < 0 || h < 0 || cells > INT32_MAX / 4 || cells * 4 > Left())) Fail("bad tile map size");
            Words(ok ? w * h : 0);
            Words(1);
        }
        const int32_t sprites = Count("sprite element", 10 * 4);
        Words(sprites * 10);
        const int32_t tiles = Count("tile element", 13 * 4);
        Words(tiles * 13);
    }

    void Instance()
    {
        // In place, the fixed run from the id to the path flag (45 words) is looked at once.
        constexpr int64_t kFixedWords = 3 + 10 + 31 + 1;
        if (inPlace && ok && c.Has(4 * kFixedWords)) {
            const uint8_t* run = c.Here();
            int32_t object, path;
            std::memcpy(&object, run + 8, 4);
            std::memcpy(&path, run + 4 * (kFixedWords - 1), 4);
            if (!Object_Exists(object)) {
                Fail("an instance of a missing object " + std::to_string(object));
                return;
            }
            c.pos += 4 * kFixedWords;
            if (path == 1) Words(13);
            Variables();
            return;
        }
        S32();                            // id
        Words(1);                         // flags
        const int32_t object = S32();
        if (ok && !Object_Exists(object)) Fail("an instance of a missing object " + std::to_string(object));
        Words(1 + 6 + 1 + 1 + 1);         // sprite, image fields, blend, mask, depth
        Words(13 + 4 + 2 + 12);           // motion, bounding box, persistent, visible, alarms
        if (S32() == 1) Words(13);        // path and timeline
        Variables();
    }
    // The layer and the variables of an instance record.
    void Variables()
    {
        Words(1);
        const int32_t vars = Count("instance variable", 8);
        for (int32_t k = 0; k < vars && ok; ++k) {
            if (S32() < 0 && ok) Fail("bad variable slot");
            Value(0);
        }
    }

    // A view record: visible, the view's box, the port's place and size, the angle (f32), borders,
    // speeds, follow, surface and camera. A port must end inside the int range (the render size is
    // the union of the ports).
    void View()
    {
        int32_t n[kViewRecordWords] = {};
        for (int32_t k = 0; k < kViewRecordWords && ok; ++k) n[k] = k == 9 ? (Words(1), 0) : S32();
        if (!ok) return;
        const int64_t right = int64_t(n[5]) + n[7], bottom = int64_t(n[6]) + n[8];
        if (right > INT32_MAX || right < INT32_MIN || bottom > INT32_MAX || bottom < INT32_MIN)
            Fail("a view port ends outside the int range");
    }

    // The room record; roomInstances gets its instance count (both lists).
    int32_t roomInstances = 0;
    void Room()
    {
        SkipStr();
        Words(4);
        SkipStr();
        Words(1);
        for (int v = 0; v < 8 && ok; ++v) View();
        const int32_t layers = Count("layer", 16);
        for (int32_t k = 0; k < layers && ok; ++k) Layer();
        roomInstances = 0;
        for (int pass = 0; pass < 2 && ok; ++pass) {
            const int32_t n = Count("instance", 64);
            if (ok) roomInstances += n;
            for (int32_t k = 0; k < n && ok; ++k) Instance();
        }
    }
};

// How much of a stream that failed its walk may still be applied: a save of another build of the
// game (its globals differ) or with a foreign virtual-key block stops at that part, and the parts
// before it, checked whole by the walk, are restored.
enum WalkStop { kStopNone, kStopAfterHeader, kStopInGlobalMap, kStopBeforeKeys };

// The header fields as read, applied once the walk is through.
struct Header {
    WalkStop stop = kStopNone;
    int32_t currentInstances = 0;  // instances of the current room, both lists
    int32_t room = -1, pending = -1, transition = 0, score = 0, lives = 0, cursor = -1, drawEnabled = 1;
    bool showScore = false, scoreSet = false, showLives = false, showHealth = false;
    double health = 0;
    std::string captionScore, captionLives, captionHealth;
};

bool WalkStream(IBuffer* buffer, Header* h, std::string* why)
{
    Walk w(buffer);
    const int32_t version = w.S32();
    if (w.ok && version != kGameSaveVersion) w.Fail("not a saved game of this format (first value " + std::to_string(version) + ")");
    w.S32();  // game id
    h->room = w.S32();
    h->pending = w.S32();
    h->transition = w.S32();
    h->score = w.S32();
    h->showScore = w.S32() > 0;
    h->scoreSet = w.S32() > 0;
    h->captionScore = w.Str();
    h->lives = w.S32();
    h->showLives = w.S32() > 0;
    h->captionLives = w.Str();
    h->health = w.Num(eBuffer_F64);
    h->showHealth = w.S32() > 0;
    h->captionHealth = w.Str();
    h->cursor = w.S32();
    w.S32();  // frame counter
    h->drawEnabled = w.S32();

    // Globals: the counts must be this game's.
    const int32_t slots = w.S32();
    if (w.ok && slots != Variable_Global_GetCount()) {
        h->stop = kStopAfterHeader;
        w.Fail("Save game format has changed");
    }
    for (int32_t k = 0; k < slots && w.ok; ++k) w.Value(0);
    const int32_t flags = w.Count("global flag", 4);
    if (w.ok && flags > kMaxGlobalFlags) w.Fail("bad global flag count");
    w.Words(flags);
    const int32_t mapped = w.S32();
    if (w.ok && mapped != Variable_Global_GetMapCount()) {
        h->stop = kStopInGlobalMap;
        w.Fail("Save game format has changed");
    }
    for (int32_t k = 0; k < mapped && w.ok; ++k) {
        w.S32();
        w.Value(0);
    }

    // Cameras: ids are their slots, inside the saved slot count.
    const int32_t cameraSlots = w.Count("camera slot", 4);
    for (int32_t k = 0; k < cameraSlots && w.ok; ++k) {
        if (w.S32() != 1) continue;
        const int32_t id = w.S32();
        if (w.ok && (id < 0 || id >= cameraSlots)) w.Fail("bad camera id " + std::to_string(id));
        w.Words(kCameraRecordWords - 1);
    }

    // Rooms: no more than the game has, the current one present.
    const int32_t rooms = w.Count("room", 4);
    if (w.ok && rooms > Room_GetCount()) w.Fail("the save holds more rooms than the game");
    w.Words(2);  // next instance id, last tile id
    bool currentPresent = false;
    for (int32_t k = 0; k < rooms && w.ok; ++k) {
        const int32_t present = w.S32();
        if (present != 1) continue;
        if (k == h->room) currentPresent = true;
        w.Room();
        if (k == h->room) h->currentInstances = w.roomInstances;
    }
    if (w.ok && !currentPresent) w.Fail("the saved current room " + std::to_string(h->room) + " is not in the save");

    // Virtual keys.
    if (w.ok && w.S32() != kVirtualKeyMagic && w.ok) {
        h->stop = kStopBeforeKeys;
        w.Fail("bad virtual key block");
    }
    const int32_t keys = w.S32();
    if (w.ok && (keys < 0 || keys > kVirtualKeySlots)) w.Fail("bad virtual key count " + std::to_string(keys));
    for (int32_t k = 0; k < keys && w.ok; ++k) {
        w.Skip(eBuffer_S16, 2);
        w.Words(10);
    }
    if (!w.ok && why) *why = w.why;
    return w.ok;
}

// ---- applying (after the walk passed) ----

struct In {
    IBuffer* b;
    double Num(int type)
    {
        double d = 0;
        b->ReadNumber(type, &d);
        return d;
    }
    int32_t S32() { return int32_t(Num(eBuffer_S32)); }
    void Skip(int32_t words)
    {
        for (int32_t k = 0; k < words; ++k) Num(eBuffer_S32);
    }
    void SkipStr()
    {
        RValue v;
        b->Read(eBuffer_String, &v);
        RValue_Free(&v);
    }
};

void SetCaption(SharedString*& slot, const std::string& text)
{
    if (slot) SharedString_Release(slot);
    slot = text == kMissingText ? nullptr : SharedString_InitFromText(text.c_str());
}

void ApplyHeader(In& in, const Header& h)
{
    // The walk read these already; skip them here (the frame counter stays the runner's own: it
    // also paces the run and the frame limit).
    in.Skip(8);
    in.SkipStr();
    in.Skip(2);
    in.SkipStr();
    in.Num(eBuffer_F64);
    in.Skip(1);
    in.SkipStr();
    in.Skip(3);
    BuiltinGameState& g = g_BuiltinGame;
    g.transitionKind = h.transition;
    g.score = h.score;
    g.showScore = h.showScore;
    g.scoreDisplaySet = h.scoreSet;
    SetCaption(g.captionScore, h.captionScore);
    g.lives = h.lives;
    g.showLives = h.showLives;
    SetCaption(g.captionLives, h.captionLives);
    g.health = h.health;
    g.showHealth = h.showHealth;
    SetCaption(g.captionHealth, h.captionHealth);
    g.cursorSprite = h.cursor;
    Run_SetDrawEnabled(h.drawEnabled > 0);
    g_NewRoom = h.pending;
}

// Takes the current room's instances out of the id table and their objects, then frees every live
// room.
void DropLiveRooms()
{
    if (CRoom* room = g_RunRoom) {
        for (RoomInstanceList* list : {&room->active, &room->deactivated})
            for (CInstance* i = list->head; i; i = i->next) {
                CObject::RemoveInstance(i->object, i);
                i->RemoveFromIdMap();
            }
    }
    std::vector<CRoom*>& live = Run_LiveRooms();
    for (CRoom*& room : live) {
        if (!room) continue;
        for (RoomView* v : room->views)
            if (v) v->cameraId = -1;  // the cameras went with the camera section
        LayerManager::DestroyAllLayers(room);
        delete room;
        room = nullptr;
    }
    g_RunRoom = nullptr;
}

// Reads the rooms over the live ones. True when every room read; the walk has checked every record,
// so a refusal here is a reader that refuses what the walk passed. The live rooms are gone by the
// time a record could fail, so a failure still leaves a current room: the rooms read before it stay
// live, and a saved current room that was not read is entered afresh from its own record, as a room
// change would enter it (its instances made and their create and room start events run).
bool ApplyRooms(In& in, int32_t current, int32_t currentInstances)
{
    const int32_t rooms = in.S32();
    Room_SetNextInstanceId(uint32_t(in.S32()));
    Room_SetSecondIdCounter(uint32_t(in.S32()));
    // The old rooms' instances leave the root table and the new ones enter it: it keeps its
    // capacity for the refill instead of shrinking and growing again through the swap.
    struct RootHold {
        explicit RootHold(int32_t n) { GC_HoldRootCapacity(n); }
        ~RootHold() { GC_ReleaseRootCapacity(); }
    } rootHold(currentInstances);
    DropLiveRooms();
    std::vector<CRoom*>& live = Run_LiveRooms();
    if (live.size() < size_t(Room_GetCount())) live.resize(size_t(Room_GetCount()), nullptr);
    // The instances' equal texts share their records while the rooms are read.
    struct SavedRead {
        SavedRead() { Instance_BeginSavedRead(); }
        ~SavedRead() { Instance_EndSavedRead(); }
    } savedRead;
    bool read = true;
    for (int32_t k = 0; k < rooms && read; ++k) {
        if (in.S32() != 1) continue;
        auto* room = new CRoom();
        // What the save does not carry comes from the room's own record.
        if (const CRoom* record = Room_GetByIndex(k)) {
            room->clearWindow = record->clearWindow;
            room->clearDisplayBuffer = record->clearDisplayBuffer;
        }
        const bool isCurrent = k == current;
        if (isCurrent) Room_ReserveLayerElements(room, currentInstances);
        // Only the current room's instances enter the id table and their layers now.
        if (!CRoom::LoadFromBuffer(room, in.b, isCurrent)) {
            // Freed as a room left behind is (its instances out of the id table and their objects).
            LayerManager::DestroyAllLayers(room);
            delete room;
            read = false;
            break;
        }
        if (!isCurrent)
            for (RoomInstanceList* list : {&room->active, &room->deactivated})
                for (CInstance* i = list->head; i; i = i->next) CObject::RemoveInstance(i->object, i);
        live[size_t(k)] = room;
    }
    CRoom* room = live[size_t(current)];
    if (!room) {
        Room_Start(current, false);
        return false;
    }
    g_RunRoom = room;
    Run_SetCurrentRoomIndex(current);
    Room_UpdateRenderSize();
    // Every instance read has its box marked stale (CInstance::ReadFromBuffer); the rebuild queues
    // each collider of the current room that takes part for its refresh and events, so there is
    // no walk of its own over the instances for that here.
    Collision_RebuildTrees(false);
    return read;
}

void ApplyVirtualKeys(In& in)
{
    in.S32();  // the block's version, checked by the walk
    const int32_t keys = in.S32();  // 0 to 128, checked by the walk
    // The block's keys and count replace the table: a save of fewer slots leaves a smaller table.
    std::vector<VirtualKey> block(static_cast<size_t>(keys > 0 ? keys : 0));
    for (VirtualKey& v : block) {
        v.flags = int16_t(in.Num(eBuffer_S16));
        v.index = int16_t(in.Num(eBuffer_S16));
        for (int32_t* n : {&v.x, &v.y, &v.right, &v.bottom, &v.width, &v.height, &v.spare0, &v.spare1, &v.key, &v.button})
            *n = in.S32();
    }
    VirtualKey_Replace(block.data(), keys);
}

}  // namespace

bool GameSave_Write(IBuffer* buffer)
{
    Out o{buffer};
    WriteHeader(o);
    Variable_Global_Save(buffer);
    CameraManager::Save(buffer);
    const int32_t rooms = Room_GetCount();
    o.S32(rooms);
    o.S32(int32_t(Room_GetNextInstanceId()));
    o.S32(int32_t(Room_GetSecondIdCounter()));
    for (int32_t k = 0; k < rooms && o.ok; ++k) {
        CRoom* room = k == Run_GetCurrentRoomIndex() && g_RunRoom ? g_RunRoom : Run_GetKeptRoom(k);
        o.S32(room ? 1 : 0);
        if (room && !CRoom::WriteToSaveBuffer(room, buffer)) return false;
    }
    VirtualKey_Serialise(o);
    return o.ok;
}

bool GameSave_Save(const char* name)
{
    const int32_t index = Buffer_Create(131072, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    const bool ok = GameSave_Write(buffer);
    if (ok) {
        KZ_DEBUG_PRINTF("Save game\n");
        File_SaveToSaveArea(name, buffer->Data(), buffer->Tell());
    }
    Buffer_Delete(index);
    return ok;
}

bool GameSave_SaveToBuffer(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return false;
    if (!GameSave_Write(buffer)) return false;
    KZ_DEBUG_PRINTF("Save game\n");
    return true;
}

void GameSave_QueueLoad(const char* name)
{
    if (!name) {
        KZ_DEBUG_PRINTF("WARNING: Game load failed, null filename passed\n");
        return;
    }
    // The save area first, then the game's own files.
    const std::string path = File_ResolveExisting(name);
    int32_t size = 0;
    uint8_t* bytes = path.empty() ? nullptr : File_LoadWhole(path.c_str(), &size);
    if (!bytes) {
        KZ_DEBUG_PRINTF("WARNING: Game load failed, %s not found\n", path.c_str());
        return;
    }
    const int32_t index = Buffer_CreateFromMemory(bytes, size, true, eBuffer_Grow, 1);
    IBuffer* copy = Buffer_Get(index);
    if (!copy) {
        if (index < 0) MemoryManager_Free(bytes);
        KZ_DEBUG_PRINTF("WARNING: No buffer available for %d\n", index);
        return;
    }
    if (s_fileBufferIndex >= 0) {
        KZ_DEBUG_PRINTF("WARNING: Load game being ignored due to load game already queued\n");
        Buffer_Delete(index);
        return;
    }
    s_queued = copy;
    s_queuedBufferIndex = index;
    s_fileBufferIndex = index;
    KZ_DEBUG_PRINTF("Load game\n");
}

bool GameSave_QueueLoadFromBuffer(int32_t bufferIndex)
{
    if (s_fileBufferIndex >= 0) {
        KZ_DEBUG_PRINTF("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
        KZ_DEBUG_PRINTF("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_queued = buffer;
    s_queuedBufferIndex = bufferIndex;
    KZ_DEBUG_PRINTF("Load game\n");
    return true;
}

bool GameSave_IsLoadQueued() { return s_queued != nullptr; }

bool GameSave_ApplyQueuedLoad()
{
    if (!s_queued) return false;
    // The script may have deleted its buffer since; look it up again by its index.
    IBuffer* buffer = Buffer_Get(s_queuedBufferIndex) == s_queued ? s_queued : nullptr;
    s_queued = nullptr;
    bool ok = false;
    if (buffer) {
        if (buffer->Tell() != 0) buffer->Seek(0, 0);
        ok = GameSave_Apply(buffer);
    }
    if (s_fileBufferIndex >= 0) Buffer_Delete(s_fileBufferIndex);
    s_fileBufferIndex = -1;
    s_queuedBufferIndex = -1;
    return ok;
}

bool GameSave_Check(IBuffer* buffer, std::string* why)
{
    if (!buffer) return false;
    const int32_t start = buffer->Tell();
    Header h;
    const bool ok = WalkStream(buffer, &h, why);
    buffer->Seek(0, start);
    return ok;
}

bool GameSave_Apply(IBuffer* buffer)
{
    if (!buffer) return false;
    const int32_t start = buffer->Tell();
    Header h;
    std::string why;
    const bool whole = WalkStream(buffer, &h, &why);
    buffer->Seek(0, start);
    if (!whole && h.stop == kStopNone) {
        KZ_DEBUG_PRINTF("Game load refused: %s\n", why.c_str());
        return false;
    }
    // From here on every part applied was checked whole; a stream that stops at a later part
    // keeps what came before it.
    In in{buffer};
    ApplyHeader(in, h);
    if (h.stop == kStopAfterHeader || h.stop == kStopInGlobalMap) {
        // The globals' reader reports the changed format itself, after the numbered globals and the
        // flags when only the map differs.
        if (h.stop == kStopAfterHeader) VM_Error("Save game format has changed");
        else Variable_Global_Load(buffer);
        KZ_DEBUG_PRINTF("Game load stopped: %s\n", why.c_str());
        return false;
    }
    const char* failed = nullptr;
    if (!Variable_Global_Load(buffer)) failed = "globals";
    else if (!CameraManager::Load(buffer)) failed = "cameras";
    else if (!ApplyRooms(in, h.room, h.currentInstances)) failed = "rooms";
    if (failed) {
        KZ_ERROR_PRINTF("Game load failed in the %s\n", failed);
        return false;
    }
    if (h.stop == kStopBeforeKeys) {
        KZ_DEBUG_PRINTF("Game load stopped: %s\n", why.c_str());
        return false;
    }
    ApplyVirtualKeys(in);
    return true;
}
