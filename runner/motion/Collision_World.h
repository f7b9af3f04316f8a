// runner/motion: collisions, motion planning, and the motion and place commands.
//
// The collision trees and the per-frame collision pass.
//
// Every participant is a CCollider: the instance's collision body (position, mask, box, flags) and
// the bookkeeping the trees and lists need. The instance code owns one collider per instance and
// forwards its position changes, creation and destruction here; the world keeps
//  - three spatial trees, one per collision space, so that instances of different layer kinds never
//    meet;
//  - the refresh list: colliders whose box must be recomputed before the next test;
//  - the candidate list: colliders that test for collision events in the next pass (they moved,
//    were created, were the second instance of a colliding pair, or animate a precise mask).
// Both lists are intrusive and circular with a sentinel; a collider is on a list when its link's
// owner is that list. Scripts (ICollisionEvents::Perform) run only in the event phase, after every
// tree walk has ended; while a tree is busy, box changes do not touch it.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/motion/Collision_Geometry.h"
#include "runner/support/RTree.h"

// Collider flags beyond those of the collision body.
constexpr uint32_t kCollFlagDeactivated = 0x2;
constexpr uint32_t kCollFlagSolid = 0x20;
constexpr uint32_t kCollFlagInTree = 0x8000;
// Object flags the trees read.
constexpr uint32_t kCollObjHasCollisionEvents = 0x8;
constexpr uint32_t kCollObjTracked = 0x10;     // may go into a tree at all
constexpr uint32_t kCollObjQueried = 0x20;     // a collision query asked about this object

struct CCollLink {
    CCollLink* next = this;
    CCollLink* prev = this;
    const void* owner = nullptr;
    CCollLink() = default;
    // A copy starts unlinked: list membership belongs to the link it was copied from.
    CCollLink(const CCollLink&) {}
    CCollLink& operator=(const CCollLink&) { return *this; }
};

struct CCollider {
    CCollisionBody body;               // flags: destroyed, deactivated, stale box, solid, ...
    int32_t objectIndex = -1;          // -1: no object
    uint32_t objectFlags = 0;
    // The kind its tree entry was inserted with (Collision_KindOf of its object then); beside the
    // object, which the pass reads with it.
    uint64_t treeKinds = 0;
    int space = 0;                     // 0 room layers, 1 other layers, 2 layers of kind 4
    float xprevious = 0, yprevious = 0;
    float hspeed = 0, vspeed = 0;
    int32_t collisionStamp = -1;
    CCollLink refreshLink, candidateLink;
    void* user = nullptr;              // the owning instance
    // The leaf of the tree (by its serial) that holds this collider: a moving collider leaves its
    // leaf without a search of the tree (see RTree.h).
    void* treeLeaf = nullptr;
    uint32_t treeSerial = 0;

    bool Gone() const { return (body.flags & (kCollFlagDestroyed | kCollFlagDeactivated | kCollFlagDestroyPending)) != 0; }
};

inline void RTree_NoteLeaf(CCollider* c, uint32_t tree, void* leaf) {
    c->treeSerial = tree;
    c->treeLeaf = leaf;
}
inline void* RTree_NotedLeaf(CCollider* c, uint32_t tree) { return c->treeSerial == tree ? c->treeLeaf : nullptr; }
// Objects are told apart in the trees by one of 64 kinds, so that the collision pass enters only
// the branches that hold some object a candidate can meet (objects sharing a kind are entered together).
inline uint64_t Collision_KindOf(int32_t object) { return uint64_t(1) << (uint32_t(object) & 63); }
inline uint64_t RTree_Kinds(CCollider* c) { return c->treeKinds; }

// What the pass needs from the event system and the instances.
class ICollisionEvents {
public:
    virtual ~ICollisionEvents() {}
    // Whether object `object` has a collision event with object `other`.
    virtual bool HasEvent(int32_t object, int32_t other) = 0;
    // Runs self's collision event with `other` (nothing when it has none).
    virtual void Perform(CCollider* self, CCollider* other) = 0;
    // The object whose event Perform runs for this collider now (an earlier event may have changed
    // its owner's object since the collider was synced); -1 for none.
    virtual int32_t PresentObject(CCollider* c) { return c->objectIndex; }
    // Puts the path position back to its previous value / advances along the path (collision
    // compatibility); both default to nothing for colliders without paths.
    virtual void RestorePathPosition(CCollider*) {}
    virtual void AdvancePath(CCollider*) {}
    // For colliders whose state lives in an owner (room instances): pull position, shape, flags,
    // object and speeds into the collider before the world reads it; push the box and the flags the
    // world computed (stale box, precise mask, in tree) back to the owner; move the owner (true when
    // handled, after which the collider's body has the new position and box). The defaults suit
    // colliders that are their own state.
    virtual void Sync(CCollider*) {}
    // Only the state flags (destroyed, deactivated, solid ...): the cheap form for the search phase.
    virtual void SyncFlags(CCollider* c) { Sync(c); }
    virtual void Publish(CCollider*) {}
    // The mask gave a box with a NaN or infinite edge (reported; the tree keeps the old entry).
    virtual void InvalidBox(CCollider*) {}
    virtual bool Move(CCollider*, float, float) { return false; }
    // Every collider whose flags meet `flags` (see SetTreeExcluded), in its owners' order.
    virtual void CollectExcluded(uint32_t, std::vector<CCollider*>&) {}
};

class CCollisionWorld {
public:
    using Tree = RTree<CCollider*, float, float, 6, 2>;

    CCollisionWorld();
    ~CCollisionWorld();
    CCollisionWorld(const CCollisionWorld&) = delete;
    CCollisionWorld& operator=(const CCollisionWorld&) = delete;

    void SetEvents(ICollisionEvents* events) { m_events = events; }
    // The collision compatibility option: solids step along their speed after the events.
    void SetCompatibility(bool on) { m_compat = on; }
    void SetIntegerMode(bool on) { m_integer = on; }
    bool IntegerMode() const { return m_integer; }
    // While set, every tracked collider goes into its tree (a query asked about all objects).
    void SetAllTracked(bool on) {
        m_allTracked = on;
        if (!on) m_allWalked = false;
    }
    // Whether a query over every instance has brought every box up to date since tracking last
    // began: from then on each collider enters its tree as soon as it is made or moved.
    bool AllWalked() const { return m_allWalked; }
    void SetAllWalked() { m_allWalked = true; }

    Tree& GetTree(int space);
    // Colliders whose flags meet this mask stay out of the trees and are met by a walk in their
    // owners' order instead (CollectExcluded). A tree's shape, and so the order in which a search
    // meets its entries, follows the history of inserts and removals, which a rollback session's
    // load of a saved state does not repeat: its managed instances are kept out so that a frame and
    // its re-simulation meet them in the same order. The caller rebuilds the trees after a change.
    void SetTreeExcluded(uint32_t flags) { m_excluded = flags; }
    uint32_t TreeExcluded() const { return m_excluded; }
    // Calls visit for each live excluded collider of the space whose box (brought up to date)
    // overlaps r, until visit returns false; false when it stopped so.
    bool SearchExcluded(int space, const Tree::Rect& r, bool (*visit)(CCollider*, void*), void* context);
    // Brings the collider's state up to date from its owner (see ICollisionEvents::Sync).
    void Sync(CCollider* c) {
        if (m_events) m_events->Sync(c);
    }
    bool AllTracked() const { return m_allTracked; }
    // Sync, then the body's box recomputed when stale (the tree entry is left for the refresh).
    void SyncBox(CCollider* c);
    // Number of entries of every tree (tests and benchmarks).
    int TreeCount() { return GetTree(0).Count() + GetTree(1).Count() + GetTree(2).Count(); }

    // Recomputes the box; when valid, brings the tree entry up to date (unless the tree is busy).
    void ComputeBox(CCollider* c);
    // Reports c's box when its mask gave it a NaN or infinite edge (ICollisionEvents::InvalidBox);
    // a box without a mask is the position and is never reported.
    void ReportInvalidBox(CCollider* c);
    // Brings c's tree entry up to date after its box changed from `previous`.
    void Update(CCollider* c, const Tree::Rect& previous);
    // Takes c out of its tree and off both lists (destruction, deactivation).
    void Remove(CCollider* c);
    // Queues c after it moved or changed shape.
    void MarkDirty(CCollider* c);
    // The object of a collider in a tree changed (its entry still carries the old object's kind):
    // the next pass looks at every entry again before it skips any branch.
    void NoteObjectChange() { m_presentKnown = false; }
    // Puts c at the head of the candidate list when its object has collision events.
    void QueueEvents(CCollider* c);
    // Creation or placement: recompute the box with tree update, then queue for events.
    void Refresh(CCollider* c);
    // Recomputes the box of every non-gone member of the refresh list and empties it.
    void RefreshBoundingBoxes();
    // Empties the trees and both lists.
    void Reset();
    // Rebuilds the trees from `active` (the room's active colliders); `deactivated` lose their entry.
    void Rebuild(const std::vector<CCollider*>& active, const std::vector<CCollider*>& deactivated);
    // The same in steps, for a caller that makes the colliders as it goes (each while its owner is
    // at hand): BeginRebuild, then every active collider in order, then every deactivated one.
    void BeginRebuild();
    void RebuildActive(CCollider* c);
    void RebuildDeactivated(CCollider* c);

    // Moves a collider (the instance's position setter): the box follows at once, the tree at the
    // next refresh.
    void SetPosition(CCollider* c, float x, float y);

    // The per-frame pass: refresh boxes, find the candidate pairs in the trees, then test each pair
    // again at its turn and run both events, primary first. Solids are put back first.
    void HandleCollision();

    bool OnRefreshList(const CCollider* c) const { return c->refreshLink.owner == &m_refresh; }
    bool OnCandidateList(const CCollider* c) const { return c->candidateLink.owner == &m_candidates; }
    int32_t PassStamp() const { return m_passStamp; }
    size_t LastPairCount() const { return m_lastPairs; }

    static Tree::Rect RectOf(const CCollider* c) {
        return Tree::MakeRect(c->body.left, c->body.top, c->body.right, c->body.bottom);
    }

private:
    void EmptyTrees();
    static void LinkHead(CCollLink& sentinel, CCollLink& link);
    static void Unlink(CCollLink& link);
    static bool SearchVisit(CCollider* w, void* ctx);
    // The kinds of the objects a candidate of this object can pair with in this pass: those of the
    // colliders in a tree or among the excluded ones whose object has a collision event with it,
    // or with which it has one; none when it can find no pair. Every kind when some tree entry's
    // object changed since it was inserted (its branches then may not hold its present kind). The
    // answers hold for the search phase, which runs no script.
    uint64_t MayPair(int32_t object);
    // Whether colliders of objects a and b pair up: either has a collision event with the other.
    // The answers hold for the search phase, as MayPair's.
    bool Meet(int32_t a, int32_t b);
    // The live excluded colliders, synced and with their boxes up to date.
    void GatherExcluded(std::vector<CCollider*>& out);
    static bool VisitExcluded(const std::vector<CCollider*>& list, int space, const Tree::Rect& r,
                              bool (*visit)(CCollider*, void*), void* context);

    Tree* m_trees[3] = {nullptr, nullptr, nullptr};
    CCollLink m_refresh, m_candidates;
    ICollisionEvents* m_events = nullptr;
    bool m_compat = false, m_integer = false, m_allTracked = false, m_allWalked = false;
    int32_t m_passStamp = 0;
    std::vector<std::pair<CCollider*, CCollider*>> m_pairs;
    std::vector<CCollider*> m_kept;
    size_t m_lastPairs = 0;
    CCollider* m_searching = nullptr;
    uint32_t m_excluded = 0;
    std::vector<CCollider*> m_excludedFound;  // the pass's gathered excluded colliders
    // The objects present in the trees and among the excluded colliders, kept from pass to pass
    // while known: objects inserted since are added, those gone stay until every entry is looked
    // at again (after an object change, while some entry's kind is stale, and every 256 passes).
    // The search phase's answers of MayPair by object.
    std::vector<int32_t> m_present;
    bool m_presentKnown = false;
    int m_presentAge = 0;
    bool m_kindsStale = false;  // an entry's object differs from the one it was inserted with
    void NotePresent(int32_t object);
    std::vector<std::pair<int32_t, uint64_t>> m_mayPair;
    // Answers by ordered pair of objects, each asked of the events once per pass (a crowd meets the
    // same few pairs over and over), the last one kept at hand.
    struct PairAnswers {
        struct Answer {
            int32_t a = -1, b = -1;
            bool yes = false;
        };
        std::vector<Answer> all;
        Answer last;
        bool lastKnown = false;
        template <class Ask>
        bool Get(int32_t a, int32_t b, Ask&& ask);
        void Clear();
    };
    PairAnswers m_meets;  // the search phase's answers of Meet
    // Whether Perform(self, other) would run an event: the objects' answers of HasEvent (half of a
    // crowd's pairs have no event on one side).
    bool Fires(CCollider* self, CCollider* other);
    PairAnswers m_fires;
};
