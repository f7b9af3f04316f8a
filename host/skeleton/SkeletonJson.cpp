// Skeleton JSON: bones, slots, skins with region, mesh, bounding-box and clipping attachments,
// events and animations. Every index read from the text is checked before use.
#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/skeleton/Skeleton.h"

namespace kzskel {

namespace {
// Thrown by Reader::Fail and caught in ReadSkeletonData, which copies the text into the error
// member and returns null.
struct JsonError {
    std::string text;
};

// A non-object parent, an absent key and a JSON null come back alike as null, so the getters below
// fall back to their defaults in those cases. The result is borrowed from the parent and must not
// be released.
json_object* Get(json_object* o, const char* key) {
    json_object* v = nullptr;
    if (o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v)) return v;
    return nullptr;
}
// Numbers written as strings are not converted: "2" in quotes gives the default, while the integer
// 2 and the double 2.0 are both accepted.
float GetFloat(json_object* o, const char* key, float def) {
    json_object* v = Get(o, key);
    if (!v || !(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int))) return def;
    return float(json_object_get_double(v));
}
// A double is accepted too and loses its fraction, so 2.9 reads as 2.
int GetInt(json_object* o, const char* key, int def) {
    json_object* v = Get(o, key);
    if (!v || !(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int))) return def;
    return json_object_get_int(v);
}
// The optional flag lets a caller tell an empty string in the text from a missing or non-string
// value. The returned copy outlives the JSON tree, so it can be stored in the skeleton data.
std::string GetString(json_object* o, const char* key, const char* def, bool* present = nullptr) {
    json_object* v = Get(o, key);
    if (present) *present = v && json_object_is_type(v, json_type_string);
    if (!v || !json_object_is_type(v, json_type_string)) return def;
    return json_object_get_string(v);
}
bool GetBool(json_object* o, const char* key, bool def) {
    json_object* v = Get(o, key);
    return v ? json_object_get_boolean(v) != 0 : def;
}
// Zero for null or a non-array, so loops bounded by this length simply do not run and At is not
// reached with a wrong type.
size_t ArrayLen(json_object* a) {
    return a && json_object_is_type(a, json_type_array) ? json_object_array_length(a) : 0;
}
// The object itself, or an empty object for anything else (iteration needs an object).
json_object* Obj(json_object* o) {
    // One shared object that lives until the program ends. Callers just iterate over it; adding a
    // key would make entries appear wherever a malformed map is replaced by it.
    static json_object* const empty = json_object_new_object();
    return o && json_object_is_type(o, json_type_object) ? o : empty;
}
json_object* At(json_object* a, size_t i) { return json_object_array_get_idx(a, i); }
// A null element counts as 0 instead of stopping the load.
float Num(json_object* v) { return v ? float(json_object_get_double(v)) : 0.f; }

// "RRGGBBAA" (or "RRGGBB" for dark colours).
Color ParseColor(const std::string& s, Color def) {
    if (s.size() < 6) return def;
    auto hex = [&](size_t i) -> float {
        if (i + 2 > s.size()) return 1.f;
        char buf[3] = {s[i], s[i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(buf, &end, 16);
        // A pair that does not parse to its end, such as "G0", counts as full intensity rather
        // than an error.
        return *end ? 1.f : float(v) / 255.f;
    };
    Color c;
    c.r = hex(0);
    c.g = hex(2);
    c.b = hex(4);
    c.a = s.size() >= 8 ? hex(6) : 1.f;
    return c;
}

// Accepts three spellings of a key's curve: the string "stepped" (kind 1), an array of four
// numbers (kind 2), or a number in "curve" completed by "c2", "c3" and "c4" (kind 2). Anything
// else, including a shorter array, leaves the default-constructed curve.
Curve ParseCurve(json_object* key) {
    Curve c;
    json_object* v = Get(key, "curve");
    if (!v) return c;
    if (json_object_is_type(v, json_type_string)) {
        if (std::strcmp(json_object_get_string(v), "stepped") == 0) c.kind = 1;
        return c;
    }
    if (json_object_is_type(v, json_type_array) && ArrayLen(v) >= 4) {
        c.kind = 2;
        for (int i = 0; i < 4; ++i) c.c[i] = Num(At(v, size_t(i)));
    } else if (json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int)) {
        c.kind = 2;
        // In this form the first number sits in "curve" itself and missing partners become 0, 1
        // and 1, so a lone 0.25 gives 0.25, 0, 1, 1.
        c.c[0] = Num(v);
        c.c[1] = GetFloat(key, "c2", 0);
        c.c[2] = GetFloat(key, "c3", 1);
        c.c[3] = GetFloat(key, "c4", 1);
    }
    if (c.kind == 2) {
        // The first and third numbers are held to 0..1, while the second and fourth may lie
        // outside that range.
        c.c[0] = std::clamp(c.c[0], 0.f, 1.f);
        c.c[2] = std::clamp(c.c[2], 0.f, 1.f);
    }
    return c;
}

// Holds the state of a single load. The sections are read in dependency order, since names in
// later ones are resolved against what is already in data. New objects are put into data, or
// deleted by hand, before a Fail can leave them reachable from a local variable alone.
struct Reader {
    CAtlas* atlas;
    // Multiplies positions, lengths and sizes as they are read; angles, scale factors, weights and
    // UVs stay as written.
    float scale;
    CSkeletonData* data = nullptr;
    // Numbers mesh, bounding-box and clipping attachments in reading order, which keeps ids
    // distinct within one load; a new Reader starts again at 1.
    int nextId = 1;

    // Does not return, so the code after a failed check can rely on the checked condition.
    [[noreturn]] void Fail(const std::string& msg) { throw JsonError{msg}; }

    // Tells the two layouts apart by length. An array as long as verticesLength is plain x, y
    // pairs; any other length is read as weighted runs of a bone count followed by bone, x, y,
    // weight for that many bones. Bones must already be loaded, because the indices are checked
    // against them.
    void ReadVertices(json_object* map, CVertexAttachment* a, int verticesLength) {
        json_object* verts = Get(map, "vertices");
        size_t n = ArrayLen(verts);
        a->worldVerticesLength = verticesLength;
        if (n == size_t(verticesLength)) {
            a->vertices.resize(n);
            for (size_t i = 0; i < n; ++i) a->vertices[i] = Num(At(verts, i)) * scale;
            return;
        }
        for (size_t i = 0; i < n;) {
            int count = json_object_get_int(At(verts, i++));
            // Checked before the inner loop, so its reads at i to i + 3 stay inside the array. A
            // count of 2 needs eight more numbers.
            if (count < 0 || i + size_t(count) * 4 > n) Fail("bad weighted vertices in " + a->name);
            // The bones list keeps the count in front of its indices, while vertices gets three
            // floats per influence. A vertex bound to bones 4 and 7 adds 2, 4, 7 to bones and six
            // floats to vertices.
            a->bones.push_back(count);
            for (int k = 0; k < count; ++k) {
                int bone = json_object_get_int(At(verts, i));
                if (bone < 0 || size_t(bone) >= data->bones.size()) Fail("bad vertex bone in " + a->name);
                a->bones.push_back(bone);
                a->vertices.push_back(Num(At(verts, i + 1)) * scale);
                a->vertices.push_back(Num(At(verts, i + 2)) * scale);
                // The weight is a ratio, so it is not multiplied by scale.
                a->vertices.push_back(Num(At(verts, i + 3)));
                i += 4;
            }
        }
        // The bone lists give one entry per vertex.
        size_t vertexCount = 0;
        // Steps from count to count: for 1, 4, 2, 4, 7 it stops at positions 0 and 2 and finds two
        // vertices, which fits a verticesLength of 4. A missing array yields zero vertices and
        // fails here unless none were expected.
        for (size_t i = 0; i < a->bones.size(); i += size_t(a->bones[i]) + 1) ++vertexCount;
        if (vertexCount * 2 != size_t(verticesLength)) Fail("vertex count mismatch in " + a->name);
    }

    // Builds an attachment that belongs to the caller, or returns null for a type it does not
    // handle. Failures throw, so null does not mean an error. A missing type means region.
    CAttachment* ReadAttachment(json_object* map, const std::string& name) {
        std::string type = GetString(map, "type", "region");
        if (type == "region") {
            auto* r = new CRegionAttachment();
            r->name = name;
            r->path = GetString(map, "path", name.c_str());
            r->x = GetFloat(map, "x", 0) * scale;
            r->y = GetFloat(map, "y", 0) * scale;
            r->scaleX = GetFloat(map, "scaleX", 1);
            r->scaleY = GetFloat(map, "scaleY", 1);
            r->rotation = GetFloat(map, "rotation", 0);
            r->width = GetFloat(map, "width", 32) * scale;
            r->height = GetFloat(map, "height", 32) * scale;
            r->color = ParseColor(GetString(map, "color", ""), Color{});
            // The lookup uses the path, which falls back to the name. Without an atlas it finds
            // nothing, so a region attachment then fails to load.
            CAtlasRegion* reg = atlas ? atlas->FindRegion(r->path) : nullptr;
            if (!reg) {
                // No skin holds the attachment yet, so it has to be freed before Fail throws.
                delete r;
                Fail("Region not found in atlas: " + name);
            }
            r->SetRegion(reg);
            return r;
        }
        if (type == "mesh") {
            auto* m = new CMeshAttachment();
            m->name = name;
            m->id = nextId++;
            // The mesh has no owner until the caller stores it, so a failure in any check below
            // deletes it and passes the exception on.
            try {
                m->path = GetString(map, "path", name.c_str());
                m->color = ParseColor(GetString(map, "color", ""), Color{});
                json_object* uvs = Get(map, "uvs");
                size_t nu = ArrayLen(uvs);
                // Two floats per vertex and at least three vertices. The UVs also fix the vertex
                // count that ReadVertices must match: 8 floats mean 4 vertices.
                if (nu < 6 || nu % 2) Fail("bad mesh uvs in " + name);
                m->regionUVs.resize(nu);
                for (size_t i = 0; i < nu; ++i) m->regionUVs[i] = Num(At(uvs, i));
                ReadVertices(map, m, int(nu));
                json_object* tris = Get(map, "triangles");
                size_t nt = ArrayLen(tris);
                if (nt % 3) Fail("bad mesh triangles in " + name);
                for (size_t i = 0; i < nt; ++i) {
                    int t = json_object_get_int(At(tris, i));
                    // With 8 UV floats the highest valid index is 3. The extra bound at 65535
                    // keeps the narrowing to uint16_t from wrapping.
                    if (t < 0 || size_t(t) >= nu / 2 || t > 65535) Fail("mesh triangle index out of range in " + name);
                    m->triangles.push_back(uint16_t(t));
                }
                // The text counts hull vertices, the field counts floats: a hull of 4 is stored as
                // 8.
                m->hullLength = GetInt(map, "hull", 0) * 2;
                m->region = atlas ? atlas->FindRegion(m->path) : nullptr;
                if (!m->region) Fail("Region not found in atlas: " + name);
                m->UpdateUVs();
            } catch (...) {
                delete m;
                throw;
            }
            return m;
        }
        if (type == "boundingbox" || type == "clipping") {
            CVertexAttachment* v;
            if (type == "clipping") {
                auto* c = new CClippingAttachment();
                std::string end = GetString(map, "end", "");
                // The end slot is looked up by name, which is why slots are read before skins.
                if (!end.empty()) c->endSlot = data->FindSlot(end);
                v = c;
            } else {
                v = new CBoundingBoxAttachment();
            }
            v->name = name;
            v->id = nextId++;
            int count = GetInt(map, "vertexCount", 0);
            try {
                // The upper bound also keeps count * 2 well within an int.
                if (count < 0 || count > 65535) Fail("bad vertex count in " + name);
                ReadVertices(map, v, count * 2);
            } catch (...) {
                delete v;
                throw;
            }
            return v;
        }
        // Path, point and linked-mesh attachments are not supported: skipped.
        return nullptr;
    }

    // Attachments are filed under slot index and map key. An entry's own "name" goes to the
    // attachment and its default path, so the key and the attachment name may differ; deform
    // timelines look up by the key.
    void ReadSkin(const std::string& name, json_object* slotsMap) {
        if (data->FindSkin(name)) Fail("duplicate skin: " + name);
        auto* skin = new CSkin(name);
        // Stored before the slot map is read, so a failure further down does not lose the skin. A
        // missing map still leaves an empty skin that can be found by name.
        data->skins.push_back(skin);
        if (name == "default") data->defaultSkin = skin;
        if (!slotsMap || !json_object_is_type(slotsMap, json_type_object)) return;
        json_object_object_foreach(Obj(slotsMap), slotName, attMap) {
            int slot = data->FindSlot(slotName);
            if (slot < 0) Fail(std::string("Slot not found: ") + slotName);
            if (!json_object_is_type(attMap, json_type_object)) continue;
            json_object_object_foreach(Obj(attMap), attName, att) {
                CAttachment* a = ReadAttachment(att, GetString(att, "name", attName));
                if (a) skin->SetAttachment(slot, attName, a);
            }
        }
    }

    // Appends one time, and one curve if asked, per key, so index i means the same key in these
    // lists and in the values the caller adds. Equal times are allowed; a smaller one fails. A
    // missing time is 0, so it is rejected after a positive time.
    void ReadKeyTimes(json_object* keys, Vec<float>& times, Vec<Curve>* curves) {
        size_t n = ArrayLen(keys);
        for (size_t i = 0; i < n; ++i) {
            json_object* k = At(keys, i);
            float t = GetFloat(k, "time", 0);
            if (!times.empty() && t < times.back()) Fail("key times out of order");
            times.push_back(t);
            if (curves) curves->push_back(ParseCurve(k));
        }
    }

    // Resolves slots, bones, skins, attachments and events by name, so they must be loaded first.
    // An unknown name ends the whole load. The duration becomes the largest last key time among
    // the timelines, or 0 if there are no later keys.
    void ReadAnimation(const std::string& name, json_object* map) {
        auto* anim = new CAnimation(name);
        data->animations.push_back(anim);
        float duration = 0;
        if (json_object* slots = Get(map, "slots")) {
            json_object_object_foreach(Obj(slots), slotName, tlMap) {
                int slot = data->FindSlot(slotName);
                if (slot < 0) Fail(std::string("Slot not found: ") + slotName);
                json_object_object_foreach(Obj(tlMap), tlName, keys) {
                    if (!strcmp(tlName, "attachment")) {
                        auto* t = new CAttachmentTimeline();
                        t->slot = slot;
                        anim->timelines.push_back(t);
                        ReadKeyTimes(keys, t->times, nullptr);
                        for (size_t i = 0; i < ArrayLen(keys); ++i) {
                            bool has = false;
                            t->names.push_back(GetString(At(keys, i), "name", "", &has));
                            // Records whether the key had a string name, so a null or missing name
                            // stays distinct from an empty one.
                            t->hasName.push_back(has);
                        }
                        if (!t->times.empty()) duration = std::max(duration, t->times.back());
                    } else if (!strcmp(tlName, "color") || !strcmp(tlName, "twoColor")) {
                        auto* t = new CColorTimeline();
                        t->slot = slot;
                        t->twoColor = !strcmp(tlName, "twoColor");
                        anim->timelines.push_back(t);
                        ReadKeyTimes(keys, t->times, &t->curves);
                        for (size_t i = 0; i < ArrayLen(keys); ++i) {
                            json_object* k = At(keys, i);
                            Color c = ParseColor(GetString(k, t->twoColor ? "light" : "color", "FFFFFFFF"), Color{});
                            // A key takes four floats here, or seven when the timeline also has a
                            // dark colour, since the dark alpha is not stored. Key 2 therefore
                            // starts at float 8 or 14.
                            t->values.insert(t->values.end(), {c.r, c.g, c.b, c.a});
                            if (t->twoColor) {
                                Color d = ParseColor(GetString(k, "dark", "000000"), Color{0, 0, 0, 1});
                                t->values.insert(t->values.end(), {d.r, d.g, d.b});
                            }
                        }
                        if (!t->times.empty()) duration = std::max(duration, t->times.back());
                    } else {
                        Fail(std::string("Invalid timeline type for a slot: ") + tlName);
                    }
                }
            }
        }
        if (json_object* bones = Get(map, "bones")) {
            json_object_object_foreach(Obj(bones), boneName, tlMap) {
                int bone = data->FindBone(boneName);
                if (bone < 0) Fail(std::string("Bone not found: ") + boneName);
                json_object_object_foreach(Obj(tlMap), tlName, keys) {
                    auto* t = new CBoneTimeline();
                    t->bone = bone;
                    // Stands in for a missing x or y: 0 for offsets and shear, changed to 1 for
                    // scale so that an omitted axis stays unscaled.
                    float def = 0;
                    if (!strcmp(tlName, "rotate")) t->kind = CBoneTimeline::Rotate;
                    else if (!strcmp(tlName, "translate")) t->kind = CBoneTimeline::Translate;
                    else if (!strcmp(tlName, "scale")) t->kind = CBoneTimeline::Scale, def = 1;
                    else if (!strcmp(tlName, "shear")) t->kind = CBoneTimeline::Shear;
                    else {
                        // The timeline is not in the animation yet, so it is freed here before the
                        // throw.
                        delete t;
                        Fail(std::string("Invalid timeline type for a bone: ") + tlName);
                    }
                    anim->timelines.push_back(t);
                    ReadKeyTimes(keys, t->times, &t->curves);
                    float s = t->kind == CBoneTimeline::Translate ? scale : 1.f;
                    for (size_t i = 0; i < ArrayLen(keys); ++i) {
                        json_object* k = At(keys, i);
                        if (t->kind == CBoneTimeline::Rotate) {
                            // Rotation stores one float per key, taking "angle" first and "value"
                            // if that is absent; the other kinds store two.
                            t->values.push_back(GetFloat(k, "angle", GetFloat(k, "value", 0)));
                        } else {
                            t->values.push_back(GetFloat(k, "x", def) * s);
                            t->values.push_back(GetFloat(k, "y", def) * s);
                        }
                    }
                    if (!t->times.empty()) duration = std::max(duration, t->times.back());
                }
            }
        }
        if (json_object* deform = Get(map, "deform")) {
            json_object_object_foreach(Obj(deform), skinName, slotsMap) {
                CSkin* skin = data->FindSkin(skinName);
                if (!skin) Fail(std::string("Skin not found: ") + skinName);
                json_object_object_foreach(Obj(slotsMap), slotName, attMap) {
                    int slot = data->FindSlot(slotName);
                    if (slot < 0) Fail(std::string("Slot not found: ") + slotName);
                    json_object_object_foreach(Obj(attMap), attName, keys) {
                        CAttachment* a = skin->GetAttachment(slot, attName);
                        // Regions have no vertex list. ReadAttachment builds its other kinds on
                        // CVertexAttachment, which is what makes the cast below valid.
                        if (!a || a->type == AttachmentType::Region) Fail(std::string("Deform attachment not found: ") + attName);
                        auto* va = static_cast<CVertexAttachment*>(a);
                        bool weighted = !va->bones.empty();
                        // Weighted vertices hold x, y and weight per influence, but a deform moves
                        // just x and y: 12 stored floats are 4 influences and give 8 deform
                        // floats.
                        size_t len = weighted ? va->vertices.size() / 3 * 2 : va->vertices.size();
                        auto* t = new CDeformTimeline();
                        t->slot = slot;
                        t->attachment = va;
                        anim->timelines.push_back(t);
                        ReadKeyTimes(keys, t->times, &t->curves);
                        for (size_t i = 0; i < ArrayLen(keys); ++i) {
                            json_object* k = At(keys, i);
                            // Starts as zeros because a key may list a mere slice. With length 8,
                            // scale 1, offset 2 and values 5, 6, entries 2 and 3 are set and the
                            // rest stay 0.
                            Vec<float> f(len, 0.f);
                            json_object* vs = Get(k, "vertices");
                            size_t start = size_t(std::max(0, GetInt(k, "offset", 0)));
                            size_t nv = ArrayLen(vs);
                            // Checked before the copy, which would otherwise write past the end of
                            // the frame. A negative offset has already become 0.
                            if (start + nv > len) Fail(std::string("Deform vertices out of range: ") + attName);
                            for (size_t j = 0; j < nv; ++j) f[start + j] = Num(At(vs, j)) * scale;
                            if (!weighted)
                                for (size_t j = 0; j < len; ++j) f[j] += va->vertices[j];
                            // Unweighted frames hold final positions, with the already scaled base
                            // vertices added in; weighted frames hold offsets alone. Code that
                            // uses the frames must tell the two apart.
                            t->frames.push_back(std::move(f));
                        }
                        if (t->frames.empty()) t->times.clear();
                        if (!t->times.empty()) duration = std::max(duration, t->times.back());
                    }
                }
            }
        }
        json_object* dro = Get(map, "drawOrder");
        if (!dro) dro = Get(map, "draworder");
        if (size_t n = ArrayLen(dro)) {
            auto* t = new CDrawOrderTimeline();
            anim->timelines.push_back(t);
            ReadKeyTimes(dro, t->times, nullptr);
            int slotCount = int(data->slots.size());
            for (size_t i = 0; i < n; ++i) {
                json_object* offsets = Get(At(dro, i), "offsets");
                // Stays empty for a key without offsets, so an empty order stands for no listed
                // changes and still keeps orders in step with times.
                Vec<int> order;
                if (size_t no = ArrayLen(offsets)) {
                    // Must come before the subtraction below, which is unsigned and would wrap to
                    // a huge size.
                    if (no > size_t(slotCount)) Fail("too many draw order offsets");
                    // Turns slot moves into a full permutation. Moved slots go to their targets
                    // first, and the others fill the gaps in their old order. With 4 slots and
                    // slot 1 moved by 2, order[3] becomes 1, unchanged is 0, 2, 3, and the result
                    // is 0, 2, 3, 1. The value -1 marks a free place.
                    order.assign(size_t(slotCount), -1);
                    Vec<int> unchanged(size_t(slotCount) - no);
                    int original = 0, unchangedIndex = 0;
                    for (size_t j = 0; j < no; ++j) {
                        json_object* o = At(offsets, j);
                        int slot = data->FindSlot(GetString(o, "slot", ""));
                        // Offsets must be listed by rising slot index without repeats, because
                        // original has already passed the earlier slots. The test also catches a
                        // negative index for an unknown name.
                        if (slot < original) Fail("bad draw order slot");
                        while (original != slot) {
                            if (size_t(unchangedIndex) >= unchanged.size()) Fail("bad draw order offsets");
                            unchanged[size_t(unchangedIndex++)] = original++;
                        }
                        int to = original + GetInt(o, "offset", 0);
                        // Two slots may not land on the same place, and a target must lie within
                        // the slot list.
                        if (to < 0 || to >= slotCount || order[size_t(to)] != -1) Fail("bad draw order offset");
                        order[size_t(to)] = original++;
                    }
                    while (original < slotCount) {
                        if (size_t(unchangedIndex) >= unchanged.size()) Fail("bad draw order offsets");
                        unchanged[size_t(unchangedIndex++)] = original++;
                    }
                    for (int j = slotCount - 1; j >= 0; --j)
                        if (order[size_t(j)] == -1) {
                            if (unchangedIndex <= 0) Fail("bad draw order offsets");
                            // Filling from the back while taking the last unchanged slot first
                            // keeps their relative order.
                            order[size_t(j)] = unchanged[size_t(--unchangedIndex)];
                        }
                }
                t->orders.push_back(std::move(order));
            }
            // The list has at least one key in this branch, so back() is valid.
            duration = std::max(duration, t->times.back());
        }
        if (size_t n = ArrayLen(Get(map, "events"))) {
            json_object* evs = Get(map, "events");
            auto* t = new CEventTimeline();
            anim->timelines.push_back(t);
            ReadKeyTimes(evs, t->times, nullptr);
            for (size_t i = 0; i < n; ++i) {
                json_object* k = At(evs, i);
                CEventData* ed = data->FindEvent(GetString(k, "name", ""));
                if (!ed) Fail("Event not found: " + GetString(k, "name", ""));
                auto* e = new CEvent();
                e->data = ed;
                e->time = t->times[i];
                // Values missing from the key are taken from the event's definition, so a key need
                // list just what differs.
                e->intValue = GetInt(k, "int", ed->intValue);
                e->floatValue = GetFloat(k, "float", ed->floatValue);
                bool has = false;
                e->stringValue = GetString(k, "string", "", &has);
                e->hasString = has;
                if (!has && ed->hasString) {
                    e->stringValue = ed->stringValue;
                    e->hasString = true;
                }
                t->events.push_back(e);
            }
            duration = std::max(duration, t->times.back());
        }
        anim->duration = duration;
    }

    // Bones come first, then slots, skins, events and animations, because each of these steps
    // looks up names from earlier ones. Moving a section forward would turn valid references into
    // failures.
    void Read(json_object* root) {
        if (!json_object_is_type(root, json_type_object)) Fail("skeleton JSON is not an object");
        if (json_object* sk = Get(root, "skeleton")) {
            data->hash = GetString(sk, "hash", "");
            data->version = GetString(sk, "spine", "");
            data->x = GetFloat(sk, "x", 0);
            data->y = GetFloat(sk, "y", 0);
            data->width = GetFloat(sk, "width", 0);
            data->height = GetFloat(sk, "height", 0);
        }
        json_object* bones = Get(root, "bones");
        for (size_t i = 0; i < ArrayLen(bones); ++i) {
            json_object* b = At(bones, i);
            auto* bd = new CBoneData();
            // Stored before its fields are read, so that a bad parent does not strand it.
            data->bones.push_back(bd);
            bd->index = int(i);
            bd->name = GetString(b, "name", "");
            bool hasParent = false;
            std::string parent = GetString(b, "parent", "", &hasParent);
            if (hasParent) {
                bd->parent = data->FindBone(parent);
                // A parent must come earlier in the array; the bone itself is already in the list
                // and is ruled out by the index test. Parents thus precede their children, which
                // also excludes cycles.
                if (bd->parent < 0 || bd->parent >= int(i)) Fail("Parent bone not found: " + parent);
            }
            bd->length = GetFloat(b, "length", 0) * scale;
            bd->x = GetFloat(b, "x", 0) * scale;
            bd->y = GetFloat(b, "y", 0) * scale;
            bd->rotation = GetFloat(b, "rotation", 0);
            bd->scaleX = GetFloat(b, "scaleX", 1);
            bd->scaleY = GetFloat(b, "scaleY", 1);
            bd->shearX = GetFloat(b, "shearX", 0);
            bd->shearY = GetFloat(b, "shearY", 0);
            std::string tm = GetString(b, "transform", "normal");
            if (tm == "onlyTranslation") bd->transformMode = TransformMode::OnlyTranslation;
            else if (tm == "noRotationOrReflection") bd->transformMode = TransformMode::NoRotationOrReflection;
            else if (tm == "noScale") bd->transformMode = TransformMode::NoScale;
            else if (tm == "noScaleOrReflection") bd->transformMode = TransformMode::NoScaleOrReflection;
            // Either flag set to false overrides the "transform" string read above.
            if (!GetBool(b, "inheritRotation", true) || !GetBool(b, "inheritScale", true))
                bd->transformMode = TransformMode::OnlyTranslation;
        }
        json_object* slots = Get(root, "slots");
        for (size_t i = 0; i < ArrayLen(slots); ++i) {
            json_object* s = At(slots, i);
            auto* sd = new CSlotData();
            data->slots.push_back(sd);
            sd->index = int(i);
            sd->name = GetString(s, "name", "");
            std::string bone = GetString(s, "bone", "");
            sd->bone = data->FindBone(bone);
            if (sd->bone < 0) Fail("Slot bone not found: " + bone);
            sd->color = ParseColor(GetString(s, "color", ""), Color{});
            std::string dark = GetString(s, "dark", "");
            if (!dark.empty()) {
                sd->hasDark = true;
                sd->dark = ParseColor(dark, Color{0, 0, 0, 1});
                // The dark colour carries no alpha of its own, so a seventh and eighth digit have
                // no effect.
                sd->dark.a = 1;
            }
            sd->attachmentName = GetString(s, "attachment", "");
            std::string blend = GetString(s, "blend", "normal");
            if (blend == "additive") sd->blendMode = BlendMode::Additive;
            else if (blend == "multiply") sd->blendMode = BlendMode::Multiply;
            else if (blend == "screen") sd->blendMode = BlendMode::Screen;
        }
        // IK, transform and path constraints ("ik", "transform", "path") are not supported.
        json_object* skins = Get(root, "skins");
        // Two layouts are accepted: an array of objects with "name" and "attachments", or an
        // object that maps skin names straight to their slot maps.
        if (skins && json_object_is_type(skins, json_type_array)) {
            for (size_t i = 0; i < ArrayLen(skins); ++i) {
                json_object* s = At(skins, i);
                ReadSkin(GetString(s, "name", ""), Get(s, "attachments"));
            }
        } else if (skins && json_object_is_type(skins, json_type_object)) {
            json_object_object_foreach(Obj(skins), skinName, slotsMap) ReadSkin(skinName, slotsMap);
        }
        // The default skin comes first.
        if (data->defaultSkin && data->skins.front() != data->defaultSkin) {
            auto it = std::find(data->skins.begin(), data->skins.end(), data->defaultSkin);
            // Moves one element to the front and shifts those before it by one, so a, b, default
            // becomes default, a, b and the other skins keep their order.
            std::rotate(data->skins.begin(), it, it + 1);
        }
        if (json_object* events = Get(root, "events")) {
            json_object_object_foreach(Obj(events), evName, ev) {
                auto* e = new CEventData();
                e->name = evName;
                e->intValue = GetInt(ev, "int", 0);
                e->floatValue = GetFloat(ev, "float", 0);
                bool has = false;
                e->stringValue = GetString(ev, "string", "", &has);
                e->hasString = has;
                // Event definitions must be in place before the animations below, whose event keys
                // refer to them by name.
                data->events.push_back(e);
            }
        }
        if (json_object* anims = Get(root, "animations")) {
            json_object_object_foreach(Obj(anims), animName, am) ReadAnimation(animName, am);
        }
    }
};
}  // namespace

// Needs zero-terminated text. Null is passed on with length 0 and reported as an error by the
// other overload.
CSkeletonData* CSkeletonJson::ReadSkeletonData(const char* json) {
    return ReadSkeletonData(json, json ? std::strlen(json) : 0);
}

// Returns data that the caller then owns, or null with the reason in error, which is cleared at
// the start of a call.
CSkeletonData* CSkeletonJson::ReadSkeletonData(const char* json, size_t length) {
    error.clear();
    // The tokener takes its length as an int, so the upper limit keeps the cast below from
    // changing the value.
    if (!json || length == 0 || length > 0x7fffffff) {
        error = "Invalid skeleton JSON: empty";
        return nullptr;
    }
    json_tokener* tok = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tok, json, int(length));
    // The status has to be read before the tokener is freed. Text that breaks off early leaves a
    // status other than success and is rejected as well.
    json_tokener_error jerr = json_tokener_get_error(tok);
    json_tokener_free(tok);
    if (!root || jerr != json_tokener_success) {
        if (root) json_object_put(root);
        error = std::string("Invalid skeleton JSON: ") + json_tokener_error_desc(jerr);
        return nullptr;
    }
    // A fresh Reader per call, so ids and data do not carry over from one load to the next.
    Reader r{atlas_, scale};
    r.data = new CSkeletonData();
    try {
        r.Read(root);
    } catch (const JsonError& e) {
        error = e.text;
        // Drops the partly built skeleton, so a caller gets either a complete result or null.
        delete r.data;
        r.data = nullptr;
    }
    // Reached after success and after a JsonError alike. The tree can go because the strings were
    // copied while reading.
    json_object_put(root);
    return r.data;
}

}  // namespace kzskel
