// The flex-panel window's steps: the default layout, text that is not JSON or that the flex panel
// refuses, the scale that fits a tree in the column, the colour table's wrap and nested extents.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

#include "runner/debug/DebugOverlayInternal.h"
#include "runner/flex/FlexPanel.h"

namespace {

struct Box {
    float left, top, width, height;
};
Box Layout(FlexNode node)
{
    float b[4];
    FlexPanel_GetLayout(node, b);
    return Box{b[0], b[1], b[2], b[3]};
}

class FlexView : public ::testing::Test {
protected:
    void TearDown() override { FlexPanel_ResetAll(); }
};

TEST_F(FlexView, TheDefaultLayoutIsAPanelWithABarTwoAreasAndFourBoxes)
{
    FlexNode root = nullptr;
    EXPECT_EQ(FlexPanelView_Apply(FlexPanelView_DefaultLayout(), &root), "");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(FlexPanel_CalculateLayout(root, 1920, 1080, 1));
    EXPECT_EQ(Layout(root).width, 250);
    EXPECT_EQ(Layout(root).height, 475);
    ASSERT_EQ(FlexPanel_GetChildCount(root), 1);
    FlexNode column = FlexPanel_GetChild(root, 0);
    ASSERT_EQ(FlexPanel_GetChildCount(column), 4);
    EXPECT_EQ(Layout(FlexPanel_GetChild(column, 0)).height, 60);
    const Box one = Layout(FlexPanel_GetChild(column, 1)), two = Layout(FlexPanel_GetChild(column, 2));
    EXPECT_NEAR(two.height, 2 * one.height, 1.0f);
    EXPECT_GT(one.height, 0);
    FlexNode row = FlexPanel_GetChild(column, 3);
    ASSERT_EQ(FlexPanel_GetChildCount(row), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Layout(FlexPanel_GetChild(row, i)).width, 40);
        EXPECT_EQ(Layout(FlexPanel_GetChild(row, i)).height, 40);
    }
    // Applying it again replaces the tree rather than adding to it.
    EXPECT_EQ(FlexPanelView_Apply(FlexPanelView_DefaultLayout(), &root), "");
    EXPECT_EQ(FlexPanel_GetChildCount(root), 1);
}

TEST_F(FlexView, TextThatIsNotJsonOrThatTheFlexPanelRefusesNamesTheError)
{
    FlexNode root = nullptr;
    ASSERT_EQ(FlexPanelView_Apply(FlexPanelView_DefaultLayout(), &root), "");
    const std::string notJson = FlexPanelView_Apply("{ \"width\": ", &root);
    EXPECT_FALSE(notJson.empty());
    EXPECT_NE(notJson, "ok");
    EXPECT_EQ(FlexPanel_GetChildCount(root), 1); // left as it was
    const std::string refused = FlexPanelView_Apply("{ \"wobble\": 3 }", &root);
    EXPECT_FALSE(refused.empty());
    EXPECT_EQ(FlexPanelView_Apply("{ \"nodes\": 3 }", &root).empty(), false);
}

TEST_F(FlexView, ATreeLargerThanTheColumnIsScaledByBothFactors)
{
    struct Case {
        float availableX, availableY;
        int32_t extentX, extentY;
        float scale;
    } cases[] = {{100, 50, 200, 100, 0.25f}, {300, 300, 200, 100, 1.0f}, {100, 300, 200, 100, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FlexPanelView_Scale(ImVec2(c.availableX, c.availableY), c.extentX, c.extentY), c.scale);
}

TEST_F(FlexView, NestedChildrenCountAtTheirPlaceAndTheFifteenthNodeReusesTheFirstColour)
{
    // A root with padding 10, a child at 5, 5 inside it, and 13 more boxes: 15 nodes in all.
    std::string text = R"({"padding": 10, "nodes": [{"margin": 5, "width": 50, "height": 30,
                           "nodes": [{"width": 20, "height": 20, "margin": 4}]})";
    for (int i = 0; i < 12; ++i) text += R"(, {"width": 10, "height": 10})";
    text += "]}";
    FlexNode root = nullptr;
    ASSERT_EQ(FlexPanelView_Apply(text.c_str(), &root), "");
    ASSERT_TRUE(FlexPanel_CalculateLayout(root, 1920, 1080, 1));
    int32_t extentX = -1, extentY = -1;
    FlexPanelView_MeasureNode(FlexPanel_GetChild(FlexPanel_GetChild(root, 0), 0), ImVec2(15, 15), &extentX, &extentY);
    // The grandchild: 4 in from its parent at 15, 15, 20 wide and high.
    EXPECT_EQ(extentX, 15 + 4 + 20);
    EXPECT_EQ(extentY, 15 + 4 + 20);

    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        int32_t counter = 0;
        FlexPanelView_DrawNode(root, ImVec2(0, 0), &list, 1.0f, &counter);
        EXPECT_EQ(counter, 15);
        // The filled boxes' colours in drawing order (outlines are opaque black).
        std::vector<ImU32> fills;
        for (int i = 0; i < list.VtxBuffer.Size; ++i) {
            const ImU32 c = list.VtxBuffer[i].col;
            if (c != 0xFF000000u && (i == 0 || list.VtxBuffer[i - 1].col != c)) fills.push_back(c);
        }
        ASSERT_EQ(fills.size(), 15u);
        EXPECT_EQ(fills[0], 0xFF808080u);
        EXPECT_EQ(fills[13], 0xFFC000C0u);
        EXPECT_EQ(fills[14], fills[0]);
    }
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
}

} // namespace
