// Collision trees, their lists and the per-frame collision pass.
#include "runner/motion/Collision_World.h"

#include "runner/debug/Profiler.h"
#include "runner/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace {

static_assert(std::is_standard_layout_v<CCollider>, "links are mapped back to their collider by offset");

template <size_t Offset>
CCollider* OwnerOf(CCollLink* link) {
    return reinterpret_cast<CCollider*>(reinterpret_cast<char*>(link) - Offset);
}
constexpr size_t kRefreshOff = offsetof(CCollider, refreshLink);
constexpr size_t kCandidateOff = offsetof(CCollider, candidateLink);

constexpr uint32_t kSearchGone = kCollFlagDestroyed | kCollFlagDeactivated | kCollFlagDestroyPending;

}  // namespace

CCollisionWorld::CCollisionWorld() = default;

CCollisionWorld::~CCollisionWorld() {
    for (Tree*& t : m_trees) {
        delete t;
        t = nullptr;
    }
}

CCollisionWorld::Tree& CCollisionWorld::GetTree(int space) {
    if (space < 0 || space > 2) space = 0;
    if (!m_trees[space]) m_trees[space] = new Tree(1024);
    return *m_trees[space];
}

void CCollisionWorld::LinkHead(CCollLink& sentinel, CCollLink& link) {
    if (link.owner) Unlink(link);
    link.next = sentinel.next;
    link.prev = &sentinel;
    sentinel.next->prev = &link;
    sentinel.next = &link;
    link.owner = &sentinel;
}

void CCollisionWorld::Unlink(CCollLink& link) {
    if (!link.owner) return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.next = link.prev = &link;
    link.owner = nullptr;
}

void CCollisionWorld::ComputeBox(CCollider* c) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionComputeBoundingBox);
    Sync(c);
    Tree::Rect previous = RectOf(c);
    const bool valid = Collision_ComputeBoundingBox(c->body, m_integer);
    if (valid) Update(c, previous);
    if (!m_events) return;
    m_events->Publish(c);
    if (!valid) ReportInvalidBox(c);
}

void CCollisionWorld::ReportInvalidBox(CCollider* c) {
    // Without a mask (or a skeleton pose) the box is the position: only a mask's box is invalid.
    const CCollisionBody& b = c->body;
    if (m_events && b.mask &&
        !(std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom)))
        m_events->InvalidBox(c);
}

// Only colliders that can matter enter a tree: tracked objects that have collision events or were
// asked about, solids, or anything while a query asks about all objects.
void CCollisionWorld::Update(CCollider* c, const Tree::Rect& previous) {
    bool inTree = (c->body.flags & kCollFlagInTree) != 0;
    if ((!inTree && c->Gone()) || c->objectIndex < 0) return;
    Tree& tree = GetTree(c->space);
    if (tree.IsBusy()) return;
    if (c->body.flags & m_excluded) {
        if (inTree) {
            tree.RemoveAnywhere(previous, c);
            c->body.flags &= ~kCollFlagInTree;
        }
        return;
    }
    if (!(c->objectFlags & kCollObjTracked)) return;
    if (!m_allTracked && !(c->objectFlags & (kCollObjHasCollisionEvents | kCollObjQueried)) &&
        !(c->body.flags & kCollFlagSolid))
        return;
    if (inTree) tree.RemoveAnywhere(previous, c);
    c->treeKinds = Collision_KindOf(c->objectIndex);
    if (m_presentKnown) NotePresent(c->objectIndex);
    tree.InsertRect(RectOf(c), c);
    c->body.flags |= kCollFlagInTree;
}

void CCollisionWorld::Remove(CCollider* c) {
    Tree& tree = GetTree(c->space);
    if (c->body.flags & kCollFlagInTree) {
        tree.RemoveAnywhere(RectOf(c), c);
        c->body.flags &= ~kCollFlagInTree;
        if (m_events) m_events->Publish(c);
    }
    Unlink(c->refreshLink);
    Unlink(c->candidateLink);
}

void CCollisionWorld::MarkDirty(CCollider* c) {
    Sync(c);
    if (c->objectIndex < 0) return;
    if (!(c->objectFlags & (kCollObjHasCollisionEvents | kCollObjQueried)) && !(c->body.flags & kCollFlagSolid)) return;
    LinkHead(m_refresh, c->refreshLink);
    QueueEvents(c);
}

void CCollisionWorld::QueueEvents(CCollider* c) {
    if (c->objectFlags & kCollObjHasCollisionEvents) LinkHead(m_candidates, c->candidateLink);
}

void CCollisionWorld::Refresh(CCollider* c) {
    ComputeBox(c);
    QueueEvents(c);
}

void CCollisionWorld::RefreshBoundingBoxes() {
    while (m_refresh.next != &m_refresh) {
        CCollLink* link = m_refresh.next;
        Unlink(*link);
        CCollider* c = OwnerOf<kRefreshOff>(link);
        if (!c->Gone()) ComputeBox(c);
    }
}

// A tree is emptied in place, keeping its node blocks: a room change or a load empties the trees a
// few times over, and a new tree would take (and clear) a fresh block each time. A tree in use by a
// walk is replaced instead.
void CCollisionWorld::EmptyTrees() {
    for (Tree*& t : m_trees) {
        if (t && !t->IsBusy()) {
            t->RemoveAll();
            continue;
        }
        delete t;
        t = new Tree(1024);
    }
}

void CCollisionWorld::Reset() {
    m_allWalked = false;
    m_presentKnown = false;
    EmptyTrees();
    while (m_refresh.next != &m_refresh) Unlink(*m_refresh.next);
    while (m_candidates.next != &m_candidates) Unlink(*m_candidates.next);
}

void CCollisionWorld::Rebuild(const std::vector<CCollider*>& active, const std::vector<CCollider*>& deactivated) {
    BeginRebuild();
    for (CCollider* c : active) RebuildActive(c);
    for (CCollider* c : deactivated) RebuildDeactivated(c);
}

void CCollisionWorld::BeginRebuild() {
    m_allWalked = false;
    m_presentKnown = false;
    EmptyTrees();
}

void CCollisionWorld::RebuildActive(CCollider* c) {
    Sync(c);
    c->body.flags &= ~kCollFlagInTree;
    c->body.flags |= kCollFlagBoxStale;
    if ((c->objectFlags & (kCollObjHasCollisionEvents | kCollObjQueried)) || (c->body.flags & kCollFlagSolid)) {
        LinkHead(m_refresh, c->refreshLink);
        QueueEvents(c);
    }
    // ComputeBox publishes the box and flags to the owner; any other collider is published here.
    // Nothing later in a rebuild changes an earlier collider's body, so each is published while
    // its owner is at hand.
    if (!(c->body.flags & (kSearchGone | kCollFlagInTree)) && (c->objectFlags & kCollObjTracked)) ComputeBox(c);
    else if (m_events) m_events->Publish(c);
}

void CCollisionWorld::RebuildDeactivated(CCollider* c) {
    Sync(c);
    c->body.flags &= ~kCollFlagInTree;
    if (m_events) m_events->Publish(c);
}

void CCollisionWorld::GatherExcluded(std::vector<CCollider*>& out) {
    out.clear();
    if (!m_events || !m_excluded) return;
    m_events->CollectExcluded(m_excluded, out);
    size_t kept = 0;
    for (CCollider* c : out) {
        Sync(c);
        if (c->Gone() || c->objectIndex < 0 || !c->body.mask) continue;
        if (c->body.flags & kCollFlagBoxStale) ComputeBox(c);
        out[kept++] = c;
    }
    out.resize(kept);
}

bool CCollisionWorld::VisitExcluded(const std::vector<CCollider*>& list, int space, const Tree::Rect& r,
                                    bool (*visit)(CCollider*, void*), void* context) {
    for (CCollider* c : list)
        if (c->space == space && Tree::Overlap(r, RectOf(c)) && !visit(c, context)) return false;
    return true;
}

bool CCollisionWorld::SearchExcluded(int space, const Tree::Rect& r, bool (*visit)(CCollider*, void*), void* context) {
    if (!m_excluded) return true;
    std::vector<CCollider*> list;
    GatherExcluded(list);
    return VisitExcluded(list, space, r, visit, context);
}

void CCollisionWorld::SyncBox(CCollider* c) {
    Sync(c);
    if (c->body.flags & kCollFlagBoxStale) {
        Collision_ComputeBoundingBox(c->body, m_integer);
        if (c->user) c->body.flags |= kCollFlagBoxStale;  // the owner's tree entry is still old
    }
}

void CCollisionWorld::SetPosition(CCollider* c, float x, float y) {
    if (m_events && m_events->Move(c, x, y)) return;
    c->body.x = x;
    c->body.y = y;
    Collision_ComputeBoundingBox(c->body, m_integer);
    MarkDirty(c);
}

bool CCollisionWorld::SearchVisit(CCollider* w, void* ctx) {
    auto* self = static_cast<CCollisionWorld*>(ctx);
    CCollider* e = self->m_searching;
    if (w == e || w->collisionStamp == self->m_passStamp) return true;
    if (self->Meet(e->objectIndex, w->objectIndex)) self->m_pairs.emplace_back(e, w);
    return true;
}

template <class Ask>
bool CCollisionWorld::PairAnswers::Get(int32_t a, int32_t b, Ask&& ask) {
    if (lastKnown && last.a == a && last.b == b) return last.yes;
    const Answer* found = nullptr;
    for (const Answer& x : all)
        if (x.a == a && x.b == b) {
            found = &x;
            break;
        }
    if (!found) {
        all.push_back({a, b, ask()});
        found = &all.back();
    }
    last = *found;
    lastKnown = true;
    return found->yes;
}

void CCollisionWorld::PairAnswers::Clear() {
    all.clear();
    lastKnown = false;
}

bool CCollisionWorld::Meet(int32_t a, int32_t b) {
    return m_meets.Get(a, b, [&] { return m_events->HasEvent(a, b) || m_events->HasEvent(b, a); });
}

bool CCollisionWorld::Fires(CCollider* self, CCollider* other) {
    const int32_t a = m_events->PresentObject(self), b = m_events->PresentObject(other);
    return m_fires.Get(a, b, [&] { return m_events->HasEvent(a, b); });
}

void CCollisionWorld::NotePresent(int32_t object) {
    if (std::find(m_present.begin(), m_present.end(), object) == m_present.end()) m_present.push_back(object);
}

uint64_t CCollisionWorld::MayPair(int32_t object) {
    if (m_mayPair.empty()) {
        // The first candidate of the pass.
        if (!m_presentKnown) {
            m_presentKnown = true;
            m_presentAge = 0;
            m_kindsStale = false;
            m_present.clear();
            for (Tree* t : m_trees)
                if (t) t->ForEachEntry([this](CCollider* c) {
                    NotePresent(c->objectIndex);
                    if (c->treeKinds != Collision_KindOf(c->objectIndex)) m_kindsStale = true;
                });
        }
        for (CCollider* c : m_excludedFound) NotePresent(c->objectIndex);
    }
    for (const auto& [o, kinds] : m_mayPair)
        if (o == object) return kinds;
    uint64_t kinds = 0;
    for (int32_t other : m_present)
        if (m_events->HasEvent(object, other) || m_events->HasEvent(other, object)) kinds |= Collision_KindOf(other);
    if (kinds && m_kindsStale) kinds = ~uint64_t(0);
    m_mayPair.emplace_back(object, kinds);
    return kinds;
}

// Search phase: each candidate looks up the overlapping leaves of its tree; a collider that has
// already searched in this pass is skipped as the other side, so every pair is found once. Event
// phase: each pair is tested again at its turn, because earlier events may have moved it apart.
void CCollisionWorld::HandleCollision() {
    ProfilerScope region(kProfilerKindEngine, kProfRegionHandleCollision);
    m_pairs.clear();
    m_kept.clear();
    // The events since the last pass may have changed the objects' events.
    m_meets.Clear();
    m_fires.Clear();
    RefreshBoundingBoxes();
    if (!m_events) return;
    // The search phase runs no script, so the excluded colliders are gathered once for it.
    GatherExcluded(m_excludedFound);

    while (m_candidates.next != &m_candidates) {
        CCollLink* link = m_candidates.next;
        CCollider* e = OwnerOf<kCandidateOff>(link);
        if (m_events) m_events->SyncFlags(e);
        if (e->Gone()) {
            Unlink(*link);
            continue;
        }
        // A candidate whose object meets none of those present would find no pair; the others
        // skip the branches that hold no object they meet (a crowd that only meets the shots
        // among it need not look at itself).
        if (const uint64_t kinds = MayPair(e->objectIndex)) {
            Tree& tree = GetTree(e->space);
            tree.SetBusy(true);
            m_searching = e;
            Tree::Rect r = RectOf(e);
            int found = 0;
            tree.SearchKinds(tree.Root(), r, kinds, found, &CCollisionWorld::SearchVisit, this);
            tree.SetBusy(false);
            VisitExcluded(m_excludedFound, e->space, r, &CCollisionWorld::SearchVisit, this);
        }
        Unlink(*link);
        if ((e->body.flags & kCollFlagPreciseMask) && e->body.mask && e->body.mask->frameCount > 1) m_kept.push_back(e);
        e->collisionStamp = m_passStamp;
    }
    m_searching = nullptr;
    m_excludedFound.clear();  // the events may destroy what it holds
    if (!m_mayPair.empty() && (m_kindsStale || ++m_presentAge >= 256)) m_presentKnown = false;
    m_mayPair.clear();
    ++m_passStamp;
    for (CCollider* k : m_kept) LinkHead(m_candidates, k->candidateLink);
    m_lastPairs = m_pairs.size();

    for (size_t i = 0; i < m_pairs.size(); ++i) {
        CCollider* q = m_pairs[i].first;
        CCollider* p = m_pairs[i].second;
        // An earlier event may have moved either: test the boxes as they are now (the tree
        // follows at the next refresh).
        SyncBox(q);
        SyncBox(p);
        if (((q->body.flags | p->body.flags) & kCollFlagDeactivated) || !Collision_Instance(q->body, p->body, false, m_integer))
            continue;
        QueueEvents(p);
        bool solid = ((q->body.flags | p->body.flags) & kCollFlagSolid) != 0;
        if (solid) {
            SetPosition(q, q->xprevious, q->yprevious);
            SetPosition(p, p->xprevious, p->yprevious);
            m_events->RestorePathPosition(q);
            m_events->RestorePathPosition(p);
        }
        // A side whose object has no event with the other's runs nothing: it is not called.
        if (Fires(q, p)) m_events->Perform(q, p);
        if (Fires(p, q)) m_events->Perform(p, q);
        if (m_compat && solid) {
            Sync(q);  // the events may have changed the speeds
            Sync(p);
            m_events->AdvancePath(q);
            m_events->AdvancePath(p);
            SetPosition(q, q->body.x + q->hspeed, q->body.y + q->vspeed);
            SetPosition(p, p->body.x + p->hspeed, p->body.y + p->vspeed);
            if (Collision_Instance(q->body, p->body, false, m_integer)) {
                SetPosition(q, q->xprevious, q->yprevious);
                SetPosition(p, p->xprevious, p->yprevious);
                m_events->RestorePathPosition(q);
                m_events->RestorePathPosition(p);
            }
        }
    }
}
