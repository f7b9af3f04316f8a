// Audio-group entries of the audio layer.
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"

namespace {

int32_t GroupLookup(int32_t id, AudioGroup** out)
{
    *out = AudioGroup_Manager().Find(id);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio group\n");
}

}  // namespace

int32_t KZAL_GroupCreate(const char* name, int32_t* groupId)
{
    if (!groupId) return KZAL_ReportMissing();
    AudioGroup* g = AudioGroup_Manager().Create(name ? name : "");
    if (!g) return KZAL_ReportError(KZAL_FAILED, "Failed to create audio group\n");
    for (AudioAsset* a : AudioAsset_DataTable())
        if (a && int32_t(a->group) == g->Id()) g->AddSound(a);
    *groupId = g->Id();
    return KZAL_OK;
}

int32_t KZAL_GroupGetCount(int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = AudioGroup_Manager().Count();
    return KZAL_OK;
}

int32_t KZAL_GroupGetName(int32_t groupId, const char** out)
{
    if (!out) return KZAL_ReportMissing();
    *out = AudioGroup_Manager().Name(groupId);
    return KZAL_OK;
}

int32_t KZAL_GroupGetState(int32_t groupId, int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioGroup* g;
    if (int32_t s = GroupLookup(groupId, &g)) return s;
    *out = g->State();
    return KZAL_OK;
}

int32_t KZAL_GroupGetLoadProgress(int32_t groupId, double* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = AudioGroup_Manager().Progress(groupId);
    return KZAL_OK;
}

int32_t KZAL_GroupGetNumAssets(int32_t groupId, int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioGroup* g;
    if (int32_t s = GroupLookup(groupId, &g)) return s;
    *out = int32_t(g->Sounds().size());
    return KZAL_OK;
}

int32_t KZAL_GroupGetAssetIds(int32_t groupId, int32_t* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return KZAL_ReportMissing();
    int32_t n = 0;
    const auto& table = AudioAsset_DataTable();
    for (size_t i = 0; i < table.size() && n < capacity; ++i)
        if (table[i] && int32_t(table[i]->group) == groupId) out[n++] = int32_t(i);
    *written = n;
    return KZAL_OK;
}

int32_t KZAL_GroupGetGain(int32_t groupId, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioGroup* g;
    if (int32_t s = GroupLookup(groupId, &g)) return s;
    *out = g->Gain();
    return KZAL_OK;
}

int32_t KZAL_GroupSetGain(int32_t groupId, float gain, int32_t timeMs)
{
    AudioGroup* g;
    if (int32_t s = GroupLookup(groupId, &g)) return s;
    g->SetGain(gain, double(timeMs));
    return KZAL_OK;
}

int32_t KZAL_GroupLoad(int32_t groupId, void* image)
{
    if (!AudioGroup_Manager().Load(groupId, image))
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "Failed to load audio group\n");
    return KZAL_OK;
}

int32_t KZAL_GroupUnload(int32_t groupId)
{
    if (!AudioGroup_Manager().Unload(groupId))
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "Failed to unload audio group\n");
    return KZAL_OK;
}

int32_t KZAL_GroupStopAll(int32_t groupId)
{
    Audio_StopGroupVoices(groupId);
    return KZAL_OK;
}

int32_t KZAL_GroupPopLoadedEvent(int32_t* groupId)
{
    if (!groupId) return KZAL_ReportMissing();
    const int32_t id = AudioGroup_Manager().NextLoaded();
    if (id < 0) return KZAL_NOTHING_MORE;
    *groupId = id;
    return KZAL_OK;
}

int32_t KZAL_GroupPopFreedData(void** out)
{
    if (!out) return KZAL_ReportMissing();
    void* p = AudioGroup_Manager().NextHandedBack();
    if (!p) return KZAL_NOTHING_MORE;
    *out = p;
    return KZAL_OK;
}
