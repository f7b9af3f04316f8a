// The PSEM and PSYS readers, the template and asset tables, and the systems made from them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/datafile/DataImage.h"
#include "runner/function/Function_Asset.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/particle/ParticleInternal.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

namespace {

// The part of a PSEM record the reader uses.
constexpr uint32_t kEmitterRecordSize = 236;
// A PSYS record before its emitter list.
constexpr uint32_t kSystemRecordHead = 24;

// Both tables are indexed by record number, and a record with offset 0 keeps a null entry so later
// numbers do not shift. The emitter lists of g_assets hold indices into g_templates, resolved only
// when a system is made or burst, so either chunk can be loaded without the other table being
// filled.
std::vector<CParticleEmitter*> g_templates;
std::vector<CParticleSystemAsset*> g_assets;

// Returns a copy the caller owns and must release with MemoryManager_Free; null input or a failed
// allocation gives null, so readers of a copied name have to test it.
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(KZ_ALLOC(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void FreeTemplates()
{
    for (CParticleEmitter* e : g_templates) {
        if (!e) continue;
        // The name is a separate allocation from CopyText, so it has to be released before the
        // emitter that holds the only table pointer to it.
        MemoryManager_Free(const_cast<char*>(e->name));
        MemoryManager_Free(e);
    }
    g_templates.clear();
}

void FreeAssets()
{
    for (CParticleSystemAsset* a : g_assets) {
        if (!a) continue;
        MemoryManager_Free(a->name);
        // The asset came from new and holds a vector, so it needs delete to run the destructor;
        // its name came from the memory manager and is released there.
        delete a;
    }
    g_assets.clear();
}

// The header both chunks share: a skipped word, the count, the offsets. False (with the console
// line) when the list does not fit the chunk.
bool ReadHeader(const CChunk& chunk, uint32_t* count)
{
    // The count is widened before the multiplication: 0x40000000 offsets times 4 would wrap to 0
    // in 32 bits and pass the size test. The short circuit also means the count is used only after
    // it has been read.
    if (!chunk.U32(4, count) || !chunk.Has(8, uint64_t(*count) * 4)) {
        KZ_ERROR_PRINTF("%s chunk at offset %u: the record list does not fit the chunk's %u bytes\n", chunk.tagText,
                        chunk.fileOffset, chunk.size);
        return false;
    }
    return true;
}

// Entry i sits at byte 8 + 4 * i, so entry 3 is at byte 20. Valid only for i below the count
// ReadHeader accepted. The value is a position in the data file, not in the chunk, and 0 marks an
// empty record.
uint32_t RecordOffset(const CChunk& chunk, uint32_t i) { return ReadLE32(chunk.data + 8 + 4 * uint64_t(i)); }

// These three readers do no bounds checks; the caller must already have checked the whole record.
float F(const uint8_t* r, uint32_t at) { return DataImage_WordAsFloat(ReadLE32(r + at)); }
int32_t I(const uint8_t* r, uint32_t at) { return int32_t(ReadLE32(r + at)); }
bool B(const uint8_t* r, uint32_t at) { return ReadLE32(r + at) != 0; }

// A float stored as a whole number: truncated, clamped into int32 (NaN gives 0).
int32_t Truncate(float v)
{
    // NaN is the one value that differs from itself, and it must be caught here because both range
    // tests below are false for it.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. It and everything above give INT32_MAX, so the
    // cast at the end sees only values that fit; an out-of-range cast would be undefined.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

// The record's extent is tested first, because the name offset is read from inside the record.
// Nothing is built here, so a failure leaves no state behind.
bool CheckEmitterRecord(const CChunk& chunk, uint32_t i, uint32_t offset)
{
    if (!DataImage_Has(offset, kEmitterRecordSize)) {
        KZ_ERROR_PRINTF("PSEM chunk: record %u at offset %u lies outside the data file\n", i, offset);
        return false;
    }
    const char* name = nullptr;
    if (!DataImage_NameChecked(ReadLE32(DataImage_At(offset, 4)), &name)) {
        KZ_ERROR_PRINTF("PSEM chunk: the name of record %u lies outside the data file\n", i);
        return false;
    }
    (void)chunk;
    return true;
}

// Turns one checked record into a particle type, from the words at 0x48 onwards, and an emitter
// template, from the words before them. The last word read is at 0xE8 and ends at byte 236,
// exactly the checked record size. The caller must have sized g_templates beyond i.
void BuildEmitter(uint32_t i, uint32_t offset)
{
    const uint8_t* r = DataImage_At(offset, kEmitterRecordSize);
    const int32_t type = ParticleType_Create();
    CParticleType* t = ParticleType_Get(type);
    t->sprite = I(r, 0x48);
    t->shape = I(r, 0x4C);
    // The subimage and the two lifetimes are floats in the record but whole numbers in the type,
    // hence the truncation: 2.9 becomes 2.
    t->subimage = Truncate(F(r, 0x50));
    t->animate = B(r, 0x54);
    t->stretch = B(r, 0x58);
    t->random = B(r, 0x5C);
    for (int c = 0; c < 3; ++c) {
        t->colour[c] = ReadLE32(r + 0x60 + 4 * c);
    }
    // Each colour word carries its alpha in the top byte, scaled to 0..1: 0x80 gives 128 / 255,
    // about 0.502. The colour words themselves are stored with that byte still in place, and the
    // drawing code masks it off.
    t->alpha1 = float(t->colour[0] >> 24) / 255.0f;
    t->alpha2 = float(t->colour[1] >> 24) / 255.0f;
    t->alpha3 = float(t->colour[2] >> 24) / 255.0f;
    t->colourMode = 2;
    t->additive = B(r, 0x6C);
    t->lifeMin = Truncate(F(r, 0x70));
    t->lifeMax = Truncate(F(r, 0x74));
    t->xScale = F(r, 0x78);
    t->yScale = F(r, 0x7C);
    // The order of this list is the order of the eight words from 0x80: both X limits, both Y
    // limits, then increments and wiggles. Reordering it would silently swap sizes.
    float* const sizes[] = {&t->sizeXMin, &t->sizeXMax, &t->sizeYMin,   &t->sizeYMax,
                            &t->sizeXIncr, &t->sizeYIncr, &t->sizeXWiggle, &t->sizeYWiggle};
    for (uint32_t k = 0; k < 8; ++k) *sizes[k] = F(r, 0x80 + 4 * k);
    t->speedMin = F(r, 0xA0);
    t->speedMax = F(r, 0xA4);
    t->speedIncr = F(r, 0xA8);
    t->speedWiggle = F(r, 0xAC);
    t->gravAmount = F(r, 0xB0);
    t->gravDir = F(r, 0xB4);
    t->dirMin = F(r, 0xB8);
    t->dirMax = F(r, 0xBC);
    t->dirIncr = F(r, 0xC0);
    t->dirWiggle = F(r, 0xC4);
    t->angMin = F(r, 0xC8);
    t->angMax = F(r, 0xCC);
    t->angIncr = F(r, 0xD0);
    t->angWiggle = F(r, 0xD4);
    t->angRelative = B(r, 0xD8);
    t->deathType = I(r, 0xDC);
    t->deathNumber = I(r, 0xE0);
    t->stepType = I(r, 0xE4);
    t->stepNumber = I(r, 0xE8);

    // Zeroed memory, so emitter fields the record does not supply start at zero.
    auto* e = static_cast<CParticleEmitter*>(KZ_CALLOC(sizeof(CParticleEmitter)));
    if (!e) return;  // reported by the memory manager; the template stays absent
    e->name = CopyText(DataImage_Name(ReadLE32(r)));
    e->enabled = B(r, 0x04);
    e->mode = I(r, 0x08);
    e->number = F(r, 0x0C);
    e->relative = B(r, 0x10);
    e->delayMin = F(r, 0x14);
    e->delayMax = F(r, 0x18);
    e->delayUnit = I(r, 0x1C);
    e->intervalMin = F(r, 0x20);
    e->intervalMax = F(r, 0x24);
    e->intervalUnit = I(r, 0x28);
    e->distribution = I(r, 0x2C);
    e->shape = I(r, 0x30);
    const float cx = F(r, 0x34), cy = F(r, 0x38), w = F(r, 0x3C), h = F(r, 0x40);
    // The record gives a centre and a size, while emitters keep edges: centre 100 and width 40
    // become 80 and 120.
    e->xMin = cx - w * 0.5f;
    e->xMax = cx + w * 0.5f;
    e->yMin = cy - h * 0.5f;
    e->yMax = cy + h * 0.5f;
    e->particleType = type;
    // Stored last, so a table entry that is not null is always a completely filled template.
    g_templates[i] = e;
}

bool CheckSystemRecord(uint32_t i, uint32_t offset, uint32_t* emitterCount)
{
    if (!DataImage_Has(offset, kSystemRecordHead)) {
        KZ_ERROR_PRINTF("PSYS chunk: record %u at offset %u lies outside the data file\n", i, offset);
        return false;
    }
    const uint8_t* r = DataImage_At(offset, kSystemRecordHead);
    const char* name = nullptr;
    if (!DataImage_NameChecked(ReadLE32(r), &name)) {
        KZ_ERROR_PRINTF("PSYS chunk: the name of record %u lies outside the data file\n", i);
        return false;
    }
    const int32_t k = I(r, 0x14);
    // The sign is tested before the count is widened, since a negative count cast to unsigned
    // would no longer look negative. A count of 0 is accepted and gives an asset with no emitters.
    if (k < 0 || !DataImage_Has(offset + kSystemRecordHead, uint64_t(k) * 4)) {
        KZ_ERROR_PRINTF("PSYS chunk: the %d emitters of record %u do not fit the data file\n", k, i);
        return false;
    }
    *emitterCount = uint32_t(k);
    return true;
}

}  // namespace

// ---- readers -------------------------------------------------------------------------------------------

bool PSEM_Load(const CChunk& chunk)
{
    // The old templates go before the header is read, so a failed load leaves an empty table
    // rather than the previous one.
    FreeTemplates();
    uint32_t n = 0;
    if (!ReadHeader(chunk, &n)) return false;
    // All records are checked before any is built, so a bad record late in the list does not leave
    // particle types behind from the earlier ones.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        if (offset != 0 && !CheckEmitterRecord(chunk, i, offset)) return false;
    }
    g_templates.assign(n, nullptr);
    // Types are made in record order, so with no other types they take the record numbers.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        if (offset != 0) BuildEmitter(i, offset);
    }
    return true;
}

bool PSYS_Load(const CChunk& chunk)
{
    FreeAssets();
    uint32_t n = 0;
    if (!ReadHeader(chunk, &n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        uint32_t k = 0;
        // As with the templates, the first pass only checks; k is discarded and read again when
        // the asset is built.
        if (offset != 0 && !CheckSystemRecord(i, offset, &k)) return false;
    }
    g_assets.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = RecordOffset(chunk, i);
        if (offset == 0) {
            g_assets.push_back(nullptr);
            continue;
        }
        uint32_t k = 0;
        // Called again only for its emitter count; the first pass has already shown that this
        // record passes.
        CheckSystemRecord(i, offset, &k);
        // The pointer is fetched for the head and the emitter list together, since the list is
        // read through it below.
        const uint8_t* r = DataImage_At(offset, kSystemRecordHead + uint64_t(k) * 4);
        auto* a = new CParticleSystemAsset;
        a->index = int32_t(i);
        a->name = CopyText(DataImage_Name(ReadLE32(r)));
        a->xOrigin = I(r, 0x04);
        a->yOrigin = I(r, 0x08);
        a->drawOrder = I(r, 0x0C);
        a->globalSpace = B(r, 0x10);
        a->emitters.resize(k);
        // The template indices are stored unchecked. An index out of range or naming an empty
        // record is dropped later, when ParticleTemplate_Get returns null.
        for (uint32_t e = 0; e < k; ++e) a->emitters[e] = I(r, kSystemRecordHead + 4 * e);
        g_assets.push_back(a);
    }
    return true;
}

void ParticleAsset_FreeAll()
{
    FreeTemplates();
    FreeAssets();
}

// ---- tables ----------------------------------------------------------------------------------------------

int32_t ParticleAsset_Count() { return int32_t(g_assets.size()); }

// Negative numbers, numbers past the end and empty records all give null, so one test covers every
// kind of missing asset. The pointer stays owned by the table.
const CParticleSystemAsset* ParticleAsset_Get(int32_t asset)
{
    if (asset < 0 || size_t(asset) >= g_assets.size()) return nullptr;
    return g_assets[size_t(asset)];
}

bool ParticleAsset_Exists(int32_t asset) { return ParticleAsset_Get(asset) != nullptr; }

// A linear, case-sensitive search; with duplicate names the lowest index wins. Empty records and
// assets whose name copy failed are passed over.
int32_t ParticleAsset_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_assets.size(); ++i)
        if (g_assets[i] && g_assets[i]->name && std::strcmp(g_assets[i]->name, name) == 0) return int32_t(i);
    return -1;
}

const CParticleEmitter* ParticleTemplate_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_templates.size()) return nullptr;
    return g_templates[size_t(index)];
}

int32_t ParticleTemplate_Count() { return int32_t(g_templates.size()); }

void ParticleAsset_InstallLookups()
{
    AssetKind kind{};
    kind.findByName = ParticleAsset_Find;
    kind.exists = ParticleAsset_Exists;
    kind.getName = [](int32_t index) -> const char* {
        const CParticleSystemAsset* a = ParticleAsset_Get(index);
        // The callback gives an empty string instead of null for a missing asset or name.
        // Otherwise the text belongs to the table and lasts only until the assets are freed.
        return a && a->name ? a->name : "";
    };
    kind.listIds = [](std::vector<int32_t>& out) {
        for (size_t i = 0; i < g_assets.size(); ++i)
            if (g_assets[i]) out.push_back(int32_t(i));
    };
    Asset_SetKind(ASSET_PARTICLESYSTEM, kind);
}

// ---- systems from assets -----------------------------------------------------------------------------------

int32_t ParticleSystem_InstantiateAsset(int32_t asset, int32_t layerId, bool persistent, int32_t elementId,
                                        int32_t* elementSystem)
{
    const CParticleSystemAsset* a = ParticleAsset_Get(asset);
    if (!a) return -1;
    // When elementSystem is given, the system is made for that existing element and layerId is not
    // used; otherwise elementId is not used.
    const int32_t index = elementSystem ? ParticleSystem_MakeForElement(-1, persistent, elementId, elementSystem)
                                        : ParticleSystem_Create(layerId, persistent);
    if (index < 0) return -1;
    CParticleSystem* s = ParticleSystem_Get(index);
    s->asset = asset;
    s->oldToNew = a->drawOrder == 0;
    s->globalSpace = a->globalSpace;
    // Emitters are made from the last entry to the first: system emitter e is asset entry k - 1 - e.
    for (size_t k = a->emitters.size(); k-- > 0;) {
        const CParticleEmitter* t = ParticleTemplate_Get(a->emitters[k]);
        // A missing template does not fail the whole system; its entry just gets no emitter.
        if (!t) continue;
        const int32_t ei = ParticleEmitter_Create(index);
        if (ei < 0) continue;
        CParticleEmitter* e = s->emitters[ei];
        // The text is shared with the template, not copied, so it is valid only while the template
        // table is, and must not be freed through this emitter.
        e->name = t->name;
        e->enabled = t->enabled;
        e->mode = t->mode;
        e->number = t->number;
        e->relative = t->relative;
        e->distribution = t->distribution;
        e->shape = t->shape;
        e->xMin = t->xMin;
        e->xMax = t->xMax;
        e->yMin = t->yMin;
        e->yMax = t->yMax;
        e->particleType = t->particleType;
        e->delayMin = double(float(t->delayMin));
        e->delayMax = double(float(t->delayMax));
        e->delayUnit = t->delayUnit;
        // The delay is redrawn only after its limits and unit are set, and before the burst
        // decision below reads delayLeft. The interval follows the same order.
        ParticleEmitter_RedrawDelay(e);
        e->intervalMin = double(float(t->intervalMin));
        e->intervalMax = double(float(t->intervalMax));
        e->intervalUnit = t->intervalUnit;
        ParticleEmitter_RedrawInterval(e);
        // A disabled emitter is still created and filled, so it keeps its place in the numbering;
        // it merely starts nothing.
        if (!e->enabled) continue;
        if (t->mode == 0) {
            e->particleType = t->particleType;
            e->number = t->number;
        } else if (e->delayLeft <= 0.0) {
            // Outside mode 0 an emitter with no delay left fires at once. One with delay
            // remaining, say a drawn delay of 2, emits nothing here.
            ParticleEmitter_Burst(index, ei, t->particleType, t->number);
        }
    }
    Particle_ReportRefused();
    return index;
}

void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset)
{
    if (!ParticleSystem_Exists(system)) {
        KZ_DEBUG_PRINTF("part_particles_burst :: particle system does not exist!\n");
        return;
    }
    const CParticleSystemAsset* a = ParticleAsset_Get(asset);
    if (!a) {
        KZ_DEBUG_PRINTF("part_particles_burst :: particle system asset does not exist!\n");
        return;
    }
    CParticleSystem* s = ParticleSystem_Get(system);
    const size_t k = a->emitters.size();
    // Emitters that can take particles: enabled and in use (a destroyed emitter's slot would hold
    // particles nothing updates once it is free).
    std::vector<int32_t> listed;
    // Stops once there is one emitter per asset entry, and keeps the system's own order. With 3
    // entries and one usable emitter, the loop after it makes the 2 that are missing.
    for (int32_t i = 0; i < s->emitterCount && listed.size() < k; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->exists) listed.push_back(i);
    while (listed.size() < k) {
        const int32_t made = ParticleEmitter_Create(system);
        if (made < 0) break;  // reported by the memory manager: the entries that have an emitter burst
        listed.push_back(made);
    }
    for (size_t e = 0; e < listed.size(); ++e) {
        // Entries are paired from the end, the same way round as in
        // ParticleSystem_InstantiateAsset: with k = 3, the first listed emitter takes entry 2. If
        // only two emitters could be had, entries 2 and 1 burst and entry 0 does not.
        const CParticleEmitter* t = ParticleTemplate_Get(a->emitters[k - 1 - e]);
        if (!t || !t->enabled) continue;
        // The template's region is moved by the burst position and passed as corner and size:
        // edges -10 and 10 at x = 100 give a left edge of 90 and a width of 20. Type, shape and
        // number come from the template, so the listed emitter's own settings are not consulted
        // for them here.
        ParticleEmitter_EmitInRegion(s, s->emitters[listed[e]], t->xMin + x, t->yMin + y, t->xMax - t->xMin,
                                     t->yMax - t->yMin, t->shape, t->distribution, t->particleType, t->number);
    }
    Particle_ReportRefused();
}
