// The draws a drawing routine sends the null device, for suites that compare what two ways of
// drawing send or where the quads land.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/VertexBuilder.h"

// Runs `draw` with the batcher flushed before and after, so every draw it makes comes out of one
// flush, and hands each draw the null device kept to `each` with its first vertex's bytes (null for
// a draw without a vertex buffer). The device keeps no draws afterwards. False, visiting nothing,
// when the suite does not run on the null device.
template <class Draw, class Each>
bool ForEachNullDraw(Draw&& draw, Each&& each)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    if (!device) return false;
    device->SetKeepDraws(true);
    VertexBuilder_Flush();
    device->ClearDraws();
    draw();
    VertexBuilder_Flush();
    for (const GpuNullDrawRecord& d : device->Draws()) {
        auto* buffer = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
        each(d, buffer ? buffer->Bytes().data() + d.offset + size_t(d.startVertex) * d.stride : nullptr);
    }
    device->ClearDraws();
    device->SetKeepDraws(false);
    return true;
}
