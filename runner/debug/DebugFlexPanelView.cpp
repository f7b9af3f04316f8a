// The flex-panel window: a JSON description of a panel tree on the left, edited live, and the tree
// laid out on the right, each node a coloured box. Every edit parses the text again, applies it to
// a flex-panel node of the window's own and lays it out, so flex properties can be tried without
// running a game.
#include <json-c/json.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>

#include "runner/debug/DebugOverlayInternal.h"
#include "runner/flex/FlexPanel.h"
#include "runner/function/Function_Debug.h"
#include "runner/json/Json.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

constexpr int32_t kSourceSize = 16384;

// The layout the window starts with: a 250 x 475 panel with a top bar, two flexible areas in the
// ratio 1 : 2 and a bottom row of four 40 x 40 boxes.
const char kDefaultLayout[] =
    "{\r\n"
    "  \"width\": 250,\r\n"
    "  \"height\": 475,\r\n"
    "  \"padding\": 10,\r\n"
    "  \"nodes\": [\r\n"
    "    {\r\n"
    "      \"flex\": 1,\r\n"
    "      \"rowGap\": 10,\r\n"
    "      \"nodes\": [\r\n"
    "        { \"height\": 60 },\r\n"
    "        { \"flex\": 1, \"marginInline\": 10 },\r\n"
    "        { \"flex\": 2, \"marginInline\": 10 },\r\n"
    "        {\r\n"
    "          \"position\": \"absolute\",\r\n"
    "          \"width\": \"100%\",\r\n"
    "          \"bottom\": 0,\r\n"
    "          \"height\": 64,\r\n"
    "          \"flexDirection\": \"row\",\r\n"
    "          \"alignItems\": \"center\",\r\n"
    "          \"justifyContent\": \"space-around\",\r\n"
    "          \"nodes\": [\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 }\r\n"
    "          ]\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}\r\n";

// Node colours in drawing order (packed A-B-G-R), reused from the first after the fourteenth.
const ImU32 kNodeColours[14] = {0xFF808080u, 0xFF000080u, 0xFF008000u, 0xFF800000u, 0xFF008080u,
                                0xFF808000u, 0xFF800080u, 0xFFC0C0C0u, 0xFF0000C0u, 0xFF00C000u,
                                0xFFC00000u, 0xFF00C0C0u, 0xFFC0C000u, 0xFFC000C0u};

class VXFlexPanelView : public VXDebugWindowBase {
public:
    VXFlexPanelView() : VXDebugWindowBase("FlexPanel", kOverlayFlexPanel) { m_source = kDefaultLayout; }

    void Draw() override
    {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
        ImGui::Begin("FlexPanel", &open);
        if (!ImGui::IsWindowCollapsed()) DrawContents();
        StoreCollapsed();
        ImGui::End();
    }

private:
    void DrawContents()
    {
        ImGui::Columns(2, nullptr, true);
        ImGui::BeginGroup();
        const ImVec2 left = ImGui::GetContentRegionAvail();
        bool changed = false;
        if (!m_dirty) {
            m_source.resize(kSourceSize);
            changed = ImGui::InputTextMultiline("##flexpanelsource", m_source.data(), kSourceSize,
                                                ImVec2(left.x, left.y - ImGui::GetFontSize()),
                                                ImGuiInputTextFlags_AllowTabInput);
            m_source.resize(std::strlen(m_source.c_str()));
        }
        // The window's node lives for the process, unless everything flex was reset (tests): its
        // id finds it, or says a new one must be made and the text applied again.
        FlexNode root = m_rootId >= 0 ? FlexPanel_GetNode(m_rootId) : nullptr;
        if (!root) m_dirty = m_dirty || m_rootId >= 0;
        if (changed || m_dirty) {
            m_error = FlexPanelView_Apply(m_source.c_str(), &root);
            m_rootId = root ? FlexPanel_GetNodeId(root) : -1;
            m_dirty = false;
        }
        ImGui::Text("%s", m_error.empty() ? "ok" : m_error.c_str());
        ImGui::EndGroup();
        ImGui::NextColumn();
        if (root) {
            const ImVec2 right = ImGui::GetContentRegionAvail();
            FlexPanelView_DrawTree(root, ImGui::GetCursorScreenPos(), right, ImGui::GetWindowDrawList());
        }
        ImGui::Columns(1);
    }

    std::string m_source;
    int32_t m_rootId = -1;
    std::string m_error;
    bool m_dirty = true;
};

} // namespace

const char* FlexPanelView_DefaultLayout() { return kDefaultLayout; }

std::string FlexPanelView_Apply(const char* text, FlexNode* root)
{
    if (!*root) *root = FlexPanel_CreateNode(nullptr);
    if (!*root) return "no node";
    json_tokener_error parseError = json_tokener_success;
    json_object* json = json_tokener_parse_verbose(text, &parseError);
    if (parseError != json_tokener_success) {
        json_object_put(json);
        return json_tokener_error_desc(parseError);
    }
    RValue value;
    Json_ToRValue(&value, "", json);
    json_object_put(json);
    // The old subtree goes before the new one is built, so edits do not pile up nodes; the struct
    // conversion's script errors are kept from reaching the game while the window applies it.
    while (FlexPanel_GetChildCount(*root) > 0) FlexPanel_FreeNode(FlexPanel_GetChild(*root, 0), true);
    const bool wasMuted = VM_IsErrorMuted();
    g_VM_ErrorSeen = false;
    VM_SetErrorMuted(true);
    const bool applied = FlexPanel_StructToNode(*root, &value);
    VM_SetErrorMuted(wasMuted);
    RValue_Free(&value);
    if (!applied || g_VM_ErrorSeen) {
        const char* why = FlexPanel_GetLastError();
        return why && *why ? why : "the flex panel refused the description";
    }
    return std::string();
}

void FlexPanelView_MeasureNode(FlexNode node, ImVec2 origin, int32_t* extentX, int32_t* extentY)
{
    float box[4];
    FlexPanel_GetLayout(node, box);
    *extentX = std::max(*extentX, int32_t(origin.x + box[0] + box[2]));
    *extentY = std::max(*extentY, int32_t(origin.y + box[1] + box[3]));
    const ImVec2 inner(origin.x + box[0], origin.y + box[1]);
    for (int32_t i = 0; i < FlexPanel_GetChildCount(node); ++i)
        FlexPanelView_MeasureNode(FlexPanel_GetChild(node, i), inner, extentX, extentY);
}

void FlexPanelView_DrawNode(FlexNode node, ImVec2 origin, ImDrawList* draw, float scale, int32_t* counter)
{
    float box[4];
    FlexPanel_GetLayout(node, box);
    const ImVec2 min(origin.x + box[0] * scale, origin.y + box[1] * scale);
    const ImVec2 max(min.x + box[2] * scale, min.y + box[3] * scale);
    draw->AddRectFilled(min, max, kNodeColours[*counter % 14]);
    draw->AddRect(min, max, 0xFF000000u, 0.0f, 0, 1.0f);
    ++*counter;
    for (int32_t i = 0; i < FlexPanel_GetChildCount(node); ++i)
        FlexPanelView_DrawNode(FlexPanel_GetChild(node, i), min, draw, scale, counter);
}

float FlexPanelView_Scale(ImVec2 available, int32_t extentX, int32_t extentY)
{
    float s = available.x < float(extentX) ? available.x / float(extentX) : 1.0f;
    if (available.y < float(extentY)) s *= available.y / float(extentY);
    return s;
}

void FlexPanelView_DrawTree(FlexNode root, ImVec2 at, ImVec2 available, ImDrawList* draw)
{
    FlexPanel_CalculateLayout(root, 1920, 1080, 1);
    float box[4];
    FlexPanel_GetLayout(root, box);
    int32_t extentX = -1, extentY = -1;
    for (int32_t i = 0; i < FlexPanel_GetChildCount(root); ++i)
        FlexPanelView_MeasureNode(FlexPanel_GetChild(root, i), ImVec2(box[0], box[1]), &extentX, &extentY);
    int32_t counter = 0;
    FlexPanelView_DrawNode(root, at, draw, FlexPanelView_Scale(available, extentX, extentY), &counter);
}

std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeFlexPanelWindow() { return std::make_unique<VXFlexPanelView>(); }
