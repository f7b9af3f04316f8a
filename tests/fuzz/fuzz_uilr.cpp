// Fuzz target for the UILR reader: the input is a whole data file image; its UILR chunk (found by
// its tag) is read, every UI layer that loads is laid out at a size taken from the input, then all
// are freed. No input may crash, read outside the image or loop on records that point back up.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/flex/FlexPanel.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/ui/UILayer.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_uilr {

namespace {

kztools::SUINode Node(uint32_t kind, std::vector<kztools::SUINode> children = {})
{
    kztools::SUINode n;
    n.kind = kind;
    n.children = std::move(children);
    n.text = "txt";
    n.name = kind == 1 ? "panel" : "";
    n.sizes[0] = {50, 2};
    n.sizes[1] = {20, 1};
    n.clipContent = kind == 1;
    return n;
}

void MakeSeeds(const std::string& folder)
{
    using namespace kztools;
    CGame g;
    g.rooms.resize(1);
    g.rooms[0].name = "rm";
    SUILayer a;
    a.name = "gui";
    a.children = {Node(5), Node(1, {Node(6), Node(1, {Node(3), Node(4)})}), Node(2)};
    a.flex.flexDirection = 2;
    SUILayer b = a;
    b.name = "view";
    b.type = 2;
    b.children.push_back(Node(1, {Node(1, {Node(1)})}));
    g.uiLayers = {a, b};
    fuzzseeds::Write(folder + "/two_layers", DataWin_BuildOrThrow(g));
    g.uiLayers = {a};
    g.uiLayers[0].flex.flexWrap = 7; // out of range: ignored
    fuzzseeds::Write(folder + "/one_layer", DataWin_BuildOrThrow(g));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    fuzzseeds::FromArguments(*argc, *argv, "uilr", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16 || size > (1u << 20)) return 0;
    std::vector<uint8_t> image(data, data + size);
    size_t at = 0;
    for (size_t i = 8; i + 8 <= image.size(); i += 4)
        if (std::memcmp(&image[i], "UILR", 4) == 0) {
            at = i;
            break;
        }
    if (at == 0) return 0;
    DataImage_Set(image.data(), uint32_t(image.size()), false);
    CChunk c;
    c.tag = ChunkTag("UILR");
    uint32_t len = 0;
    std::memcpy(&len, &image[at + 4], 4);
    c.size = uint32_t(std::min<uint64_t>(len, image.size() - at - 8));
    c.data = image.data() + at + 8;
    c.fileOffset = uint32_t(at + 8);
    UILayer_LoadChunk(c);
    const float w = float(data[0]) * 4.0f, h = float(data[1]) * 4.0f;
    for (vx::uilayer::UILayer* l : UILayer_GetList()) l->Layout(vx::uilayer::Rect{0, 0, w, h});
    UILayer_Clear();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_uilr
