// Skeleton atlas and JSON text from arbitrary bytes (atlas text, a zero byte, then the JSON): what
// reads is posed through every animation (with crossfades), its bounds updated and its attachments
// clipped, as drawing and collision would use them. Nothing may overread or fault.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/skeleton/Skeleton.h"

namespace fuzz_skeleton {

using namespace kzskel;

namespace {
// Fallback atlas with two regions on one 64 by 32 page, the second of them rotated, so regions of
// both kinds can be looked up.
const char kAtlas[] = "p.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 32, 16\nhead\n  rotate: true\n  xy: 32, 0\n"
                      "  size: 16, 8\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    // Without a zero byte the whole input is atlas text and the run ends after that parse. For the
    // five bytes "ab", zero, "{}" the atlas length is 2 and the JSON is the 2 bytes from offset 3.
    size_t atlasLen = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    std::string err;
    std::unique_ptr<CAtlas> atlas(Atlas_CreateFromMemory(text, atlasLen, "d/", nullptr, &err));
    // A rejected atlas must not end the run, or the JSON behind it would go unread. The size less
    // one leaves out the literal's terminator.
    if (!atlas) atlas.reset(Atlas_CreateFromMemory(kAtlas, sizeof kAtlas - 1, "", nullptr, &err));
    if (!nul) return 0;
    CSkeletonJson reader(atlas.get());
    std::unique_ptr<CSkeletonData> sd(reader.ReadSkeletonData(text + atlasLen + 1, size - atlasLen - 1));
    if (!sd) return 0;
    for (bool yDown : {false, true}) {
        // This setting outlives the call, so it is put back to false after the loop; otherwise one
        // input would change how the next is posed.
        Bone_SetYDown(yDown);
        CSkeleton sk(sd.get());
        sk.SetSkin(sd->defaultSkin);
        sk.SetSlotsToSetupPose();
        CAnimationStateData stateData(sd.get());
        // Longer than one step of 0.07 but shorter than two, so the steps fall both inside and
        // beyond the mix.
        stateData.defaultMix = 0.1f;
        CAnimationState state(&stateData);
        CSkeletonBounds bounds;
        CSkeletonClipping clip;
        for (size_t a = 0; a < sd->animations.size() && a < 8; ++a) {
            state.SetAnimation(0, sd->animations[a], a % 2 == 0);
            for (int step = 0; step < 4; ++step) {
                state.Update(0.07f);
                state.Apply(sk);
                // Must follow Apply: the bounds and vertices below are computed from the posed
                // bones.
                sk.UpdateWorldTransform();
                bounds.Update(sk, true);
                bounds.ContainsPoint(1, 2);
                bounds.IntersectsSegment(-5, -5, 5, 5);
                float world[4096];
                for (const CSlot* slot : sk.drawOrder) {
                    const CAttachment* att = slot->attachment;
                    if (!att) continue;
                    if (att->type == AttachmentType::Clipping) {
                        clip.ClipStart(*slot, static_cast<const CClippingAttachment*>(att));
                    } else if (att->type == AttachmentType::Region) {
                        auto* r = static_cast<const CRegionAttachment*>(att);
                        r->ComputeWorldVertices(*slot->bone, world, 0, 2);
                        // Two triangles sharing the diagonal from corner 2 to corner 0, over the
                        // four x, y pairs (8 floats) in world.
                        static const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
                        if (clip.IsClipping()) clip.ClipTriangles(world, 8, quad, 6, r->uvs, 2);
                    } else if (att->type == AttachmentType::Mesh) {
                        auto* m = static_cast<const CMeshAttachment*>(att);
                        // The length counts floats, not vertices: 4096 just fills world, and more
                        // would be written past its end.
                        if (m->worldVerticesLength > 4096) continue;
                        m->ComputeWorldVertices(*slot, 0, m->worldVerticesLength, world, 0, 2);
                        if (clip.IsClipping())
                            clip.ClipTriangles(world, m->worldVerticesLength, m->triangles.data(),
                                               int(m->triangles.size()), m->uvs.data(), 2);
                    }
                    clip.ClipEnd(*slot);
                }
                // Closes a clip still open after the last slot, so the next step starts unclipped.
                clip.ClipEnd();
            }
            // No Update follows here, so the next SetAnimation on track 0 replaces this while its
            // own mix has yet to advance.
            state.SetEmptyAnimation(0, 0.05f);
        }
    }
    Bone_SetYDown(false);
    return 0;
}

}  // namespace fuzz_skeleton
