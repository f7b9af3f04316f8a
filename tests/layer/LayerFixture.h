// Fixture of the layer tests: the instance fixture (collector, loaded writer-built games, event code
// as test callbacks) with the layer built-ins registered, the debug console recorded, the layer
// services cleared and the process-wide layer state (target room, forced depth) reset.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/layer/Layer.h"
#include "runner/run/Console.h"
#include "tests/function/BuiltinCall.h"
#include "tests/instance/InstFixture.h"

namespace layertest {

class CRecordingConsole : public tagIConsole {
public:
    std::vector<std::string> lines;
    bool Test() override { return true; }
    char* Output(const char* format, ...) override
    {
        char buf[1024];
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        lines.emplace_back(buf);
        return nullptr;
    }
    bool Has(const std::string& text) const
    {
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    }
};

class LayerTest : public insttest::InstTest {
protected:
    CRecordingConsole console;
    tagIConsole* savedConsole = nullptr;

    void SetUp() override
    {
        InstTest::SetUp();
        savedConsole = g_pDebugConsole;
        g_pDebugConsole = &console;
        g_LayerServices = LayerServices();
        LayerManager::SetTargetRoomIndex(-1);
        Layer_SetForcedDepth(false, 0);
        Code_Function_Free();
        LayerManager::RegisterFunctions();
    }

    void TearDown() override
    {
        InstTest::TearDown();
        LayerManager::SetTargetRoomIndex(-1);
        g_LayerServices = LayerServices();
        Code_Function_Free();
        g_pDebugConsole = savedConsole;
    }

    // A room layer of a live room (the current room unless given).
    CLayer* Layer(CRoom* room, int32_t depth, const char* name = nullptr, int32_t kind = kLayerKindRoom)
    {
        return LayerManager::AddLayer(room, depth, name, kind);
    }
    static std::vector<int32_t> LayerIds(const CRoom* r)
    {
        std::vector<int32_t> ids;
        for (CLayer* l = r->layers.first; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const CLayer* l)
    {
        std::vector<int32_t> ids;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) ids.push_back(e->id);
        return ids;
    }
    static std::vector<int32_t> InstanceIds(const CLayer* l)
    {
        std::vector<int32_t> ids;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next)
            if (e->type == kLayerElementInstance) ids.push_back(static_cast<CLayerInstanceElement*>(e)->inst_id);
        return ids;
    }
    // A sprite element added to a layer; returns its id.
    static int32_t AddSprite(CRoom* room, CLayer* layer, int32_t sprite = 0)
    {
        CLayerSpriteElement* s = LayerManager::GetNewSpriteElement();
        s->sprite_index = sprite;
        return LayerManager::AddNewElement(room, layer, s, true);
    }
    static RValue LayerRef(int32_t id)
    {
        RValue v;
        v.flags = 0;
        v.kind = VALUE_REF;
        v.v64 = (int64_t)((uint64_t)0x8000006 << 32 | (uint32_t)id);
        return v;
    }
    // The index of a reference value (its low 32 bits).
    static int32_t RefIndex(const RValue& v) { return (int32_t)(uint32_t)(uint64_t)v.v64; }
    static int64_t RefTag(const RValue& v) { return (int64_t)((uint64_t)v.v64 >> 32); }
};

}  // namespace layertest
