// SWF and SVG vector data from arbitrary bytes (the first byte picks the reader). What reads is
// walked as the renderer walks it: every index a triangle or fringe edge names must lie inside its
// list, every placed object shown must name an item, and gradients are sampled. Nothing may
// overread or fault. Seeds: writer-made data of every part-header size, with masks of each kind.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "runner/sprite/VectorData.h"
#include "tools/datawin/VectorWrite.h"

namespace fuzz_vector {

namespace {

// Traps rather than asserts, so a broken rule stops the run even in a build with NDEBUG, and the
// fuzzer keeps the input as a crash.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Walk(const VectorShape& s) {
    for (const VectorSubshape& sub : s.subshapes)
        for (const VectorPart& p : sub.parts) {
            // Vertex lists are flat x, y pairs, so 8 numbers make 4 vertices and the valid indices
            // are 0 to 3. An odd trailing number counts for no vertex.
            const size_t nv = p.vertices.size() / 2, nl = p.lineVertices.size() / 2;
            for (uint16_t i : p.triangles) Check(i < nv);
            for (uint16_t i : p.lineTriangles) Check(i < nl);
            // One fringe index is used in two lists, the shape's vertices and the fringe's own, so
            // it must lie below both counts.
            for (uint16_t i : p.aaEdges) Check(i < nv && i < p.aaVertices.size() / 2);
            for (uint16_t i : p.lineAAEdges) Check(i < nl && i < p.lineAAVertices.size() / 2);
            // Colours are optional, but when there are any, each vertex needs one.
            Check(p.vertexColours.empty() || p.vertexColours.size() >= nv);
            // Fills of every kind are sampled, not just gradients. With the seeds' stops at 0 and
            // 200, the three positions fall on the first stop, between the two and past the last.
            for (const VectorFill& f : sub.fills)
                for (int t : {0, 100, 255}) (void)VectorGradient_Sample(f, t);
        }
}

// Puts the reader choice in front of the data, where LLVMFuzzerTestOneInput looks for it: 1 for
// SVG, 0 for SWF.
std::vector<uint8_t> Tagged(uint8_t tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out{tag};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void MakeSeeds(const std::string& dir) {
    using namespace kztools;
    int n = 0;
    for (uint32_t format : {4u, 5u, 6u, 8u, 1u}) {
        const bool svg = format == 1;
        SVectorDesc d;
        d.svg = svg;
        d.format = format;
        SVectorShape s;
        SVectorSubshape sub;
        SVectorFill solid, grad, bmp;
        solid.colour = 0xFF00FF00u;
        grad.kind = 2;
        grad.gradientType = 1;
        grad.stops = {{0, 0xFFFFFFFFu}, {200, 0xFF0000FFu}};
        bmp.kind = 3;
        bmp.bitmapId = 7;
        sub.fills = {solid, grad};
        if (!svg) sub.fills.push_back(bmp);
        sub.lineColours = {0xFF000000u};
        SVectorPart p;
        p.fill = 1;
        p.line = 0;
        // The corners of an 8 by 8 square, cut into two triangles that share the edge from vertex
        // 0 to vertex 2.
        p.vertices = {0, 0, 8, 0, 8, 8, 0, 8};
        p.colours = {1, 2, 3, 4};
        p.triangles = {0, 1, 2, 2, 3, 0};
        p.lineVertices = {0, 0, 8, 0, 8, 1};
        p.lineTriangles = {0, 1, 2};
        // Needs the finished vertex and triangle lists, and must come before the push_back below,
        // which copies the part.
        Vector_DeriveFringes(p);
        sub.parts.push_back(p);
        s.subshapes.push_back(sub);
        d.shapes.push_back(s);
        if (!svg) {
            SVectorBitmap b;
            b.id = 7;
            b.width = b.height = 2;
            b.format = 6;
            // 2 x 2 pixels at 4 bytes each.
            b.data.assign(16, 0x80);
            // From format 8 the bitmap names a page entry and carries no bytes; earlier formats
            // hold the pixels inline with the entry at -1.
            b.pageEntry = format >= 8 ? 0 : -1;
            if (format >= 8) b.data.clear();
            d.bitmaps.push_back(b);
            SVectorObject mask, obj;
            // The object at depth 2 lies between the mask's depth 1 and its clip depth 3. The
            // second frame shows it without the mask.
            mask.depth = 1, mask.clipDepth = 3;
            obj.depth = 2;
            d.frames = {{mask, obj}, {obj}};
        }
        fuzzseeds::Write(dir + "/seed" + std::to_string(n++),
                         Tagged(svg ? 1 : 0, svg ? Vector_EncodeSVG(d) : Vector_EncodeSWF(d)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzseeds::FromArguments(*argc, *argv, "vector", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no reader to pick, and size - 1 would wrap round.
    if (size == 0) return 0;
    std::string err;
    if (data[0] & 1) {
        VectorSVGData d;
        if (Vector_ReadSVG(data + 1, size - 1, &d, &err)) Walk(d.shape);
        return 0;
    }
    VectorSWFData d;
    if (!Vector_ReadSWF(data + 1, size - 1, &d, &err)) return 0;
    for (const VectorItem& item : d.items) Walk(item.shape);
    // Only present objects must name an item; the index of an absent one is not checked.
    for (const VectorFrame& f : d.frames)
        for (const VectorPlacedObject& o : f.objects)
            if (o.present) Check(o.item >= 0 && size_t(o.item) < d.items.size());
    return 0;
}

}  // namespace fuzz_vector
