/*
 * Keeps the table of timelines, fills it from the data file or at run time, and plays their
 * moments as instances step. A timeline is two parallel arrays, times and actions, where an action
 * is either a tagged script number or a pointer to an event the timeline owns. TimeLine_StepAll
 * walks the active instances, turns the move of an instance's position over one step into a range
 * of moment indices and hands these to the event dispatcher. TimeLine_InstallEventSource registers
 * the callbacks that look up a moment or a timeline's name by index.
 */
#include "runner/object/Timeline.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/ErrorReport.h"
#include "runner/run/EventDispatch.h"

namespace {

// Copying a slot copies bare pointers, so only one copy may be passed to FreeSlot. The owned name
// is a separately allocated string so that name stays valid when the vector moves its slots.
struct TimelineSlot {
    CTimeLine* timeline = nullptr;
    const char* name = nullptr;  // points into the data image, or into ownedName
    std::string* ownedName = nullptr;
};
// Null until Table() is first called and again after TimeLine_Free; the lookups treat null as an
// empty table.
std::vector<TimelineSlot>* s_table = nullptr;

std::vector<TimelineSlot>& Table()
{
    if (!s_table) s_table = new std::vector<TimelineSlot>();
    return *s_table;
}
void FreeSlot(TimelineSlot& s)
{
    delete s.timeline;
    delete s.ownedName;
    s = TimelineSlot();
}

} // namespace

// ---- CTimeLine ----

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::DropAction(intptr_t action)
{
    // Script actions are numbers, not pointers, and must not reach delete.
    if (action && !TimeLine_IsScriptAction(action)) delete reinterpret_cast<CEvent*>(action);
}

void CTimeLine::Clear()
{
    for (intptr_t a : m_actions) DropAction(a);
    m_actions.clear();
    m_times.clear();
}

int32_t CTimeLine::GetMomentTime(int32_t i) const { return (i >= 0 && i < GetMomentCount()) ? m_times[i] : 0; }
intptr_t CTimeLine::GetMomentAction(int32_t i) const { return (i >= 0 && i < GetMomentCount()) ? m_actions[i] : 0; }

int32_t CTimeLine::FindMoment(int32_t time) const
{
    for (int32_t i = 0; i < GetMomentCount(); ++i)
        if (m_times[i] == time) return i;
    return -1;
}

// Keeps the times ascending, which the range searches rely on. A time that already has a moment is
// left unchanged; SetMoment is the call that replaces one.
void CTimeLine::AddMoment(int32_t time, int32_t script)
{
    int32_t r = GetMomentCount() - 1;
    while (r >= 0 && m_times[r] > time) --r;
    if (r >= 0 && m_times[r] == time) return;
    // With times 0, 10, 20 and a new time 15, r stops at index 1 and the moment goes in at 2. If
    // all times are later, r is -1 and it goes in front. Both arrays take the same position to
    // stay paired.
    m_times.insert(m_times.begin() + (r + 1), time);
    // The low bit marks a script, so script 5 is stored as 11.
    m_actions.insert(m_actions.begin() + (r + 1), ((intptr_t)script << 1) | 1);
}

// The replaced action is dropped (an event is deleted): the timeline owns its events.
void CTimeLine::SetMoment(int32_t time, int32_t script)
{
    int32_t i = FindMoment(time);
    if (i < 0) return;
    DropAction(m_actions[i]);
    m_actions[i] = ((intptr_t)script << 1) | 1;
}

void CTimeLine::ClearMoment(int32_t time)
{
    int32_t n = GetMomentCount();
    if (n == 0) return;
    int32_t i = FirstMomentAtOrAfter(time);
    // A time past the last moment gives n, which is pulled back to a valid index; the comparison
    // below then rejects it.
    if (i >= n) i = n - 1;
    if (m_times[i] != time) return;
    DropAction(m_actions[i]);
    m_times.erase(m_times.begin() + i);
    m_actions.erase(m_actions.begin() + i);
}

// Gives the moment count when no moment qualifies, so the result can serve directly as the
// exclusive end of a range.
int32_t CTimeLine::FirstMomentAtOrAfter(double x) const
{
    int32_t n = GetMomentCount();
    for (int32_t i = 0; i < n; ++i)
        if ((double)m_times[i] >= x) return i;
    return n;
}

// Gives -1 when no moment qualifies, the matching exclusive end for a backward walk.
int32_t CTimeLine::LastMomentAtOrBefore(double x) const
{
    for (int32_t i = GetMomentCount() - 1; i >= 0; --i)
        if ((double)m_times[i] <= x) return i;
    return -1;
}

// Record: name offset, moment count m, then m pairs (time, event-record offset).
bool CTimeLine::LoadFromData(uint32_t at, const char** name)
{
    Clear();
    uint32_t nameAt, count;
    // The limit keeps at + 4 from wrapping around 32 bits; the later check does the same for at +
    // 8.
    if (!DataImage_ReadU32(at, &nameAt) || at > 0xFFFFFFFBu || !DataImage_ReadU32(at + 4, &count)) return false;
    *name = nullptr;
    if (nameAt && !DataImage_NameChecked(nameAt, name)) return false;
    if (at > 0xFFFFFFF7u) return false;
    // The size is computed in 64 bits: a count of 0x20000000 would otherwise wrap to 0 bytes and
    // pass. Checking it before the reserves also keeps a bad count from asking for a huge
    // allocation.
    const uint8_t* pairs = DataImage_At(at + 8, (uint64_t)count * 8);
    if (!pairs) return false;
    m_times.reserve(count);
    m_actions.reserve(count);
    for (uint32_t j = 0; j < count; ++j) {
        int32_t time = (int32_t)ReadLE32(pairs + 8 * j);
        CEvent event;
        // Moments read so far stay in the arrays on failure; the destructor or the next Clear
        // deletes their events.
        if (!event.LoadFromData(ReadLE32(pairs + 8 * j + 4))) return false;
        m_times.push_back(time);
        m_actions.push_back(reinterpret_cast<intptr_t>(new CEvent(event)));
    }
    return true;
}

// ---- the table ----

void TimeLine_Init() { TimeLine_Free(); Table(); }

bool TimeLine_Load(const CChunk& chunk)
{
    uint32_t n;
    const uint8_t* offsets;
    if (!Chunk_CountedList(chunk, 0, &n, &offsets)) {
        KZ_ERROR_PRINTF("TMLN: the timeline list does not fit the chunk\n");
        return false;
    }
    // The old table is dropped only once the new list is known to fit, so a chunk rejected above
    // leaves it in place.
    TimeLine_Free();
    std::vector<TimelineSlot>& t = Table();
    t.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at = ReadLE32(offsets + 4 * i);
        // A zero offset leaves an empty slot, so later timelines keep their file index.
        if (!at) continue;
        auto* tl = new CTimeLine();
        const char* name = nullptr;
        if (!tl->LoadFromData(at, &name)) {
            delete tl;
            KZ_ERROR_PRINTF("TMLN: timeline %u: its record lies outside the file\n", i);
            // Timelines loaded before the bad one remain in the table, and the slots from here on
            // stay empty.
            return false;
        }
        t[i].timeline = tl;
        t[i].name = name;
    }
    return true;
}

CTimeLine* TimeLine_GetByIndex(int32_t index)
{
    if (!s_table || index < 0 || index >= (int32_t)s_table->size()) return nullptr;
    return (*s_table)[index].timeline;
}
bool TimeLine_Exists(int32_t index) { return TimeLine_GetByIndex(index) != nullptr; }
// Counts slots, including empty ones, so it is the bound for index loops; TimeLine_CountUsed gives
// the number of timelines.
int32_t TimeLine_GetCount() { return s_table ? (int32_t)s_table->size() : 0; }
const char* TimeLine_GetName(int32_t index)
{
    if (!TimeLine_Exists(index)) return "<undefined>";
    const char* n = (*s_table)[index].name;
    return n ? n : "<undefined>";
}
int32_t TimeLine_FindByName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < TimeLine_GetCount(); ++i) {
        const TimelineSlot& s = (*s_table)[i];
        if (s.timeline && s.name && std::strcmp(s.name, name) == 0) return i;
    }
    return -1;
}
void TimeLine_ListIndices(std::vector<int>& out)
{
    for (int32_t i = 0; i < TimeLine_GetCount(); ++i)
        if ((*s_table)[i].timeline) out.push_back(i);
}
int32_t TimeLine_CountUsed()
{
    int32_t n = 0;
    for (int32_t i = 0; i < TimeLine_GetCount(); ++i) n += (*s_table)[i].timeline ? 1 : 0;
    return n;
}
int32_t TimeLine_Add()
{
    std::vector<TimelineSlot>& t = Table();
    int32_t index = (int32_t)t.size();
    TimelineSlot s;
    s.ownedName = new std::string("__newtimeline" + std::to_string(index));
    s.name = s.ownedName->c_str();
    s.timeline = new CTimeLine();
    t.push_back(s);
    return index;
}
// Later timelines move down one slot with their names; the last slot becomes empty.
bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    std::vector<TimelineSlot>& t = *s_table;
    FreeSlot(t[index]);
    for (size_t i = (size_t)index; i + 1 < t.size(); ++i) t[i] = t[i + 1];
    // Its pointers now belong to the slot before it, or were freed if it was the deleted one, so
    // it is reset without FreeSlot. The table keeps its size.
    t.back() = TimelineSlot();
    return true;
}

// Each moment's event is prepared under the timeline-moment event context; an event has nothing to
// compile ahead of time, so preparation always succeeds.
bool TimeLine_Prepare()
{
    // The loop overwrites these shared globals, so they are saved here and put back at the end.
    int32_t type = g_EventType, number = g_EventNumber, object = g_EventObject;
    for (int32_t i = 0; i < TimeLine_GetCount(); ++i) {
        CTimeLine* tl = (*s_table)[i].timeline;
        if (!tl) continue;
        g_EventObject = i;
        g_EventType = kEventTypeTimeline;
        for (int32_t m = 0; m < tl->GetMomentCount(); ++m) g_EventNumber = tl->GetMomentTime(m);
    }
    g_EventType = type;
    g_EventNumber = number;
    g_EventObject = object;
    return true;
}

void TimeLine_Free()
{
    if (!s_table) return;
    for (TimelineSlot& s : *s_table) FreeSlot(s);
    delete s_table;
    s_table = nullptr;
}
void TimeLine_Shutdown() { TimeLine_Free(); }

namespace {
// The outputs are written only when the moment exists. The event stays owned by the timeline.
bool GetMoment(int32_t timeline, int32_t moment, int32_t* time, int32_t* action, CEvent** event)
{
    CTimeLine* tl = TimeLine_GetByIndex(timeline);
    if (!tl || moment < 0 || moment >= tl->GetMomentCount()) return false;
    intptr_t a = tl->GetMomentAction(moment);
    *time = tl->GetMomentTime(moment);
    if (TimeLine_IsScriptAction(a)) {
        *action = (int32_t)(a & 0x7FFFFFFF);
        *event = nullptr;
    } else {
        *action = 0;
        *event = reinterpret_cast<CEvent*>(a);
    }
    return true;
}
// Unlike TimeLine_GetName, gives null for a missing timeline, so the caller can tell it from one
// without a name.
const char* NameOf(int32_t index) { return TimeLine_Exists(index) ? TimeLine_GetName(index) : nullptr; }
} // namespace

void TimeLine_InstallEventSource()
{
    Event_SetTimelineSource({GetMoment});
    Error_SetTimelineNameResolver(NameOf);
}

// ---- the per-step pass ----

void TimeLine_StepInstance(CInstance* inst)
{
    if (!inst || (inst->instFlags & kInstInactive) || !(inst->instFlags & kInstTimelineRunning)) return;
    InstancePathTimeline* pt = inst->pathTimeline;
    if (!pt || pt->timeline_index < 0) return;
    const int32_t index = pt->timeline_index;
    CTimeLine* tl = TimeLine_GetByIndex(index);
    if (!tl || tl->GetMomentCount() == 0) return;
    const float p = pt->timeline_position;
    const float s = pt->timeline_speed;
    const float q = p + s;
    if (s > 0) {
        // Plays the moments p <= t < q. From 10 at speed 2, times 10 and 11 play now and 12 in the
        // next step.
        int32_t from = tl->FirstMomentAtOrAfter(p), to = tl->FirstMomentAtOrAfter(q);
        for (int32_t m = from; m < to; ++m) Event_PerformTimelineMoment(inst, inst, index, m);
    } else if (s < 0) {
        // The mirror of going forward: the moments q < t <= p, so a moment the position lands on
        // exactly plays in the step that leaves it, not in both.
        int32_t from = tl->LastMomentAtOrBefore(p), to = tl->LastMomentAtOrBefore(q);
        for (int32_t m = from; m > to && m >= 0; --m) Event_PerformTimelineMoment(inst, inst, index, m);
    } else {
        // At speed 0 only a position changed from outside since the last step plays anything:
        // going from 5 to 8 plays times 5 to 7. A move backward gives an empty range.
        int32_t from = tl->FirstMomentAtOrAfter(pt->timeline_stepPosition), to = tl->FirstMomentAtOrAfter(p);
        for (int32_t m = from; m < to; ++m) Event_PerformTimelineMoment(inst, inst, index, m);
    }
    // A moment may have destroyed the instance's state or changed the timeline.
    pt = inst->pathTimeline;
    if (!pt) return;
    // A position set by one of the moments wins over the normal advance.
    if (pt->timeline_position == p) pt->timeline_position = q;
    pt->timeline_stepPosition = p;
    if (inst->instFlags & kInstTimelineLoop) {
        CTimeLine* now = TimeLine_GetByIndex(pt->timeline_index);
        if (!now || now->GetMomentCount() == 0) return;
        float last = (float)now->GetMomentTime(now->GetMomentCount() - 1);
        // Wraps only beyond the last moment. With the last at 30, landing on 30 does not wrap, so
        // that moment still plays in the next step.
        if (s >= 0 && pt->timeline_position > last) pt->timeline_position = 0;
        if (s < 0 && pt->timeline_position < 0) pt->timeline_position = last;
    }
}

void TimeLine_StepAll()
{
    if (!g_RunRoom) return;
    // Instances created by a moment during this pass wait for the next one.
    const int64_t stamp = g_EventPassCounter++;
    for (CInstance* i = g_RunRoom->active.head; i;) {
        // Read before the moments run, since they may change the instance's links.
        CInstance* next = i->next;
        if (i->createdStamp <= stamp) TimeLine_StepInstance(i);
        i = next;
    }
}
