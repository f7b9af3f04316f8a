// Timelines: game assets that list moments (a step number and an action). An instance running a
// timeline performs each moment its timeline position passes.
//
// The table has one slot per timeline index; a slot may be empty. Deleting a timeline moves every
// later one down a slot and leaves the last slot empty: the table never shrinks.
//
// A moment's action is either an event loaded from the data file (a CEvent the timeline owns) or a
// script index tagged as (index << 1) | 1; the low bit tells them apart. Null performs nothing.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/datafile/DataImage.h"

struct CEvent;
class CInstance;

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    void Clear();
    int32_t GetMomentCount() const { return (int32_t)m_times.size(); }
    // 0 outside the moments.
    int32_t GetMomentTime(int32_t i) const;
    // The tagged action word of moment i (an event pointer or (script << 1) | 1); 0 outside.
    intptr_t GetMomentAction(int32_t i) const;
    int32_t FindMoment(int32_t time) const;
    // Inserts a script moment in time order; nothing when the time is already a moment.
    void AddMoment(int32_t time, int32_t script);
    // Replaces the action of the moment at exactly that time (the replaced event is deleted).
    void SetMoment(int32_t time, int32_t script);
    void ClearMoment(int32_t time);
    // The first moment whose time is >= x; the moment count when none.
    int32_t FirstMomentAtOrAfter(double x) const;
    // The last moment whose time is <= x; -1 when none.
    int32_t LastMomentAtOrBefore(double x) const;
    // Reads a timeline record of the data image (offset from the file start). False, with a
    // message, when a count or an offset does not lie in the image.
    bool LoadFromData(uint32_t recordOffset, const char** name);

private:
    static void DropAction(intptr_t action);
    std::vector<intptr_t> m_actions;
    std::vector<int32_t> m_times;
};

// Action words.
inline bool TimeLine_IsScriptAction(intptr_t a) { return (a & 1) != 0; }
inline int32_t TimeLine_ActionScript(intptr_t a) { return (int32_t)(a >> 1); }

void TimeLine_Init();
// The TMLN chunk loader.
bool TimeLine_Load(const CChunk& chunk);
CTimeLine* TimeLine_GetByIndex(int32_t index);
bool TimeLine_Exists(int32_t index);
int32_t TimeLine_GetCount();
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_FindByName(const char* name);
void TimeLine_ListIndices(std::vector<int>& out);
int32_t TimeLine_CountUsed();
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);
bool TimeLine_Prepare();
void TimeLine_Free();
void TimeLine_Shutdown();

// Installs the timeline table as the moment source of the event dispatcher (moment -> time and
// action) and as the name resolver of error reports.
void TimeLine_InstallEventSource();

// The per-step timeline pass for one instance: advances its timeline position by its speed and
// performs every moment the position passed, in time order (backwards for a negative speed), then
// loops or stops at the end. Destroyed, deactivated and not-running instances are skipped. Called once per step for every active instance, after the begin-step
// events and before the alarms.
void TimeLine_StepInstance(CInstance* instance);
// The same for every active instance of the current room, in list order, under a new pass stamp:
// instances created during the pass are skipped.
void TimeLine_StepAll();
