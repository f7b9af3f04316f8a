// Reading the UILR chunk into UI layers: layer and panel records become containers over flex panel
// nodes, element records are kept with their order numbers (10, 20, 30 ... across one layer in
// depth-first record order). Every offset is checked against the file image; a layer whose records
// do not fit is refused with a console line and the others load.
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/datafile/DataImage.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/ui/UILayer.h"
#include "runner/ui/UILayer_Internal.h"
#include "runner/value/SharedString.h"

using namespace vx::uilayer;

namespace {

constexpr uint32_t kLayerPropsWords = 19;  // 76 bytes
constexpr uint32_t kPanelPropsWords = 50;  // 200 bytes
constexpr uint32_t kFlexWords = 16;        // 64 bytes
constexpr uint32_t kMediaWords = 21;       // sequence and sprite records, 84 bytes
constexpr uint32_t kTextWords = 27;        // 108 bytes
constexpr uint32_t kInstanceWords = 22;    // 88 bytes
// Nesting deeper than this is refused (a chunk whose records point back up would never end).
constexpr int32_t kMaxDepth = 64;
// Records one layer may hold: children lists that name the same record many times would otherwise
// multiply without end.
constexpr int32_t kMaxRecords = 100000;
int32_t s_records = 0;

UILayerList s_layers;
int32_t s_order = 10;
// The instance records and unknown nodes of the layers read, in the chunk's visiting order (the
// debugger's symbols).
std::vector<UILayerDebugInstance> s_debugInstances;

float F(uint32_t w) { return DataImage_WordAsFloat(w); }
int32_t I(uint32_t w) { return int32_t(w); }

struct LoadError {
    std::string text;
};

void ReadFlex(const uint32_t* w, ContainerFlexProperties* p)
{
    p->alignItems = I(w[0]);
    p->flexDirection = I(w[1]);
    p->flexWrap = I(w[2]);
    p->alignContent = I(w[3]);
    p->rowGap = F(w[4]);
    p->columnGap = F(w[5]);
    for (int i = 0; i < 4; ++i) {
        p->padding[i] = F(w[6 + 2 * i]);
        p->paddingUnit[i] = I(w[7 + 2 * i]);
    }
    p->justifyContent = I(w[14]);
    p->layoutDirection = I(w[15]);
}

// A text the file names at an offset; 0 gives null, an offset outside the image fails the layer.
const char* Text(uint32_t offset, const char* what)
{
    const char* text = nullptr;
    if (!DataImage_NameChecked(offset, &text)) throw LoadError{std::string("bad ") + what + " offset"};
    return text;
}

// The five flex flags of a record, from its first word.
void ReadElementFlex(const uint32_t* w, ElementFlexProperties* f)
{
    f->flexVisible = w[0] != 0;
    f->flexAnchor = I(w[1]);
    f->stretchWidth = w[2] != 0;
    f->stretchHeight = w[3] != 0;
    f->tileH = w[4] != 0;
    f->tileV = w[5] != 0;
    f->keepAspect = w[6] != 0;
}

std::unique_ptr<UILayerElement> ReadElement(uint32_t kind, uint32_t at)
{
    uint32_t w[kTextWords];
    if (kind == kNodeSequence || kind == kNodeSprite) {
        if (!DataImage_ReadWords(at, w, kMediaWords)) throw LoadError{"element record outside the file"};
        std::unique_ptr<UILayerElement> made;
        GraphicElementFields* e = nullptr;
        if (kind == kNodeSprite) {
            auto* s = new UILayerSpriteGraphic();
            made.reset(s);
            e = s;
        } else {
            auto* q = new UILayerSequenceGraphic();
            made.reset(q);
            e = q;
        }
        e->name = Text(w[3], "element name");
        e->asset = I(w[4]);
        e->x = float(I(w[5]));
        e->y = float(I(w[6]));
        e->xscale = F(w[7]);
        e->yscale = F(w[8]);
        e->colour = w[9];
        e->imageSpeed = F(w[10]);
        e->speedType = I(w[11]);
        e->imageIndex = F(w[12]);
        e->angle = F(w[13]);
        ReadElementFlex(w + 14, &e->flex);
        return made;
    }
    if (kind == kNodeText) {
        if (!DataImage_ReadWords(at, w, kTextWords)) throw LoadError{"text record outside the file"};
        auto e = std::make_unique<UILayerTextItem>();
        e->name = Text(w[3], "element name");
        e->x = float(I(w[4]));
        e->y = float(I(w[5]));
        e->fontIndex = I(w[6]);
        e->xscale = F(w[7]);
        e->yscale = F(w[8]);
        e->angle = F(w[9]);
        e->colour = w[10];
        e->originX = F(w[11]);
        e->originY = F(w[12]);
        const char* text = Text(w[13], "text");
        if (!text) throw LoadError{"text element without text"};
        e->text = text;
        e->alignment = I(w[14]);
        e->charSpacing = F(w[15]);
        e->lineSpacing = F(w[16]);
        e->frameWidth = F(w[17]);
        e->frameHeight = F(w[18]);
        e->wrap = w[19] != 0;
        ReadElementFlex(w + 20, &e->flex);
        return e;
    }
    if (!DataImage_ReadWords(at, w, kInstanceWords)) throw LoadError{"instance record outside the file"};
    auto e = std::make_unique<UILayerInstance>();
    e->x = float(I(w[3]));
    e->y = float(I(w[4]));
    e->objectIndex = I(w[5]);
    e->instanceIdToUse = I(w[6]);
    // Code ids become code-table positions (the data image itself is not patched).
    e->creationCode = Code_Add(I(w[7]), 0);
    e->preCreateCode = Code_Add(I(w[14]), 0);
    e->xscale = F(w[8]);
    e->yscale = F(w[9]);
    e->imageSpeed = F(w[10]);
    e->imageIndex = float(I(w[11]));
    e->colour = w[12];
    e->angle = F(w[13]);
    ReadElementFlex(w + 15, &e->flex);
    return e;
}

// The children of a layer or panel record at `at` (header: kind, properties, count, offsets).
void ReadChildren(UILayerContainer* c, uint32_t at, int32_t depth)
{
    uint32_t head[3];
    if (!DataImage_ReadWords(at, head, 3)) throw LoadError{"node record outside the file"};
    const uint32_t count = head[2];
    if (!DataImage_Has(at + 12, uint64_t(count) * 4)) throw LoadError{"child list outside the file"};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0, kind = 0;
        DataImage_ReadU32(at + 12 + 4 * i, &offset);
        if (offset == 0) continue;
        if (++s_records > kMaxRecords) throw LoadError{"too many records"};
        if (!DataImage_ReadU32(offset, &kind)) throw LoadError{"child record outside the file"};
        switch (kind) {
        case kNodePanel: UILayer_ReadPanel(c, offset, depth + 1); break;
        case kNodeInstance:
        case kNodeSequence:
        case kNodeSprite:
        case kNodeText: {
            std::unique_ptr<UILayerElement> e = ReadElement(kind, offset);
            e->order = e->authoredOrder = s_order;
            s_order += 10;
            if (auto* inst = dynamic_cast<UILayerInstance*>(e.get()))
                s_debugInstances.push_back({inst->creationCode, inst->objectIndex});
            c->elements.push_back(std::move(e));
            break;
        }
        default:
            KZ_DEBUG_PRINTF("Unexpected node type %d in UILR chunk\n", int32_t(kind));
            s_debugInstances.push_back({-1, -1, true, int32_t(kind)});
            break;
        }
    }
}

} // namespace

void UILayer_ReadPanel(UILayerContainer* parent, uint32_t at, int32_t depth)
{
    if (depth > kMaxDepth) throw LoadError{"panels nested too deep"};
    uint32_t head[2];
    uint32_t w[kPanelPropsWords];
    if (!DataImage_ReadWords(at, head, 2) || head[1] == 0 || !DataImage_ReadWords(head[1], w, kPanelPropsWords))
        throw LoadError{"panel without a property record"};
    const char* name = Text(w[0], "panel name");
    auto* panel = new UILayerFlexPanel();
    panel->node = FlexPanel_CreateNode(panel);
    if (!panel->node) {
        delete panel;
        throw LoadError{"no node for a panel"};
    }
    // From here the node owns the panel.
    FlexPanel_InsertChild(parent->node, panel->node, FlexPanel_GetChildCount(parent->node));
    panel->clipContent = w[21] != 0;
    ReadChildren(panel, at, depth);
    ContainerFlexProperties flex;
    ReadFlex(w + 34, &flex);
    UILayer_ApplyFlex(panel->node, flex);
    if (name) FlexPanel_SetNodeName(panel->node, name);
    // width, height, min width, min height, max width, max height, left, right, top, bottom
    for (int32_t p = 0; p < 10; ++p) UILayer_ApplyPair(panel->node, p, F(w[1 + 2 * p]), I(w[2 + 2 * p]));
    UILayer_ApplyPositionType(panel->node, I(w[22]));
    UILayer_ApplyAlignSelf(panel->node, I(w[23]));
    // margins left, right, top, bottom
    for (int32_t p = 0; p < 4; ++p) UILayer_ApplyPair(panel->node, 10 + p, F(w[24 + 2 * p]), I(w[25 + 2 * p]));
    UILayer_ApplyGrowShrink(panel->node, F(w[32]), F(w[33]));
}

namespace {

UILayer* ReadLayer(uint32_t at)
{
    uint32_t head[2];
    uint32_t w[kLayerPropsWords];
    if (!DataImage_ReadWords(at, head, 2) || head[1] == 0 || !DataImage_ReadWords(head[1], w, kLayerPropsWords))
        throw LoadError{"layer without a property record"};
    const char* name = Text(w[0], "layer name");
    if (!name) throw LoadError{"layer without a name"};
    if (I(w[1]) == 0) throw LoadError{"layer of type 0"};
    auto* layer = new UILayer();
    layer->node = FlexPanel_CreateNode(layer);
    if (!layer->node) {
        delete layer;
        throw LoadError{"no node for a layer"};
    }
    try {
        ReadChildren(layer, at, 0);
    } catch (...) {
        UILayer_Destroy(layer);
        throw;
    }
    ReadFlex(w + 3, layer);
    layer->clipContent = false;
    UILayer_ApplyFlex(layer->node, *layer);
    layer->name = String_Dup(name);
    layer->type = I(w[1]);
    layer->visible = w[2] != 0;
    FlexPanel_SetNodeName(layer->node, name);
    return layer;
}

} // namespace

bool UILayer_LoadChunk(const CChunk& chunk)
{
    uint32_t n = 0;
    if (!chunk.U32(0, &n) || !chunk.Has(4, uint64_t(n) * 4)) {
        KZ_DEBUG_PRINTF("UILR chunk: the layer list does not fit the chunk\n");
        return true;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t offset = 0, kind = 0;
        chunk.U32(4 + 4 * i, &offset);
        if (offset == 0 || !DataImage_ReadU32(offset, &kind) || kind != kNodeLayer) continue;
        s_records = 0;
        const size_t debugMark = s_debugInstances.size();
        try {
            UILayer* layer = ReadLayer(offset);
            s_layers.push_back(layer);
        } catch (const LoadError& e) {
            s_debugInstances.resize(debugMark);
            KZ_DEBUG_PRINTF("UILR chunk: layer %u refused (%s)\n", i, e.text.c_str());
        }
        s_order = 10;
    }
    return true;
}

const UILayerList& UILayer_GetList() { return s_layers; }

const std::vector<UILayerDebugInstance>& UILayer_DebugInstances() { return s_debugInstances; }

void UILayer_Clear()
{
    for (UILayer* l : s_layers) UILayer_Destroy(l);
    s_layers.clear();
    s_debugInstances.clear();
    s_order = 10;
    UILayer_RestartRoomLayers();
}
