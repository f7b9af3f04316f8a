// Place tests and contact motion over the collision trees.
#include "runner/motion/Collision_Queries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool Live(const CCollider* c) { return !c->Gone(); }

// An instance asked about by id is tested directly, not found in a tree, so nothing else brings
// its box up to date: one that no collision pass refreshes (no events, not solid, not queried by
// object) would be tested where it was when its box was last computed.
void BoxUpToDate(CCollisionWorld& w, CCollider* c) {
    w.Sync(c);
    if (Live(c) && (c->body.flags & kCollFlagBoxStale)) w.ComputeBox(c);
}

// Puts every live instance of an object target into its tree (the object becomes tracked), so
// that the tree search sees them. Ids are tested directly and need nothing.
void EnsureTracked(CCollisionWorld& w, ICollisionScene& s, int32_t target) {
    if (target >= kFirstInstanceId) return;
    s.TrackObject(target);
    std::vector<CCollider*> found;
    s.Collect(target, found);
    for (CCollider* c : found) {
        if (!Live(c) || (c->body.flags & kCollFlagInTree) || c->objectIndex < 0) continue;
        c->objectFlags |= kCollObjQueried | kCollObjTracked;
        if (c->body.mask) w.ComputeBox(c);
    }
}

// Self moved to (x, y) for the duration of a test; the body (position, box, flags) comes back
// exactly as it was. A test where self stands already, with a box no change has marked stale (a
// crowd asking whether it still touches something), would recompute the box it has: it is left
// as it is.
struct MovedBody {
    CCollider* c;
    CCollisionBody saved;
    bool moved;
    MovedBody(CCollider* self, float x, float y, bool integerMode)
        : c(self), moved(!(x == self->body.x && y == self->body.y && !(self->body.flags & kCollFlagBoxStale))) {
        if (!moved) return;
        saved = c->body;
        c->body.x = x;
        c->body.y = y;
        Collision_ComputeBoundingBox(c->body, integerMode);
    }
    ~MovedBody() {
        if (moved) c->body = saved;
    }
};

struct PlaceSearch {
    CCollisionWorld* world;
    ICollisionScene* scene;
    CCollider* self;
    int32_t target;
    bool solidOnly;
    bool integerMode;
    std::vector<CCollider*>* list;
    CCollider* found = nullptr;
};

// The test of one found collider, already brought up to date from its owner.
bool PlaceAccept(CCollider* c, PlaceSearch* p) {
    if (!Live(c)) return true;
    if (p->solidOnly && !(c->body.flags & kCollFlagSolid)) return true;
    if (p->target != kTargetAll && !p->scene->Matches(c, p->target)) return true;
    if (!Collision_Instance(p->self->body, c->body, false, p->integerMode)) return true;
    if (p->list) {
        p->list->push_back(c);
        return true;
    }
    p->found = c;
    return false;
}

bool PlaceVisit(CCollider* c, void* ctx) {
    auto* p = static_cast<PlaceSearch*>(ctx);
    if (c == p->self) return true;
    p->world->Sync(c);
    return PlaceAccept(c, p);
}

// The place search shared by instance_place, place_empty and place_free.
CCollider* PlaceQuery(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y, int32_t target,
                      bool solidOnly, std::vector<CCollider*>* list) {
    if (!self) return nullptr;
    // Once every collider is tracked, each one enters its tree as soon as it is made or moved, so
    // the walk over the whole room that brings untracked boxes up to date is needed only once.
    if (solidOnly || target == kTargetAll) w.SetAllTracked(true);
    if (target == kTargetAll && !w.AllWalked()) {
        w.SetAllWalked();
        s.TrackObject(kTargetAll);
        std::vector<CCollider*> all;
        s.Collect(kTargetAll, all);
        for (CCollider* c : all)
            if (Live(c) && !(c->body.flags & kCollFlagInTree) && c->objectIndex >= 0 && c->body.mask) w.ComputeBox(c);
    } else if (target != kTargetAll) {
        EnsureTracked(w, s, target);
    }
    w.RefreshBoundingBoxes();
    w.Sync(self);
    MovedBody moved(self, x, y, w.IntegerMode());
    // Self's box at the tested place is computed as any box is, so a place whose box is not a
    // number is reported (the test then meets nothing, and self comes back as it was).
    if (moved.moved) w.ReportInvalidBox(self);
    PlaceSearch ps{&w, &s, self, target, solidOnly, w.IntegerMode(), list};
    if (target >= kFirstInstanceId) {
        // place_meeting against one instance is the test a crowded room asks most: the instance is
        // synced once, its box recomputed only when a change marked it stale. Self never meets
        // itself, and its box is left alone while it stands moved.
        CCollider* c = s.FindId(target);
        if (!c || c == self) return nullptr;
        w.Sync(c);
        if (Live(c) && (c->body.flags & kCollFlagBoxStale)) w.ComputeBox(c);
        if (c->space == self->space) PlaceAccept(c, &ps);
        return ps.found;
    }
    const CCollisionWorld::Tree::Rect box = CCollisionWorld::RectOf(self);
    // A box with a side that is not a number (an instance at a NaN position) meets nothing; the
    // tree's overlap test would take it as meeting every branch and test the whole room, once per
    // step of a move.
    if (std::isnan(box.min[0]) || std::isnan(box.min[1]) || std::isnan(box.max[0]) || std::isnan(box.max[1]))
        return nullptr;
    CCollisionWorld::Tree& tree = w.GetTree(self->space);
    tree.Search(box, PlaceVisit, &ps);
    if (!ps.found) w.SearchExcluded(self->space, box, PlaceVisit, &ps);
    return ps.found;
}

struct ShapeSearch {
    CCollisionWorld* world;
    ICollisionScene* scene;
    CCollider* self;
    int32_t target;
    bool notme, precise, integerMode;
    std::vector<CCollider*>* list;
    float x1, y1, x2, y2;
    bool line;
    bool ellipse = false;  // the ellipse inscribed in the box, over every collision space
    CCollider* found = nullptr;
};

bool ShapeAccept(CCollider* c, ShapeSearch* p) {
    p->world->Sync(c);
    if (!Live(c) || (p->notme && c == p->self)) return false;
    if (p->target != kTargetAll && !p->scene->Matches(c, p->target)) return false;
    if (p->ellipse) return Collision_Ellipse(c->body, p->x1, p->y1, p->x2, p->y2, p->precise, p->integerMode);
    return p->line ? Collision_Line(c->body, p->x1, p->y1, p->x2, p->y2, p->precise, p->integerMode)
                   : Collision_Rectangle(c->body, p->x1, p->y1, p->x2, p->y2, p->precise, p->integerMode);
}

bool ShapeVisit(CCollider* c, void* ctx) {
    auto* p = static_cast<ShapeSearch*>(ctx);
    if (!ShapeAccept(c, p)) return true;
    if (p->list) {
        p->list->push_back(c);
        return true;
    }
    p->found = c;
    return false;
}

// The line search enters only the children whose box the line crosses.
bool LineWalk(CCollisionWorld::Tree::Node* node, ShapeSearch* p) {
    for (int i = 0; i < node->count; ++i) {
        const auto& b = node->branch[i];
        if (!Line_IntersectsBox(p->x1, p->y1, p->x2, p->y2, b.rect.min[0], b.rect.min[1], b.rect.max[0], b.rect.max[1]))
            continue;
        if (node->IsLeaf()) {
            if (!ShapeVisit(b.data, p)) return false;
        } else if (!LineWalk(b.child, p)) {
            return false;
        }
    }
    return true;
}

CCollider* ShapeQuery(CCollisionWorld& w, ICollisionScene& s, ShapeSearch& p, int space) {
    if (p.target >= kFirstInstanceId) {
        std::vector<CCollider*> one;
        s.Collect(p.target, one);
        for (CCollider* c : one) {
            BoxUpToDate(w, c);
            if (!ShapeVisit(c, &p)) break;
        }
        return p.found;
    }
    if (p.target == kTargetAll) {
        w.SetAllTracked(true);
    }
    if (p.target == kTargetAll && !w.AllWalked()) {
        w.SetAllWalked();
        s.TrackObject(kTargetAll);
        std::vector<CCollider*> all;
        s.Collect(kTargetAll, all);
        for (CCollider* c : all)
            if (Live(c) && !(c->body.flags & kCollFlagInTree) && c->objectIndex >= 0 && c->body.mask) w.ComputeBox(c);
    } else if (p.target != kTargetAll) {
        EnsureTracked(w, s, p.target);
    }
    w.RefreshBoundingBoxes();
    if (p.ellipse) {
        // The ellipse test has no collision space of its own: each tree in turn, by the ellipse's box.
        const auto r = CCollisionWorld::Tree::MakeRect(std::min(p.x1, p.x2), std::min(p.y1, p.y2),
                                                       std::max(p.x1, p.x2), std::max(p.y1, p.y2));
        for (int k = 0; k < 3 && !p.found; ++k) w.GetTree(k).Search(r, ShapeVisit, &p);
        for (int k = 0; k < 3 && !p.found; ++k) w.SearchExcluded(k, r, ShapeVisit, &p);
        return p.found;
    }
    CCollisionWorld::Tree& tree = w.GetTree(space);
    if (p.line) {
        tree.SetBusy(true);
        LineWalk(tree.Root(), &p);
        tree.SetBusy(false);
    } else {
        auto r = CCollisionWorld::Tree::MakeRect(p.x1, p.y1, p.x2, p.y2);
        tree.Search(r, ShapeVisit, &p);
    }
    // Excluded colliders by the shape's box (ShapeVisit makes the exact test, a line's included).
    if (!p.found) w.SearchExcluded(space, CCollisionWorld::Tree::MakeRect(p.x1, p.y1, p.x2, p.y2), ShapeVisit, &p);
    return p.found;
}

bool FreeAt(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y, bool all) {
    return all ? Command_PlaceEmpty(w, s, self, x, y, kTargetAll) : Command_PlaceFree(w, s, self, x, y);
}

int StepCount(float maximum) {
    if (!(maximum > 0)) return 1000;  // NaN too: it has no rounded step count
    float r = std::round(maximum);
    return r > 1e9f ? 1000000000 : (int)r;
}

constexpr float kPi = 3.1415927f;

}  // namespace

CCollider* Command_InstancePlace(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y,
                                 int32_t target, std::vector<CCollider*>* list) {
    return PlaceQuery(w, s, self, x, y, target, false, list);
}

bool Command_PlaceMeeting(CCollisionWorld& w, ICollisionScene& s, CCollider* self, int32_t target, float x, float y) {
    return PlaceQuery(w, s, self, x, y, target, false, nullptr) != nullptr;
}

bool Command_PlaceEmpty(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y, int32_t target) {
    return PlaceQuery(w, s, self, x, y, target, false, nullptr) == nullptr;
}

bool Command_PlaceFree(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y) {
    return PlaceQuery(w, s, self, x, y, kTargetAll, true, nullptr) == nullptr;
}

CCollider* Command_CollisionRectangle(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1,
                                      float x2, float y2, int space, int32_t target, bool precise, bool notme,
                                      std::vector<CCollider*>* list) {
    ShapeSearch p{&w, &s, self, target, notme, precise, w.IntegerMode(), list, x1, y1, x2, y2, false};
    return ShapeQuery(w, s, p, space);
}

CCollider* Command_CollisionLine(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1, float x2,
                                 float y2, int space, int32_t target, bool precise, bool notme,
                                 std::vector<CCollider*>* list) {
    ShapeSearch p{&w, &s, self, target, notme, precise, w.IntegerMode(), list, x1, y1, x2, y2, true};
    return ShapeQuery(w, s, p, space);
}

CCollider* Command_CollisionEllipse(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1,
                                    float x2, float y2, int32_t target, bool precise, bool notme,
                                    std::vector<CCollider*>* list) {
    ShapeSearch p{&w, &s, self, target, notme, precise, w.IntegerMode(), list, x1, y1, x2, y2, false, true};
    return ShapeQuery(w, s, p, 0);
}

bool Line_IntersectsBox(float x1, float y1, float x2, float y2, float minX, float minY, float maxX, float maxY) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    if (x1 >= maxX + 1 || x2 < minX) return false;
    if (std::max(y1, y2) < minY || std::min(y1, y2) >= maxY + 1) return false;
    if (x2 != x1) {
        float k = (y2 - y1) / (x2 - x1);
        if (x1 < minX) y1 += (minX - x1) * k, x1 = minX;
        if (x2 > maxX + 1) y2 -= (x2 - maxX - 1) * k, x2 = maxX + 1;
    }
    if (y1 < minY && y2 < minY) return false;
    if (y1 >= maxY + 1 && y2 >= maxY + 1) return false;
    return true;
}

namespace {

// The colliders a run of contact steps may meet: every one (in its tree or among the excluded
// ones) whose box overlaps the rectangle the run's boxes sweep, gathered by one search for the run.
// Nothing the steps do changes another collider, so each step then tests only those its own box
// overlaps: the ones the place test's search would have found there. A step whose box falls outside
// the swept rectangle (rounding at far coordinates) starts a new run from itself.
class ContactRun {
public:
    ContactRun(CCollisionWorld& w, ICollisionScene& s, CCollider* self, bool all)
        : m_ps{&w, &s, self, kTargetAll, !all, w.IntegerMode(), nullptr} {}

    // Whether self at (x, y) meets nothing (a solid only for the solid form): PlaceQuery's answer.
    // `ahead` is the position the run may reach, steps from here on the same line.
    bool FreeAt(float x, float y, float aheadX, float aheadY) {
        CCollisionWorld& w = *m_ps.world;
        // As each place test does: boxes a move marked stale are brought up to date (self's tree
        // entry included, so the tree changes as the step-by-step tests change it).
        w.RefreshBoundingBoxes();
        w.Sync(m_ps.self);
        MovedBody moved(m_ps.self, x, y, m_ps.integerMode);
        if (moved.moved) w.ReportInvalidBox(m_ps.self);
        const CCollisionWorld::Tree::Rect box = CCollisionWorld::RectOf(m_ps.self);
        if (std::isnan(box.min[0]) || std::isnan(box.min[1]) || std::isnan(box.max[0]) || std::isnan(box.max[1]))
            return true;
        if (!m_valid || !Inside(box, m_swept)) Gather(box, aheadX, aheadY);
        m_ps.found = nullptr;
        for (CCollider* c : m_candidates)
            if (CCollisionWorld::Tree::Overlap(box, CCollisionWorld::RectOf(c)) && !PlaceAccept(c, &m_ps)) return false;
        return true;
    }

private:
    static bool Inside(const CCollisionWorld::Tree::Rect& a, const CCollisionWorld::Tree::Rect& b) {
        return a.min[0] >= b.min[0] && a.min[1] >= b.min[1] && a.max[0] <= b.max[0] && a.max[1] <= b.max[1];
    }
    static bool Collect(CCollider* c, void* ctx) {
        auto* run = static_cast<ContactRun*>(ctx);
        if (c == run->m_ps.self) return true;
        run->m_ps.world->Sync(c);
        run->m_candidates.push_back(c);
        return true;
    }
    // The candidates for the boxes from `box` (self's box now) to self's box at (aheadX, aheadY),
    // with a margin for the rounding of the positions in between.
    void Gather(const CCollisionWorld::Tree::Rect& box, float aheadX, float aheadY) {
        CCollider* self = m_ps.self;
        CCollisionWorld::Tree::Rect end = box;
        {
            MovedBody moved(self, aheadX, aheadY, m_ps.integerMode);
            end = CCollisionWorld::RectOf(self);
        }
        const float margin = 2 + 1e-5f * (std::fabs(aheadX) + std::fabs(aheadY) + std::fabs(self->body.x) + std::fabs(self->body.y));
        m_swept = box;
        for (int k = 0; k < 2; ++k) {
            // An end box that is not a number leaves the run to its first step.
            if (!std::isnan(end.min[k]) && !std::isnan(end.max[k])) {
                m_swept.min[k] = std::min(m_swept.min[k], end.min[k]);
                m_swept.max[k] = std::max(m_swept.max[k], end.max[k]);
            }
            m_swept.min[k] -= margin;
            m_swept.max[k] += margin;
        }
        m_candidates.clear();
        CCollisionWorld& w = *m_ps.world;
        w.GetTree(self->space).Search(m_swept, Collect, this);
        w.SearchExcluded(self->space, m_swept, Collect, this);
        m_valid = true;
    }

    PlaceSearch m_ps;
    std::vector<CCollider*> m_candidates;
    CCollisionWorld::Tree::Rect m_swept{};
    bool m_valid = false;
};

// Steps gathered for by one search: a run of them sweeps a small rectangle, so that few
// colliders are tested at each step.
constexpr int kContactRunSteps = 64;

}  // namespace

void Command_MoveContact(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float direction, float maximum,
                         bool all) {
    if (!self) return;
    float dx = std::cos(direction * kPi / 180), dy = -std::sin(direction * kPi / 180);
    // The first test brings the trees up to date for the whole room, as every place test does.
    if (!FreeAt(w, s, self, self->body.x, self->body.y, all)) return;
    int n = StepCount(maximum);
    ContactRun run(w, s, self, all);
    for (int i = 0; i < n; ++i) {
        float nx = self->body.x + dx, ny = self->body.y + dy;
        const float ahead = (float)std::min(kContactRunSteps, n - i);
        if (!run.FreeAt(nx, ny, self->body.x + dx * ahead, self->body.y + dy * ahead)) break;
        w.SetPosition(self, nx, ny);
    }
}

void Command_MoveOutside(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float direction, float maximum,
                         bool all) {
    if (!self) return;
    float dx = std::cos(direction * kPi / 180), dy = -std::sin(direction * kPi / 180);
    if (FreeAt(w, s, self, self->body.x, self->body.y, all)) return;
    int n = StepCount(maximum);
    for (int i = 0; i < n; ++i) {
        w.SetPosition(self, self->body.x + dx, self->body.y + dy);
        if (FreeAt(w, s, self, self->body.x, self->body.y, all)) break;
    }
}

void Command_MoveBounce(CCollisionWorld& w, ICollisionScene& s, CCollider* self, bool advanced, bool all,
                        float speed, float* direction) {
    if (!self) return;
    bool contact = false;
    if (!FreeAt(w, s, self, self->body.x, self->body.y, all)) {
        w.SetPosition(self, self->xprevious, self->yprevious);
        contact = true;
    }
    float x = self->body.x, y = self->body.y;
    if (!advanced) {
        bool h = FreeAt(w, s, self, x + self->hspeed, y, all);
        bool v = FreeAt(w, s, self, x, y + self->vspeed, all);
        bool d = FreeAt(w, s, self, x + self->hspeed, y + self->vspeed, all);
        if (!h) {
            self->hspeed = -self->hspeed;
            if (!v) self->vspeed = -self->vspeed;
        } else if (!v) {
            self->vspeed = -self->vspeed;
        } else if (!d) {
            self->hspeed = -self->hspeed;
            self->vspeed = -self->vspeed;
        }
        return;
    }
    if (!direction) return;
    float base = std::round(*direction / 10) * 10;
    auto freeAt = [&](float a) {
        float r = a * kPi / 180;
        return FreeAt(w, s, self, x + std::cos(r) * speed, y - std::sin(r) * speed, all);
    };
    float down = base, up = base;
    for (int i = 1; i <= 35; ++i) {
        down = base - 10.0f * (float)i;
        if (freeAt(down)) break;
        contact = true;
    }
    for (int i = 1; i <= 35; ++i) {
        up = base + 10.0f * (float)i;
        if (freeAt(up)) break;
        contact = true;
    }
    if (contact) *direction = up + down + 180 - base;
}

namespace {
// The candidates of a nearest or furthest search, kept between calls (main thread; the scene's
// collection calls into nothing): every chaser asks for its nearest player each step.
std::vector<CCollider*>& SearchScratch() {
    static std::vector<CCollider*> found;
    found.clear();
    return found;
}
}  // namespace

CCollider* Command_InstanceNearest(ICollisionScene& s, float x, float y, int32_t target) {
    if (target >= kFirstInstanceId) return nullptr;
    std::vector<CCollider*>& found = SearchScratch();
    s.CollectPlaces(target, found);
    // From the largest float, strictly smaller only: a distance that is not a number or overflows
    // (a NaN or huge point, an instance far out) never wins, and the first found wins ties.
    CCollider* best = nullptr;
    float bestD = FLT_MAX;
    for (CCollider* c : found) {
        if (!Live(c)) continue;
        float dx = c->body.x - x, dy = c->body.y - y, d = dx * dx + dy * dy;
        if (d < bestD) best = c, bestD = d;
    }
    return best;
}

CCollider* Command_InstanceFurthest(ICollisionScene& s, float x, float y, int32_t target) {
    if (target >= kFirstInstanceId) return nullptr;
    std::vector<CCollider*>& found = SearchScratch();
    s.CollectPlaces(target, found);
    // From -1, strictly greater only: a distance that is not a number never wins.
    CCollider* best = nullptr;
    float bestD = -1;
    for (CCollider* c : found) {
        if (!Live(c)) continue;
        float dx = c->body.x - x, dy = c->body.y - y, d = dx * dx + dy * dy;
        if (d > bestD) best = c, bestD = d;
    }
    return best;
}
