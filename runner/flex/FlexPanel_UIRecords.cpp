// The UI layers' records applied to flex panel nodes. The numbers come from the data file, so each
// enumeration is range-checked before the layout library sees it: an unknown value is ignored.
#include <yoga/Yoga.h>

#include "runner/flex/FlexPanel.h"
#include "runner/ui/UILayer_Internal.h"

namespace {

// Inclusive at both ends, so callers pass the highest enumerator value, not a count. With last 8,
// both 0 and 8 pass while -1 and 9 fail.
bool In(int32_t v, int32_t last) { return v >= 0 && v <= last; }

// Padding takes points or percent; with any other unit, auto included, the edge keeps the padding
// it had.
void Padding(YGNodeRef n, YGEdge edge, float value, int32_t unit)
{
    if (unit == YGUnitPoint) YGNodeStyleSetPadding(n, edge, value);
    else if (unit == YGUnitPercent) YGNodeStyleSetPaddingPercent(n, edge, value);
}

} // namespace

void FlexPanel_InsertChild(FlexNode parent, FlexNode child, int32_t index)
{
    // Yoga asserts when a child is added to a node that has a measure function, so this must come
    // before the insert.
    YGNodeSetMeasureFunc(parent, nullptr);
    // The cast turns a negative index into a huge one, so the caller must pass 0 up to the current
    // child count.
    YGNodeInsertChild(parent, child, size_t(index));
}

void UILayer_ApplyFlex(FlexNode n, const vx::uilayer::ContainerFlexProperties& p)
{
    if (In(p.alignItems, 8)) YGNodeStyleSetAlignItems(n, YGAlign(p.alignItems));
    if (In(p.flexDirection, 3)) YGNodeStyleSetFlexDirection(n, YGFlexDirection(p.flexDirection));
    if (In(p.flexWrap, 2)) YGNodeStyleSetFlexWrap(n, YGWrap(p.flexWrap));
    if (In(p.alignContent, 8)) YGNodeStyleSetAlignContent(n, YGAlign(p.alignContent));
    // The record holds no unit for gaps; both are set as points.
    YGNodeStyleSetGap(n, YGGutterRow, p.rowGap);
    YGNodeStyleSetGap(n, YGGutterColumn, p.columnGap);
    // The record orders edges left, right, top, bottom, while Yoga's enumeration runs left, top,
    // right, bottom. Casting the index directly would swap right and top.
    static const YGEdge kEdges[4] = {YGEdgeLeft, YGEdgeRight, YGEdgeTop, YGEdgeBottom};
    for (int i = 0; i < 4; ++i) Padding(n, kEdges[i], p.padding[i], p.paddingUnit[i]);
    if (In(p.justifyContent, 5)) YGNodeStyleSetJustifyContent(n, YGJustify(p.justifyContent));
    if (In(p.layoutDirection, 2)) YGNodeStyleSetDirection(n, YGDirection(p.layoutDirection));
}

void UILayer_ApplyPair(FlexNode n, int32_t property, float v, int32_t unit)
{
    // At most one flag is true; with none, each case below falls through to void() and leaves the
    // style unchanged.
    const bool pt = unit == YGUnitPoint, pc = unit == YGUnitPercent, au = unit == YGUnitAuto;
    static const YGEdge kPositionEdges[4] = {YGEdgeLeft, YGEdgeRight, YGEdgeTop, YGEdgeBottom};
    switch (property) {
    case 0: pt ? YGNodeStyleSetWidth(n, v) : pc ? YGNodeStyleSetWidthPercent(n, v) : au ? YGNodeStyleSetWidthAuto(n) : void(); break;
    case 1: pt ? YGNodeStyleSetHeight(n, v) : pc ? YGNodeStyleSetHeightPercent(n, v) : au ? YGNodeStyleSetHeightAuto(n) : void(); break;
    // Minimum and maximum sizes ignore auto, unlike width and height above.
    case 2: pt ? YGNodeStyleSetMinWidth(n, v) : pc ? YGNodeStyleSetMinWidthPercent(n, v) : void(); break;
    case 3: pt ? YGNodeStyleSetMinHeight(n, v) : pc ? YGNodeStyleSetMinHeightPercent(n, v) : void(); break;
    case 4: pt ? YGNodeStyleSetMaxWidth(n, v) : pc ? YGNodeStyleSetMaxWidthPercent(n, v) : void(); break;
    case 5: pt ? YGNodeStyleSetMaxHeight(n, v) : pc ? YGNodeStyleSetMaxHeightPercent(n, v) : void(); break;
    case 6: case 7: case 8: case 9: {
        // Properties 6 to 9 map to table entries 0 to 3: property 8 gives entry 2, the top edge.
        const YGEdge e = kPositionEdges[property - 6];
        pt ? YGNodeStyleSetPosition(n, e, v) : pc ? YGNodeStyleSetPositionPercent(n, e, v) : void();
        break;
    }
    case 10: case 11: case 12: case 13: {
        // Margins reuse the same edge order from 10 on, so property 11 is the right margin. Unlike
        // positions, they accept auto.
        const YGEdge e = kPositionEdges[property - 10];
        pt ? YGNodeStyleSetMargin(n, e, v) : pc ? YGNodeStyleSetMarginPercent(n, e, v) : au ? YGNodeStyleSetMarginAuto(n, e) : void();
        break;
    }
    default: break;
    }
}

void UILayer_ApplyPositionType(FlexNode n, int32_t v)
{
    if (In(v, 2)) YGNodeStyleSetPositionType(n, YGPositionType(v));
}

void UILayer_ApplyAlignSelf(FlexNode n, int32_t v)
{
    if (In(v, 8)) YGNodeStyleSetAlignSelf(n, YGAlign(v));
}

void UILayer_ApplyGrowShrink(FlexNode n, float grow, float shrink)
{
    YGNodeStyleSetFlexGrow(n, grow);
    YGNodeStyleSetFlexShrink(n, shrink);
}
