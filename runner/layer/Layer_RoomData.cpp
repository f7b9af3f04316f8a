// Room layer data: the layer records of a ROOM entry read into a room record, the run-length packed
// tilemap cells, room instantiation (a record's layers copied into a running room), and the
// saved-layer format read and written through a buffer.
//
// Every offset, count and run of a record is checked against the data image before it is read: a
// record that does not fit is reported and the room is refused, nothing read outside the image.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/datafile/DataImage.h"
#include "runner/layer/Layer_Internal.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/ParseNumber.h"

using namespace layer_detail;

namespace {

// Largest number of cells a packed stream of `bytes` bytes can produce (a 5-byte run gives 128).
uint64_t MostCellsIn(uint64_t bytes) { return bytes / 5 * 128 + 127; }

// A counted list of 32-bit words at `at` (0: empty).
bool ReadCountedWords(uint32_t at, std::vector<uint32_t>& out)
{
    // The vector is emptied first, so a caller such as ReadAssets can reuse one vector for several
    // lists, and offset 0 gives an empty list rather than the previous one.
    out.clear();
    if (at == 0) return true;
    uint32_t count;
    // The list is a count word followed by that many words. The byte length is worked out in 64
    // bits: a count of 0x40000001 would shrink to 4 bytes in 32 bits and pass the check. The check
    // also comes before resize, so a bad count never drives a huge allocation.
    if (!DataImage_ReadU32(at, &count) || !DataImage_Has(at + 4ull, 4ull * count)) return false;
    out.resize(count);
    // These reads need no result check, since the whole range was tested above.
    for (uint32_t i = 0; i < count; ++i) DataImage_ReadU32(at + 4 + 4 * i, &out[i]);
    return true;
}

float F(uint32_t w) { return DataImage_WordAsFloat(w); }

// A name or text inside the image: false for an offset that names no terminated text.
bool Text(uint32_t offset, const char** out) { return DataImage_NameChecked(offset, out); }

// Builds the authored effect of a layer record. Properties whose value names a picture file take
// no part. A run of properties with one name is one parameter; a name that comes back in a later
// run starts another parameter (the parameters are counted by runs, so the array always fits).
bool ReadEffectInfo(uint32_t typeName, uint32_t at, uint32_t count, LayerEffectInfo** out)
{
    *out = nullptr;
    const char* type = nullptr;
    if (!Text(typeName, &type)) return false;
    // A type name that reads as null means the layer has no effect. That is a success with a null
    // result, and the properties are not looked at.
    if (!type) return true;
    // One property: kind 0 is a number, kind 1 a colour that fills four floats, kind 2 a text.
    // Runs are found by comparing nameOffset, not the characters, so equal names at different
    // offsets count as different names.
    struct Prop {
        uint32_t kind, nameOffset;
        const char* name;
        const char* value;
    };
    std::vector<Prop> props;
    // Each property is three words, 12 bytes: kind, name offset, value offset. ReadLayerRecord has
    // already bounded the count, so 12 * i stays within 32 bits.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t w[3];
        if (!DataImage_ReadWords(at + 12 * i, w, 3)) return false;
        Prop p{w[0], w[1], nullptr, nullptr};
        if (!Text(w[1], &p.name) || !Text(w[2], &p.value)) return false;
        // Skipped properties are dropped before the runs are counted, so both passes below see the
        // same list. Dropping one can also join its neighbours: A, a skipped B, then A leaves a
        // single run of A.
        if (p.kind > 2) continue;
        if (p.value && (strstr(p.value, ".png") || strstr(p.value, ".jpg"))) continue;
        props.push_back(p);
    }
    int32_t runs = 0;
    // Counts the places where the name changes: A A B A gives 3 runs, and so 3 parameters, two of
    // them named A.
    for (size_t i = 0; i < props.size(); ++i) runs += i == 0 || props[i].nameOffset != props[i - 1].nameOffset;
    // Every way to fail lies above this point, so a false return leaves *out null and nothing to
    // free.
    auto* info = new LayerEffectInfo();
    info->type = CopyText(type);
    // The flag starts out true; ReadLayerRecord clears it for a record of type 6.
    info->singleLayerOnly = true;
    info->paramCount = runs;
    info->params = runs ? new LayerEffectParam[(size_t)runs] : nullptr;
    int32_t param = -1;
    for (size_t i = 0; i < props.size(); ++i) {
        const Prop& p = props[i];
        // This must stay the same test as the one that counted the runs, because param indexes an
        // array of exactly that many entries.
        if (i == 0 || p.nameOffset != props[i - 1].nameOffset) {
            ++param;
            info->params[param].name = CopyText(p.name ? p.name : "");
            // A parameter's kind decides what its values array holds: 4 means owned text pointers,
            // 1 means floats. The first property of the run sets it.
            info->params[param].kind = p.kind == 2 ? 4 : 1;
        }
        LayerEffectParam& q = info->params[param];
        int32_t valueKind = p.kind == 2 ? 4 : 1;
        if (valueKind != q.kind) continue;  // a run mixing texts and numbers keeps its first kind
        // count is in array entries, not properties: a number adds 1 and a colour adds 4, so a run
        // of two colours ends with a count of 8.
        int32_t step = p.kind == 1 ? 4 : 1;
        if (q.kind == 4) {
            // realloc may move the block, so the pointer is stored back into q.values once the new
            // entry is filled.
            auto** texts = static_cast<char**>(realloc(q.values, sizeof(char*) * (size_t)(q.count + 1)));
            texts[q.count] = CopyText(p.value ? p.value : "");
            q.values = texts;
        } else {
            auto* floats = static_cast<float*>(realloc(q.values, sizeof(float) * (size_t)(q.count + step)));
            float* v = floats + q.count;
            // A colour without "#" stays transparent black rather than unset memory.
            for (int32_t k = 0; k < step; ++k) v[k] = 0;
            if (p.kind == 0) {
                double d = 0;
                String_ParseNumber(p.value ? p.value : "", &d);
                v[0] = (float)d;
            } else if (p.value && p.value[0] == '#') {
                // The "#" is swapped for "0x" so the integer parser reads hex, and the bytes are
                // then taken lowest first. "#FF8040C0" gives 0xC0, 0x40, 0x80, 0xFF, that is about
                // 0.753, 0.251, 0.502 and 1.0.
                std::string hex = std::string("0x") + (p.value + 1);
                int64_t n = 0;
                String_ParseInt64(hex.c_str(), &n);
                uint32_t c = (uint32_t)n;
                for (int32_t k = 0; k < 4; ++k) v[k] = (float)((c >> (8 * k)) & 0xFFu) / 255.0f;
            }
            q.values = floats;
        }
        q.count += step;
    }
    *out = info;
    return true;
}

// Takes an element of a kind, gives it the next element id and links it into the record's layer.
template <class T> T* NewRecordElement(CRoom* room, CLayer* layer, int32_t kind)
{
    // The cast is unchecked, so T has to be the element type that belongs to kind. The element is
    // linked before its fields are filled; the callers fill them straight after.
    auto* e = static_cast<T*>(LayerManager::TakeElement(kind));
    e->id = Layer_NextElementId();
    LayerManager::LinkElement(room, layer, e, false);
    return e;
}

// The asset lists of an assets layer: legacy tiles, sprites, sequences, particle systems, texts.
bool ReadAssets(CRoom* room, CLayer* layer, uint32_t content)
{
    // The content starts with five list offsets in the order of the switch cases below. An offset
    // of 0 is an empty list.
    uint32_t lists[5];
    if (!DataImage_ReadWords(content, lists, 5)) return false;
    std::vector<uint32_t> records;
    // Words per record for each list. The largest, 17, is also the size of w below, so a longer
    // record needs both changed.
    constexpr uint32_t kWords[5] = {12, 11, 11, 8, 17};
    for (int list = 0; list < 5; ++list) {
        if (!ReadCountedWords(lists[list], records)) return false;
        for (uint32_t at : records) {
            uint32_t w[17];
            // A false return here leaves the elements linked so far in the layer; ReadLayerRecord
            // frees them when it takes the layer apart.
            if (!DataImage_ReadWords(at, w, kWords[list])) return false;
            const char* name = nullptr;
            // Legacy tile records carry no name: their first word is the x position, so it must
            // not be checked as a text offset.
            if (list != 0 && !Text(w[0], &name)) return false;
            switch (list) {
            case 0: {
                auto* t = NewRecordElement<CLayerTileElement>(room, layer, kLayerElementTile);
                // Positions are signed integers in the record. The cast through int32_t keeps
                // negatives: 0xFFFFFFF0 becomes -16 and not 4294967280.
                t->x = (float)(int32_t)w[0];
                t->y = (float)(int32_t)w[1];
                t->sprite_index = (int32_t)w[2];
                t->xo = (int32_t)w[3];
                t->yo = (int32_t)w[4];
                t->width = (int32_t)w[5];
                t->height = (int32_t)w[6];
                // Words 7 and 8 are read with the record but not used, which is why the scales
                // start at word 9.
                t->image_xscale = F(w[9]);
                t->image_yscale = F(w[10]);
                // One word packs both values: the low 24 bits are the blend colour and the top
                // byte is the alpha. 0x80FFFFFF gives colour 0xFFFFFF and alpha 128/255, about
                // 0.5. The other records below split their colour word the same way.
                t->image_blend = (int32_t)(w[11] & 0xFFFFFFu);
                t->image_alpha = (float)(w[11] >> 24) / 255.0f;
                t->image_angle = 0;
                t->visible = true;
                break;
            }
            case 1: {
                auto* s = NewRecordElement<CLayerSpriteElement>(room, layer, kLayerElementSprite);
                // The name points into the data image and is not copied, so the element must not
                // be marked as owning it.
                s->name = name;
                s->sprite_index = (int32_t)w[1];
                s->x = (float)(int32_t)w[2];
                s->y = (float)(int32_t)w[3];
                s->image_xscale = F(w[4]);
                s->image_yscale = F(w[5]);
                s->image_blend = (int32_t)(w[6] & 0xFFFFFFu);
                s->image_alpha = (float)(w[6] >> 24) / 255.0f;
                s->image_speed = F(w[7]);
                s->speed_type = (int32_t)w[8];
                // Both the shown image and the running frame position start from the same word.
                s->image_index = s->framePos = F(w[9]);
                s->image_angle = F(w[10]);
                break;
            }
            case 2: {
                auto* s = NewRecordElement<CLayerSequenceElement>(room, layer, kLayerElementSequence);
                s->name = name;
                s->seq_id = (int32_t)w[1];
                s->x = (float)(int32_t)w[2];
                s->y = (float)(int32_t)w[3];
                s->image_xscale = F(w[4]);
                s->image_yscale = F(w[5]);
                s->image_blend = (int32_t)(w[6] & 0xFFFFFFu);
                s->image_alpha = (float)(w[6] >> 24) / 255.0f;
                s->image_speed = F(w[7]);
                s->speedType = (int32_t)w[8];
                s->head_position = F(w[9]);
                s->image_angle = F(w[10]);
                break;
            }
            case 3: {
                auto* p = NewRecordElement<CLayerParticleElement>(room, layer, kLayerElementParticle);
                p->name = name;
                p->psAsset = (int32_t)w[1];
                // The record names only a particle asset, so the system index starts at -1.
                p->ps = -1;
                p->x = (float)(int32_t)w[2];
                p->y = (float)(int32_t)w[3];
                p->xscale = F(w[4]);
                p->yscale = F(w[5]);
                p->blend = (int32_t)(w[6] & 0xFFFFFFu);
                p->alpha = (float)(w[6] >> 24) / 255.0f;
                p->angle = F(w[7]);
                break;
            }
            default: {
                const char* text = nullptr;
                // The text offset is checked before an element is taken, so a bad one adds no
                // half-filled element to the layer.
                if (!Text(w[10], &text)) return false;
                auto* t = NewRecordElement<CLayerTextElement>(room, layer, kLayerElementText);
                t->name = name;
                t->x = (float)(int32_t)w[1];
                t->y = (float)(int32_t)w[2];
                t->font_index = (int32_t)w[3];
                t->xscale = F(w[4]);
                t->yscale = F(w[5]);
                t->angle = F(w[6]);
                t->blend = (int32_t)(w[7] & 0xFFFFFFu);
                t->alpha = (float)(w[7] >> 24) / 255.0f;
                t->xorigin = F(w[8]);
                t->yorigin = F(w[9]);
                // The text stays in the data image. CopyElement shares the pointer as long as
                // ownsText is not set.
                t->text = const_cast<char*>(text);
                t->alignment = w[11];
                t->char_spacing = F(w[12]);
                t->line_spacing = F(w[13]);
                t->frame_width = F(w[14]);
                t->frame_height = F(w[15]);
                t->wrap = w[16] != 0;
                break;
            }
            }
        }
    }
    return true;
}

// Reads one layer record into a new layer of the room record; false (the layer and what it held
// given back) when anything lies outside the image.
bool ReadLayerRecord(CRoom* room, uint32_t at)
{
    uint32_t w[12];
    // A record is a fixed header of 12 words (48 bytes), then the effect properties, then content
    // whose layout depends on the type word.
    if (!DataImage_ReadWords(at, w, 12)) return false;
    const char* name = nullptr;
    if (!Text(w[0], &name)) return false;
    uint32_t properties = w[11];
    // Where the content starts, in 64 bits so the sum cannot wrap. A record at 1000 with 2
    // properties has its content at 1000 + 48 + 24 = 1072.
    uint64_t content = at + 48ull + 12ull * properties;
    // The property limit keeps 12 * properties inside 32 bits (0x10000000 * 12 is 0xC0000000), and
    // the last test makes the later narrowing of content to uint32_t lossless.
    if (properties > 0x10000000u || !DataImage_Has(at + 48, 12ull * properties) || content > 0xFFFFFFFFull)
        return false;
    // Layers are looked up by id, so two with one id in a room could not be told apart. The test
    // comes before a layer is taken, so there is nothing to give back.
    if (LayerManager::GetLayerFromID(room, (int32_t)w[1])) {
        KZ_ERROR_PRINTF("Room layer record at offset %u repeats layer id %d\n", at, (int32_t)w[1]);
        return false;
    }
    // From here on a failure must set ok to false and fall through to the clean-up at the end. An
    // early return would leave a half-read layer in the room.
    CLayer* layer = LayerManager::TakeLayer();
    layer->name = const_cast<char*>(name);
    layer->id = (int32_t)w[1];
    int32_t type = (int32_t)w[2];
    layer->depth = (int32_t)w[3];
    layer->xoffset = F(w[4]);
    layer->yoffset = F(w[5]);
    layer->hspeed = F(w[6]);
    layer->vspeed = F(w[7]);
    layer->visible = w[8] != 0;
    layer->effectEnabled = layer->effectToBeEnabled = w[9] != 0;
    // The layer is in the room while its elements are read, so that they enter its maps.
    LayerManager::InsertLayer(room, layer);
    bool ok = ReadEffectInfo(w[10], at + 48, properties, &layer->effectInfo);
    uint32_t c = (uint32_t)content;
    // Type 1 is a background, 2 instances, 3 assets, 4 a tilemap and 6 an effect layer. For other
    // types no content is read, and the layer is kept without elements.
    if (ok && type == 1) {
        uint32_t b[10];
        ok = DataImage_ReadWords(c, b, 10);
        if (ok) {
            auto* e = NewRecordElement<CLayerBackgroundElement>(room, layer, kLayerElementBackground);
            auto* bg = new LayerBackground();
            bg->visible = b[0] != 0;
            bg->foreground = b[1] != 0;
            bg->sprite_index = (int32_t)b[2];
            bg->htiled = b[3] != 0;
            bg->vtiled = b[4] != 0;
            bg->stretch = b[5] != 0;
            bg->blendColour = (int32_t)(b[6] & 0xFFFFFFu);
            bg->blendAlpha = (float)(b[6] >> 24) / 255.0f;
            bg->image_index = F(b[7]);
            bg->image_speed = F(b[8]);
            bg->speed_type = (int32_t)b[9];
            e->background = bg;
            e->name = name;
        }
    } else if (ok && type == 2) {
        std::vector<uint32_t> ids;
        ok = ReadCountedWords(c, ids);
        for (size_t k = 0; ok && k < ids.size(); ++k) {
            auto* e = static_cast<CLayerInstanceElement*>(LayerManager::TakeElement(kLayerElementInstance));
            // inst_id is set before the element is linked, unlike in NewRecordElement, so it is
            // already in place when LinkElement runs. The id is taken as it stands; no instance is
            // looked up in this loop.
            e->inst_id = (int32_t)ids[k];
            e->id = Layer_NextElementId();
            LayerManager::LinkElement(room, layer, e, false);
        }
    } else if (ok && type == 3) {
        ok = ReadAssets(room, layer, c);
    } else if (ok && type == 4) {
        uint32_t t[3];
        ok = DataImage_ReadWords(c, t, 3);
        int32_t tileset = (int32_t)t[0], width = (int32_t)t[1], height = (int32_t)t[2];
        // A negative tileset is not an error: the layer is kept and simply gets no tilemap
        // element.
        if (ok && tileset >= 0) {
            uint64_t left = (uint64_t)DataImage_Size() - (c + 12ull);
            // The product of a negative size is meaningless here, but the condition below tests
            // the signs before it uses cells. Two non-negative 32-bit sizes cannot overflow 64
            // bits.
            uint64_t cells = (uint64_t)(int64_t)width * (uint64_t)(int64_t)height;
            // The packed length is not known, so the size is held against the most cells the rest
            // of the image could yield. With 50 bytes left that is 50 / 5 * 128 + 127 = 1407, so
            // 40 x 40 = 1600 cells is refused. The INT32_MAX / 4 limit keeps the unpacked byte
            // size within an int32_t.
            if (width < 0 || height < 0 || c + 12ull > DataImage_Size() || (width && height && cells > MostCellsIn(left)) ||
                cells > (uint64_t)INT32_MAX / 4) {
                KZ_ERROR_PRINTF("Room layer record at offset %u: a tilemap of %d x %d cells does not fit the data file\n",
                                at, width, height);
                ok = false;
            } else {
                auto* e = NewRecordElement<CLayerTilemapElement>(room, layer, kLayerElementTilemap);
                e->tileset_index = tileset;
                e->width = width;
                e->height = height;
                // The tiles pointer refers to the packed stream inside the image, not to plain
                // cells. An element with tiles but without ownsTiles is therefore still packed,
                // and CopyElement relies on that to choose between unpacking and copying.
                e->tiles = reinterpret_cast<uint32_t*>(DataImage_Start() + c + 12);
                e->name = name;
            }
        }
    } else if (ok && type == 6) {
        // Such a record adds no elements. Only its effect matters, and it is no longer limited to
        // a single layer.
        if (layer->effectInfo) layer->effectInfo->singleLayerOnly = false;
    }
    if (!ok) {
        // Taken apart without destroying anything its instance elements name.
        while (CLayerElementBase* e = layer->elements.first) LayerManager::FreeElement(room, layer, e, false);
        // The layer was inserted into the room before its content was read, so it has to leave the
        // room's list before it is given back.
        UnlinkLayer(room->layers, layer);
        CLayer::Destroy(layer, false);
        LayerManager::GiveLayer(layer);
        return false;
    }
    // Reached only for a record that was kept, so the id of a refused record has no influence
    // here.
    Layer_RaiseDataLayerId(layer->id);
    return true;
}

// The name of a copied element: shared unless the source owns it.
void CopyName(CLayerElementBase* to, const CLayerElementBase* from)
{
    // An owned name is duplicated so that source and copy can each free their own. A name that is
    // not owned, such as one in the data image, is shared.
    to->ownsName = from->ownsName;
    to->name = from->ownsName ? CopyText(from->name) : from->name;
}

// A copy of one record element of a kind the running room keeps; null for what is not copied.
CLayerElementBase* CopyElement(const CLayerElementBase* e)
{
    // The copy is returned unlinked and without the source's id; Room_CopyLayers sets the id and
    // links it.
    switch (e->type) {
    case kLayerElementBackground: {
        auto* from = static_cast<const CLayerBackgroundElement*>(e);
        if (!from->background) return nullptr;
        auto* to = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(e->type));
        // The copy gets its own LayerBackground, so a change made in the running room does not
        // reach the room record.
        to->background = new LayerBackground(*from->background);
        CopyName(to, from);
        return to;
    }
    case kLayerElementInstance: {
        auto* to = static_cast<CLayerInstanceElement*>(LayerManager::TakeElement(e->type));
        // Only the instance id is carried over, not any other state of the source element.
        to->inst_id = static_cast<const CLayerInstanceElement*>(e)->inst_id;
        return to;
    }
    case kLayerElementOldTilemap: {
        auto* from = static_cast<const CLayerOldTilemapElement*>(e);
        // An old tilemap with neither tile records nor blocks has nothing to show, so it is
        // dropped.
        if (!from->tileData && !from->blocks.first) return nullptr;
        auto* to = static_cast<CLayerOldTilemapElement*>(LayerManager::TakeElement(e->type));
        if (from->tileData) {
            // The records are copied by value into a new table; sharing the table would tie the
            // room record to the running room.
            to->tileData = LegacyTileTable_Create(from->tileData->count);
            for (int32_t i = 0; i < from->tileData->count; ++i) *to->tileData->records[i] = *from->tileData->records[i];
        }
        to->tileCount = from->tileCount;
        // Each block is appended at the tail, so the copy keeps the order of the source's list.
        // All links are set anew, because the source's next and prev point into its own list.
        for (const LegacyTileBlock* b = from->blocks.first; b; b = b->next) {
            LegacyTileBlock* copy = TakeBlock();
            memcpy(copy->tiles, b->tiles, sizeof(b->tiles));
            copy->used = b->used;
            copy->next = nullptr;
            copy->prev = to->blocks.last;
            if (to->blocks.last) to->blocks.last->next = copy;
            else to->blocks.first = copy;
            to->blocks.last = copy;
            ++to->blocks.count;
        }
        // A copy that received blocks is marked as realised whatever the source's own flag says.
        if (from->blocks.first) to->realised = true;
        CopyName(to, from);
        return to;
    }
    case kLayerElementSprite: {
        auto* from = static_cast<const CLayerSpriteElement*>(e);
        auto* to = static_cast<CLayerSpriteElement*>(LayerManager::TakeElement(e->type));
        to->sprite_index = from->sprite_index;
        to->image_index = from->image_index;
        // framePos is taken from image_index, not from the source's framePos, so the copy starts
        // at the image it shows.
        to->framePos = from->image_index;
        to->image_speed = from->image_speed;
        to->speed_type = from->speed_type;
        to->image_xscale = from->image_xscale;
        to->image_yscale = from->image_yscale;
        to->image_angle = from->image_angle;
        to->image_blend = from->image_blend;
        to->image_alpha = from->image_alpha;
        to->x = from->x;
        to->y = from->y;
        CopyName(to, from);
        return to;
    }
    case kLayerElementTilemap: {
        auto* from = static_cast<const CLayerTilemapElement*>(e);
        auto* to = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(e->type));
        to->tileset_index = from->tileset_index;
        to->x = from->x;
        to->y = from->y;
        to->frame = from->frame;
        CopyName(to, from);
        // A negative size counts as 0, so two negative sizes cannot multiply into a positive cell
        // count.
        int64_t cells = (int64_t)(from->width > 0 ? from->width : 0) * (int64_t)(from->height > 0 ? from->height : 0);
        // The array is zeroed because a packed stream may end early; cells it does not reach then
        // stay 0 rather than hold leftover memory.
        uint32_t* tiles = cells > 0 && cells <= (int64_t)INT32_MAX / 4
                              ? static_cast<uint32_t*>(calloc((size_t)cells, sizeof(uint32_t)))
                              : nullptr;
        if (tiles && from->tiles) {
            // Tiles the source does not own are the packed stream in the data image; owned ones
            // are plain cells that can be copied as a block.
            if (!from->ownsTiles) Tilemap_UnpackCells(from->tiles, tiles, (int32_t)cells);
            else memcpy(tiles, from->tiles, sizeof(uint32_t) * (size_t)cells);
        }
        to->tiles = tiles;
        to->ownsTiles = tiles != nullptr;
        // Without an array the size becomes 0 x 0, so code that walks width * height never meets a
        // null array with cells to visit.
        to->width = tiles ? from->width : 0;
        to->height = tiles ? from->height : 0;
        return to;
    }
    case kLayerElementParticle: {
        auto* from = static_cast<const CLayerParticleElement*>(e);
        auto* to = static_cast<CLayerParticleElement*>(LayerManager::TakeElement(e->type));
        to->ps = from->ps;
        to->psAsset = from->psAsset;
        to->xscale = from->xscale;
        to->yscale = from->yscale;
        to->angle = from->angle;
        to->blend = from->blend;
        to->alpha = from->alpha;
        to->x = from->x;
        to->y = from->y;
        CopyName(to, from);
        return to;
    }
    case kLayerElementTile: {
        auto* to = static_cast<CLayerTileElement*>(LayerManager::TakeElement(e->type));
        // The whole element is assigned at once, which would also overwrite the base part with the
        // source's links and id. The base is saved first and put back, so the copy does not point
        // into the source layer's list.
        CLayerElementBase header = *to;
        *to = *static_cast<const CLayerTileElement*>(e);
        *static_cast<CLayerElementBase*>(to) = header;
        CopyName(to, e);
        return to;
    }
    case kLayerElementSequence: {
        auto* from = static_cast<const CLayerSequenceElement*>(e);
        auto* to = static_cast<CLayerSequenceElement*>(LayerManager::TakeElement(e->type));
        to->seq_id = from->seq_id;
        to->instanceIndex = from->instanceIndex;
        to->image_speed = from->image_speed;
        to->speedType = from->speedType;
        to->image_xscale = from->image_xscale;
        to->image_yscale = from->image_yscale;
        to->image_angle = from->image_angle;
        to->image_blend = from->image_blend;
        to->image_alpha = from->image_alpha;
        to->x = from->x;
        to->y = from->y;
        to->head_position = from->head_position;
        CopyName(to, from);
        return to;
    }
    case kLayerElementText: {
        auto* to = static_cast<CLayerTextElement*>(LayerManager::TakeElement(e->type));
        CLayerElementBase header = *to;
        *to = *static_cast<const CLayerTextElement*>(e);
        *static_cast<CLayerElementBase*>(to) = header;
        auto* from = static_cast<const CLayerTextElement*>(e);
        // The assignment above copied the source's text pointer. An owned text must be replaced by
        // a duplicate, or both elements would free the same memory.
        to->text = from->ownsText ? CopyText(from->text) : from->text;
        to->ownsText = from->ownsText && to->text;
        CopyName(to, e);
        return to;
    }
    // Other kinds are not copied; Room_CopyLayers skips the null.
    default: return nullptr;
    }
}

// ---- saved layers ----

// Reads that leave the value untouched and answer false on a failed or non-numeric read. An f32
// may be infinite or not a number: the layer and element floats are the script's to set, the
// writer writes them as they are, and the game load's check passes them, so refusing one here
// would fail a load after the check had let it through.
bool ReadNumber(IBuffer* b, int type, double* out)
{
    RValue r;
    if (b->Read(type, &r) != 0) return false;
    bool ok = true;
    // Whole numbers are widened to double. Every 32-bit integer fits a double exactly, so nothing
    // is lost for S32 and U32 reads.
    if (RValue_Kind(&r) == VALUE_REAL) *out = r.val;
    else if (RValue_Kind(&r) == VALUE_INT32) *out = r.v32;
    else if (RValue_Kind(&r) == VALUE_INT64) *out = (double)r.v64;
    else ok = false;
    // Freed for every kind, since a value that is not a number may hold something that needs
    // releasing.
    RValue_Free(&r);
    // Integer types must be finite because the callers cast the result to an integer, which is
    // undefined for infinity and not-a-number.
    return ok && (type == eBuffer_F32 || std::isfinite(*out));
}

// A missing name is saved as this one-character text, as every text of the save game is.
constexpr const char* kSavedMissingText = "\x04";

// Reads saved fields one after another with a sticky error: after the first failure each read
// returns 0 or null without touching the buffer. Callers can read a whole group of fields and test
// ok once afterwards.
struct CSavedReader {
    IBuffer* b;
    bool ok = true;
    int32_t S32()
    {
        double v = 0;
        if (ok && !ReadNumber(b, eBuffer_S32, &v)) ok = false;
        return ok ? (int32_t)v : 0;
    }
    uint32_t U32()
    {
        double v = 0;
        if (ok && !ReadNumber(b, eBuffer_U32, &v)) ok = false;
        return ok ? (uint32_t)(int64_t)v : 0;
    }
    float F32()
    {
        double v = 0;
        if (ok && !ReadNumber(b, eBuffer_F32, &v)) ok = false;
        return ok ? (float)v : 0;
    }
    // An owned copy, null for a failed read.
    char* Str()
    {
        if (!ok) return nullptr;
        char* t = b->ReadString();
        if (!t) {
            ok = false;
            return nullptr;
        }
        // The placeholder for a missing text comes back as null with ok still true, so a null
        // result alone does not mean failure; only ok tells the two apart.
        char* copy = std::strcmp(t, kSavedMissingText) == 0 ? nullptr : CopyText(t);
        // The buffer's string is released with KZ_FREE, while the returned copy belongs to the
        // caller, who releases it with free.
        KZ_FREE(t);
        return copy;
    }
    // A count that cannot be negative, nor more than the bytes left could hold at minBytes each.
    int32_t Count(int64_t minBytes)
    {
        int32_t n = S32();
        // With 100 bytes left and 52 bytes per element, a count of 1 passes and a count of 2 needs
        // 104 and fails. This stops a corrupt count before the loop starts taking elements.
        if (ok && (n < 0 || (int64_t)n * minBytes > BytesLeft())) ok = false;
        return ok ? n : 0;
    }
    int64_t BytesLeft() const
    {
        // A wrap buffer can go on reading from its start, so the position does not limit what is
        // left and the whole used size is the bound.
        return b->Type() == eBuffer_Wrap ? (int64_t)b->UsedSize() : (int64_t)b->UsedSize() - b->Tell();
    }
};

// Writes the fields that CSavedReader reads back. A failed write only clears ok and later writes
// still run, so the result counts only once the last field is written.
struct CSavedWriter {
    IBuffer* b;
    bool ok = true;
    void Num(int type, double v)
    {
        RValue r;
        RValue_InitReal(&r, v);
        if (b->Write(type, &r) != 0) ok = false;
    }
    void S32(int32_t v) { Num(eBuffer_S32, (double)v); }
    void U32(uint32_t v) { Num(eBuffer_U32, (double)v); }
    void F32(float v) { Num(eBuffer_F32, (double)v); }
    void Str(const char* text)
    {
        RValue r;
        RValue_InitString(&r, text ? text : kSavedMissingText);
        if (b->Write(eBuffer_String, &r) != 0) ok = false;
        RValue_Free(&r);
    }
};

// A saved script value: the script number, -1 for a method (or nothing).
int32_t SavedScript(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    // The fraction is cut off, so 12.7 saves as 12. A value that is not finite becomes -1, because
    // casting it to an integer would be undefined.
    case VALUE_BOOL: return std::isfinite(v->val) ? (int32_t)v->val : -1;
    case VALUE_INT32: return v->v32;
    case VALUE_INT64: return (int32_t)v->v64;
    // A reference keeps its number in the low 32 bits: 0x0000000500000007 is saved as 7.
    case VALUE_REF: return (int32_t)(uint32_t)(uint64_t)v->v64;
    default: return -1;
    }
}

// For elements not yet linked into a layer, which can go straight back to LayerManager. Linked
// ones need FreeElement, as in ReadLayerRecord.
void GiveAll(std::vector<CLayerElementBase*>& elements)
{
    for (CLayerElementBase* e : elements) LayerManager::GiveElement(e);
    elements.clear();
}

}  // namespace

// ---- packed cells -----------------------------------------------------------------------------------

int32_t Tilemap_UnpackCells(const uint8_t* packed, uint64_t available, uint32_t* out, int32_t expected)
{
    int32_t produced = 0;
    uint64_t at = 0;
    if (expected < 0) expected = 0;
    // Every pass consumes at least the header byte, so the loop ends even on a stream of zero
    // headers, which produce no cells. A null stream produces nothing.
    while (produced < expected && packed && at < available) {
        uint8_t h = packed[at++];
        // With the top bit set, one word repeats (h & 0x7F) + 1 times, 1 to 128 cells; with it
        // clear, h separate words follow, 0 to 127. So 0x83 and one word give 4 equal cells in 5
        // bytes, and 0x02 and two words give 2 cells in 9 bytes.
        if (h & 0x80) {
            if (available - at < 4) break;
            uint32_t word = ReadLE32(packed + at);
            at += 4;
            int32_t n = (h & 0x7F) + 1;
            // A run that goes past the expected count is cut off there, so out needs room for
            // expected cells and no more.
            for (int32_t k = 0; k < n && produced < expected; ++k) out[produced++] = word;
        } else {
            int32_t n = h & 0x7F;
            for (int32_t k = 0; k < n && produced < expected; ++k) {
                if (available - at < 4) {
                    // The break only leaves the inner loop; moving at to the end is what stops the
                    // outer one from reading the leftover bytes as a new header.
                    at = available;
                    break;
                }
                out[produced++] = ReadLE32(packed + at);
                at += 4;
            }
        }
    }
    // A short stream is logged and not treated as an error. The cells after produced are left
    // untouched, so the caller should pass a zeroed array, as CopyElement does.
    if (produced != expected)
        KZ_DEBUG_PRINTF("size mismatch got %d expected %d - sz=%d\n", produced, expected, expected - produced);
    return produced;
}

int32_t Tilemap_UnpackCells(const uint32_t* packed, uint32_t* out, int32_t expected)
{
    const auto* p = reinterpret_cast<const uint8_t*>(packed);
    // The stream carries no length of its own, so it may run up to the end of the image. A pointer
    // outside the image gets 0 bytes, and nothing is read through it.
    uint64_t available = Wad_ContainsPointer(p) ? (uint64_t)(DataImage_Start() + DataImage_Size() - p) : 0;
    return Tilemap_UnpackCells(p, available, out, expected);
}

// ---- room records -----------------------------------------------------------------------------------

bool Room_ReadLayers(CRoom* room, uint32_t listOffset)
{
    // No room or no list is a success: the room simply has no layers to read.
    if (!room || listOffset == 0) return true;
    LayerManager::Startup();
    std::vector<uint32_t> records;
    if (!ReadCountedWords(listOffset, records)) {
        KZ_ERROR_PRINTF("Room layer list at offset %u lies outside the data file\n", listOffset);
        return false;
    }
    // Reading stops at the first bad record. Only that record's layer is taken apart; layers read
    // before it are still in the room when false is returned.
    for (uint32_t at : records) {
        if (!ReadLayerRecord(room, at)) {
            KZ_ERROR_PRINTF("Room layer record at offset %u lies outside the data file\n", at);
            return false;
        }
    }
    return true;
}

void Room_CopyLayers(CRoom* d, CRoom* s)
{
    // Copying a room onto itself must be stopped here, since the next step destroys the target's
    // layers and with them the source.
    if (!d || !s || d == s) return;
    // The copies keep the ids of their source layers, so the old layers have to go first or ids
    // could clash.
    LayerManager::DestroyAllLayers(d);
    CRoom::ClearFxLayers(d);
    for (CLayer* from = s->layers.first; from; from = from->next) {
        CLayer* layer = LayerManager::TakeLayer();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->kind = from->kind;
        layer->xoffset = from->xoffset;
        layer->yoffset = from->yoffset;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        CLayer::SetBeginScript(layer, &from->beginScript);
        CLayer::SetEndScript(layer, &from->endScript);
        layer->effectEnabled = from->effectEnabled;
        layer->effectToBeEnabled = from->effectToBeEnabled;
        Layer_SetFX(layer, &from->effect);
        layer->shaderID = from->shaderID;
        // The test looks at the new layer's effect after Layer_SetFX, and only an effect object
        // puts the layer's id on the room's effect list.
        if (RValue_Kind(&layer->effect) == VALUE_OBJECT) CRoom::AddFxLayer(d, layer->id);
        layer->effectInfo = LayerEffectInfo_Copy(from->effectInfo);
        if (CLayer::HasBeginScript(layer) || CLayer::HasEndScript(layer)) LayerManager::EnsureScriptInstance();
        layer->name = from->ownsName ? CopyText(from->name) : from->name;
        layer->ownsName = from->ownsName && layer->name;
        for (CLayerElementBase* e = from->elements.first; e; e = e->next) {
            CLayerElementBase* copy = CopyElement(e);
            if (!copy) continue;
            // The element keeps the id it got in the room record instead of a new one, so an id
            // refers to the same element in both rooms. It is set before LinkElement, which enters
            // the element into the layer's maps.
            copy->id = e->id;
            LayerManager::LinkElement(d, layer, copy, false);
        }
        // Layers are appended in the order of the source list, which keeps that order in the copy.
        AppendLayer(d->layers, layer);
    }
}

// ---- saved layers -----------------------------------------------------------------------------------

bool CLayer::Serialise(const CLayer* l, IBuffer* buffer)
{
    if (!l || !buffer) return false;
    // The order of fields here is the format: layer fields, then a count and the elements for
    // backgrounds, tilemaps, sprites and legacy tiles. Room_ReadSavedLayer must read exactly the
    // same sequence, so a change to one needs the same change to the other. Elements of other
    // kinds are not written.
    CSavedWriter w{buffer};
    w.S32(l->id);
    w.Str(l->name);
    w.S32(l->depth);
    w.F32(l->xoffset);
    w.F32(l->yoffset);
    w.F32(l->hspeed);
    w.F32(l->vspeed);
    w.S32(l->visible ? 1 : 0);
    w.S32(l->dynamic ? 1 : 0);
    w.S32(SavedScript(&l->beginScript));
    w.S32(SavedScript(&l->endScript));
    // An effect is saved only as a number. Undefined gives -1, and so does an effect object,
    // because SavedScript returns -1 for kinds it does not list.
    w.S32(RValue_Kind(&l->effect) == VALUE_UNDEFINED ? -1 : SavedScript(&l->effect));
    w.S32(l->shaderID);
    // The reader needs each count before the elements, so the list is walked once to count and
    // again to write. Both walks must pick elements by the same type test.
    auto count = [l](int32_t kind) {
        int32_t n = 0;
        for (const CLayerElementBase* e = l->elements.first; e; e = e->next) n += e->type == kind;
        return n;
    };
    w.S32(count(kLayerElementBackground));
    for (const CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementBackground) continue;
        // A background element without data still writes a full set of default fields, because it
        // was included in the count.
        LayerBackground none;
        const LayerBackground* b = static_cast<const CLayerBackgroundElement*>(e)->background;
        if (!b) b = &none;
        w.S32(b->visible);
        w.S32(b->foreground);
        w.S32(b->sprite_index);
        w.S32(b->htiled);
        w.S32(b->vtiled);
        w.F32(b->xscale);
        w.F32(b->yscale);
        w.S32(b->stretch);
        w.S32(b->blendColour);
        w.F32(b->blendAlpha);
        w.F32(b->image_index);
        w.F32(b->image_speed);
        w.S32(b->speed_type);
    }
    w.S32(count(kLayerElementTilemap));
    for (const CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementTilemap) continue;
        auto* t = const_cast<CLayerTilemapElement*>(static_cast<const CLayerTilemapElement*>(e));
        // The cells must be unpacked before the size is written, as the lines below read tiles,
        // width and height. Unpacking changes the element, hence the const_cast.
        LayerManager::UnpackTilemapCells(t);
        w.S32(t->tileset_index);
        w.Str(t->name);
        w.F32(t->x);
        w.F32(t->y);
        // Without cells the size is saved as 0 x 0, so the reader expects no cells to follow.
        w.S32(t->tiles ? t->width : 0);
        w.S32(t->tiles ? t->height : 0);
        w.F32(t->frame);
        if (t->tiles) {
            int64_t cells = (int64_t)t->width * t->height;
            for (int64_t k = 0; k < cells && w.ok; ++k) w.U32(t->tiles[k]);
        }
        // Written after the cells, and also when there are none, so its place depends on the saved
        // size.
        w.U32(t->data_mask);
    }
    w.S32(count(kLayerElementSprite));
    for (const CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementSprite) continue;
        auto* s = static_cast<const CLayerSpriteElement*>(e);
        // Ten numbers of four bytes each, matching the 10 * 4 that the reader passes to Count. The
        // sprite's name is not saved.
        w.S32(s->sprite_index);
        w.F32(s->image_speed);
        w.S32(s->speed_type);
        w.F32(s->image_xscale);
        w.F32(s->image_yscale);
        w.F32(s->image_angle);
        w.U32((uint32_t)s->image_blend);
        w.F32(s->image_alpha);
        w.F32(s->x);
        w.F32(s->y);
    }
    w.S32(count(kLayerElementTile));
    for (const CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (e->type != kLayerElementTile) continue;
        auto* t = static_cast<const CLayerTileElement*>(e);
        // Thirteen numbers of four bytes each, matching the reader's 13 * 4.
        w.S32(t->visible);
        w.S32(t->sprite_index);
        w.F32(t->x);
        w.F32(t->y);
        w.S32(t->width);
        w.S32(t->height);
        w.F32(t->image_xscale);
        w.F32(t->image_yscale);
        w.F32(t->image_angle);
        w.U32((uint32_t)t->image_blend);
        w.F32(t->image_alpha);
        w.S32(t->xo);
        w.S32(t->yo);
    }
    return w.ok;
}

// Everything is read before anything is kept: a truncated or malformed stream leaves the room as it
// was. A tilemap's cells must fit in the bytes left in the buffer.
bool Room_ReadSavedLayer(CRoom* room, IBuffer* b)
{
    CSavedReader r{b};
    int32_t id = r.S32();
    // The name is held by a unique_ptr so that a failed load frees it; it is released to the layer
    // only once the load is certain.
    std::unique_ptr<char, decltype(&free)> name(r.Str(), &free);
    int32_t depth = r.S32();
    // Variables in one declaration are initialised from left to right, so these reads follow the
    // order in which Serialise wrote the fields.
    float xoffset = r.F32(), yoffset = r.F32(), hspeed = r.F32(), vspeed = r.F32();
    bool visible = r.S32() != 0;
    bool dynamic = r.S32() != 0;
    int32_t begin = r.S32(), end = r.S32(), effect = r.S32(), shader = r.S32();
    std::vector<CLayerElementBase*> elements;
    // 52 bytes is the saved size of one background: 13 numbers of four bytes.
    int32_t n = r.Count(13 * 4);
    for (int32_t k = 0; k < n && r.ok; ++k) {
        auto* bg = new LayerBackground();
        bg->visible = r.S32() != 0;
        bg->foreground = r.S32() != 0;
        bg->sprite_index = r.S32();
        bg->htiled = r.S32() != 0;
        bg->vtiled = r.S32() != 0;
        bg->xscale = r.F32();
        bg->yscale = r.F32();
        bg->stretch = r.S32() != 0;
        bg->blendColour = r.S32();
        bg->blendAlpha = r.F32();
        bg->image_index = r.F32();
        bg->image_speed = r.F32();
        bg->speed_type = r.S32();
        auto* e = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
        e->background = bg;
        elements.push_back(e);
    }
    n = r.Count(8 * 4);
    for (int32_t k = 0; k < n && r.ok; ++k) {
        auto* t = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
        // The element joins the list before its fields are read, so GiveAll also returns one whose
        // reading failed halfway.
        elements.push_back(t);
        t->tileset_index = r.S32();
        t->name = r.Str();
        t->ownsName = t->name != nullptr;
        t->x = r.F32();
        t->y = r.F32();
        int32_t width = r.S32(), height = r.S32();
        t->frame = r.F32();
        int64_t cells = (int64_t)width * (int64_t)height;
        // The count is bounded before it is scaled: the product of two int sizes, times the four
        // bytes of a cell, can overflow int64_t.
        if (!r.ok || width < 0 || height < 0 || cells > (int64_t)INT32_MAX / 4 || cells * 4 > r.BytesLeft()) {
            // The element is left with no size and no cells from this stream, and is given back
            // with the others below.
            r.ok = false;
            break;
        }
        t->width = width;
        t->height = height;
        t->tiles = cells > 0 ? static_cast<uint32_t*>(calloc((size_t)cells, sizeof(uint32_t))) : nullptr;
        t->ownsTiles = t->tiles != nullptr;
        for (int64_t c = 0; c < cells && r.ok; ++c) t->tiles[c] = r.U32();
        t->data_mask = r.U32();
    }
    n = r.Count(10 * 4);
    for (int32_t k = 0; k < n && r.ok; ++k) {
        auto* s = LayerManager::GetNewSpriteElement();
        elements.push_back(s);
        s->sprite_index = r.S32();
        s->image_speed = r.F32();
        s->speed_type = r.S32();
        s->image_xscale = r.F32();
        s->image_yscale = r.F32();
        s->image_angle = r.F32();
        // Written as unsigned and read as unsigned, so a blend with the top bit set comes back
        // with the same bits.
        s->image_blend = (int32_t)r.U32();
        s->image_alpha = r.F32();
        s->x = r.F32();
        s->y = r.F32();
    }
    n = r.Count(13 * 4);
    for (int32_t k = 0; k < n && r.ok; ++k) {
        auto* t = static_cast<CLayerTileElement*>(LayerManager::TakeElement(kLayerElementTile));
        elements.push_back(t);
        t->visible = r.S32() != 0;
        t->sprite_index = r.S32();
        t->x = r.F32();
        t->y = r.F32();
        t->width = r.S32();
        t->height = r.S32();
        t->image_xscale = r.F32();
        t->image_yscale = r.F32();
        t->image_angle = r.F32();
        t->image_blend = (int32_t)r.U32();
        t->image_alpha = r.F32();
        t->xo = r.S32();
        t->yo = r.S32();
    }
    // With no room, a valid stream is still read to its end and true is returned, so the caller
    // learns whether it is well formed and the buffer has moved past the layer.
    if (!r.ok || !room) {
        GiveAll(elements);
        return r.ok;
    }
    // A layer of the same id the room already has is replaced.
    if (LayerManager::GetLayerFromID(room, id)) LayerManager::DestroyLayer(room, id);
    CLayer* layer = LayerManager::TakeLayer();
    layer->id = id;
    // An empty name is stored as null. In that case the unique_ptr keeps the text and frees it;
    // otherwise the layer takes ownership, and ownsName follows from the result.
    layer->name = name.get() && name.get()[0] ? name.release() : nullptr;
    layer->ownsName = layer->name != nullptr;
    layer->depth = depth;
    layer->xoffset = xoffset;
    layer->yoffset = yoffset;
    layer->hspeed = hspeed;
    layer->vspeed = vspeed;
    layer->visible = visible;
    layer->dynamic = dynamic;
    RValue v;
    // The saved numbers are handed over as reals, with -1 standing for no script.
    RValue_SetReal(&v, begin);
    CLayer::SetBeginScript(layer, &v);
    RValue_SetReal(&v, end);
    CLayer::SetEndScript(layer, &v);
    RValue fx;
    // The full 64 bits are cleared before the 32-bit number is set, so no part of the value is
    // left undefined.
    fx.v64 = 0;
    fx.v32 = effect;
    fx.kind = VALUE_INT32;
    Layer_SetFX(layer, &fx);
    if (CLayer::HasBeginScript(layer) || CLayer::HasEndScript(layer)) LayerManager::EnsureScriptInstance();
    layer->shaderID = shader;
    // The layer goes into the room before its elements are added, as in ReadLayerRecord, so that
    // they can enter the room's maps.
    LayerManager::InsertLayer(room, layer);
    // The stream holds no element ids, so ids from before the save are not restored. The last
    // argument is true only when the layer goes into the running room.
    for (CLayerElementBase* e : elements) LayerManager::AddNewElement(room, layer, e, room == g_RunRoom);
    return true;
}
