// A two-dimensional R-tree (Guttman, quadratic split) of opaque data keyed by boxes.
//
// The collision code keeps the bounding boxes of instances here so that a query only tests the
// instances whose boxes overlap the region asked about. Boxes are closed: two rectangles whose edges
// only touch overlap.
//
// What must hold (CheckInvariants verifies it):
//  - every leaf lies at level 0 and every child sits exactly one level below its parent;
//  - a branch's rectangle contains the cover of its child (the union of the child's rectangles);
//  - every node other than the root holds between MINNODES and MAXNODES branches; an inner root
//    holds at least two;
//  - while `busy` is set (a search or the collision pass walks the tree) nobody may change the tree:
//    callers check IsBusy() before moving an entry (see UpdateEntry).
//
//  - every node's `parent` is the node whose branch holds it (null for the root);
//  - an entry whose type has the two leaf hooks below is noted with the leaf that holds it.
//
// Nodes come from blocks of `nodesPerBlock` nodes and a free list threaded through the first word of
// free nodes, so insertions and removals allocate only when a block fills. Blocks are released only
// when the tree is destroyed. Main thread only.
//
// Leaf hooks: an entry type may carry where a tree keeps it, so that a removal starts from that leaf
// and climbs its parents instead of searching the tree for the entry. The tree (by its serial, never
// reused) notes the leaf whenever it places the entry and forgets it when it removes the entry:
//     void RTree_NoteLeaf(DATATYPE data, uint32_t tree, void* leaf);  // leaf null: in none of tree's
//     void* RTree_NotedLeaf(DATATYPE data, uint32_t tree);            // null unless tree noted one
// Both are found by argument-dependent lookup; the defaults below note nothing. The result of a
// removal is the same either way: the entry sits in exactly one leaf, and the path above that leaf
// gets the same updates in the same order as a search would have given it.
//
// Kinds: an entry may also carry a 64-bit set of kinds, read once when it is inserted,
//     uint64_t RTree_Kinds(DATATYPE data);  // default: every kind
// and every branch holds the union of the kinds below it, kept wherever its rectangle is. A search
// for some kinds only (SearchKinds) skips the branches that hold none of them; it meets the entries
// it does visit in the same order as a plain search. The kinds never change the tree's shape.
#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

template <class T>
inline void RTree_NoteLeaf(const T&, uint32_t, void*) {}
template <class T>
inline void* RTree_NotedLeaf(const T&, uint32_t) { return nullptr; }
template <class T>
inline uint64_t RTree_Kinds(const T&) { return ~uint64_t(0); }

template <typename DATATYPE, typename ELEMTYPE = float, typename ELEMTYPEREAL = float,
          int MAXNODES = 6, int MINNODES = 2>
class RTree {
    static_assert(MAXNODES > MINNODES && MINNODES > 0, "branch limits");

public:
    struct Rect {
        ELEMTYPE min[2];
        ELEMTYPE max[2];
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child;     // null in leaves
        DATATYPE data;   // the entry in leaves
        uint64_t kinds;  // the entry's kinds, or the union of the child's
    };
    struct Node {
        int count;  // 0..MAXNODES
        int level;  // 0 = leaf; -1 for a node just taken from the pool
        Node* parent;
        Branch branch[MAXNODES];
        bool IsLeaf() const { return level == 0; }
    };
    using SearchCallback = bool (*)(DATATYPE data, void* context);

    explicit RTree(int nodesPerBlock = 1024) : m_perBlock(nodesPerBlock > 0 ? nodesPerBlock : 1) {
        static uint32_t serials = 0;
        m_serial = ++serials;
        m_root = AllocNode();
        m_root->level = 0;
    }
    virtual ~RTree() {
        for (Node* b : m_blocks) delete[] b;
    }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    static Rect MakeRect(ELEMTYPE x1, ELEMTYPE y1, ELEMTYPE x2, ELEMTYPE y2) {
        Rect r;
        r.min[0] = x1 < x2 ? x1 : x2;
        r.max[0] = x1 < x2 ? x2 : x1;
        r.min[1] = y1 < y2 ? y1 : y2;
        r.max[1] = y1 < y2 ? y2 : y1;
        return r;
    }
    // Touching boxes overlap; a box with a NaN side overlaps nothing (a query made from a NaN
    // coordinate finds no entry).
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1];
    }

    bool IsBusy() const { return m_busy; }
    void SetBusy(bool b) { m_busy = b; }
    Node* Root() const { return m_root; }
    Node** RootSlot() { return &m_root; }

    // Inserts `branch` at `level` below *root (0 for entries). True when the root split and was
    // replaced by a new root one level higher.
    bool Insert(const Branch& branch, Node** root, int level) {
        Node* newNode = nullptr;
        if (!InsertRec(branch, *root, &newNode, level)) return false;
        Node* newRoot = AllocNode();
        newRoot->level = (*root)->level + 1;
        AddBranch(CoverBranch(*root), newRoot, nullptr);
        AddBranch(CoverBranch(newNode), newRoot, nullptr);
        *root = newRoot;
        return true;
    }

    void InsertBox(const ELEMTYPE mn[2], const ELEMTYPE mx[2], DATATYPE data) {
        Branch b;
        b.rect.min[0] = mn[0];
        b.rect.min[1] = mn[1];
        b.rect.max[0] = mx[0];
        b.rect.max[1] = mx[1];
        b.child = nullptr;
        b.data = data;
        b.kinds = RTree_Kinds(data);
        Insert(b, &m_root, 0);
    }
    void InsertRect(const Rect& r, DATATYPE data) { InsertBox(r.min, r.max, data); }

    // Removes the leaf holding `data`, looking only under branches that overlap `rect`. True when it
    // was NOT found (the tree is then unchanged).
    bool Remove(const Rect& rect, DATATYPE data, Node** root) {
        std::vector<Node*> reinsert;
        if (!RemoveRec(rect, data, *root, reinsert)) return true;
        // Re-insert the branches of the nodes that fell below the minimum, newest first.
        for (size_t i = reinsert.size(); i-- > 0;) {
            Node* n = reinsert[i];
            for (int k = 0; k < n->count; ++k) Insert(n->branch[k], root, n->level);
            FreeNode(n);
        }
        CollapseRoot(root);
        return false;
    }

    // Removes `data` wherever it is: first under its last known rectangle, then under the cover of
    // the whole root, which finds an entry whose box changed since it was inserted. True when found.
    bool RemoveAnywhere(const Rect& lastKnown, DATATYPE data) {
        if (RemoveNoted(data)) return true;
        if (!Remove(lastKnown, data, &m_root)) return true;
        if (m_root->count == 0) return false;
        return !Remove(NodeCover(m_root), data, &m_root);
    }

    // Visits every entry whose rectangle overlaps the query (touching edges count); a false result
    // of the callback stops the walk. Returns the number of overlapping entries visited.
    int Search(const ELEMTYPE mn[2], const ELEMTYPE mx[2], SearchCallback cb, void* context) {
        Rect r;
        r.min[0] = mn[0];
        r.min[1] = mn[1];
        r.max[0] = mx[0];
        r.max[1] = mx[1];
        bool wasBusy = m_busy;
        m_busy = true;
        int found = 0;
        SearchNode(m_root, r, found, cb, context);
        m_busy = wasBusy;
        return found;
    }
    int Search(const Rect& r, SearchCallback cb, void* context) { return Search(r.min, r.max, cb, context); }

    // Walk below `node` without touching `busy` (the collision pass holds it itself).
    bool SearchNode(Node* node, const Rect& r, int& found, SearchCallback cb, void* context) {
        if (node->IsLeaf()) {
            for (int i = 0; i < node->count; ++i) {
                if (!Overlap(r, node->branch[i].rect)) continue;
                ++found;
                if (cb && !cb(node->branch[i].data, context)) return false;
            }
            return true;
        }
        for (int i = 0; i < node->count; ++i)
            if (Overlap(r, node->branch[i].rect) && !SearchNode(node->branch[i].child, r, found, cb, context))
                return false;
        return true;
    }

    // SearchNode restricted to entries sharing a kind with `kinds`: the branches that hold none are
    // not entered.
    bool SearchKinds(Node* node, const Rect& r, uint64_t kinds, int& found, SearchCallback cb, void* context) {
        if (node->IsLeaf()) {
            for (int i = 0; i < node->count; ++i) {
                if (!(node->branch[i].kinds & kinds) || !Overlap(r, node->branch[i].rect)) continue;
                ++found;
                if (cb && !cb(node->branch[i].data, context)) return false;
            }
            return true;
        }
        for (int i = 0; i < node->count; ++i)
            if ((node->branch[i].kinds & kinds) && Overlap(r, node->branch[i].rect) &&
                !SearchKinds(node->branch[i].child, r, kinds, found, cb, context))
                return false;
        return true;
    }

    // Calls f(data) for every entry, whatever its rectangle.
    template <class F>
    void ForEachEntry(F&& f) const {
        ForEachRec(m_root, f);
    }

    // Moves an entry from `previous` (null when it is not in the tree) to `now`. Refused (false)
    // while the tree is busy, so that a walk in progress never sees its nodes change.
    bool UpdateEntry(DATATYPE data, const Rect* previous, const Rect& now) {
        if (m_busy) return false;
        if (previous) RemoveAnywhere(*previous, data);
        InsertRect(now, data);
        return true;
    }

    // Removes every entry; the blocks are kept.
    void RemoveAll() {
        ForEachEntry([this](DATATYPE data) { RTree_NoteLeaf(data, m_serial, nullptr); });
        FreeSubtree(m_root);
        m_root = AllocNode();
        m_root->level = 0;
    }

    Rect NodeCover(const Node* node) const {
        Rect r = node->branch[0].rect;
        for (int i = 1; i < node->count; ++i) r = Combine(r, node->branch[i].rect);
        return r;
    }
    uint64_t NodeKinds(const Node* node) const {
        uint64_t k = 0;
        for (int i = 0; i < node->count; ++i) k |= node->branch[i].kinds;
        return k;
    }
    static Rect Combine(const Rect& a, const Rect& b) {
        Rect r;
        for (int k = 0; k < 2; ++k) {
            r.min[k] = a.min[k] < b.min[k] ? a.min[k] : b.min[k];
            r.max[k] = a.max[k] > b.max[k] ? a.max[k] : b.max[k];
        }
        return r;
    }
    static ELEMTYPEREAL Area(const Rect& r) {
        return (ELEMTYPEREAL)(r.max[0] - r.min[0]) * (ELEMTYPEREAL)(r.max[1] - r.min[1]);
    }

    int Count() const { return CountRec(m_root); }
    int BlockCount() const { return (int)m_blocks.size(); }

    // Checks the invariants listed at the top; on failure returns false and says why.
    bool CheckInvariants(std::string* why = nullptr) const {
        std::string w;
        bool ok = CheckRec(m_root, true, &w);
        if (ok && !m_root->IsLeaf() && m_root->count < 2) {
            ok = false;
            w = "inner root with fewer than two branches";
        }
        if (why) *why = w;
        return ok;
    }

private:
    Node* AllocNode() {
        Node* n;
        if (m_free) {
            n = m_free;
            std::memcpy(&m_free, n, sizeof(Node*));
        } else {
            if (m_blocks.empty() || m_usedInNewest == m_perBlock) {
                m_blocks.push_back(new Node[(size_t)m_perBlock]());
                m_usedInNewest = 0;
            }
            n = &m_blocks.back()[m_usedInNewest++];
        }
        n->count = 0;
        n->level = -1;
        n->parent = nullptr;
        return n;
    }
    void FreeNode(Node* n) {
        std::memcpy(n, &m_free, sizeof(Node*));
        m_free = n;
    }
    void FreeSubtree(Node* n) {
        if (!n->IsLeaf())
            for (int i = 0; i < n->count; ++i) FreeSubtree(n->branch[i].child);
        FreeNode(n);
    }

    // Adds a branch; a full node splits, the second half going to *newNode. True on a split.
    bool AddBranch(const Branch& b, Node* node, Node** newNode) {
        if (node->count < MAXNODES) {
            node->branch[node->count++] = b;
            Adopt(node, node->count - 1);
            return false;
        }
        SplitNode(node, b, newNode);
        return true;
    }

    bool InsertRec(const Branch& b, Node* node, Node** newNode, int level) {
        if (node->level > level) {
            int i = PickBranch(b.rect, node);
            Node* other = nullptr;
            if (!InsertRec(b, node->branch[i].child, &other, level)) {
                node->branch[i].rect = Combine(b.rect, node->branch[i].rect);
                node->branch[i].kinds |= b.kinds;
                return false;
            }
            Refit(node->branch[i]);
            return AddBranch(CoverBranch(other), node, newNode);
        }
        return AddBranch(b, node, newNode);
    }

    // The branch needing the least enlargement; ties go to the smaller one, then the first.
    int PickBranch(const Rect& r, const Node* node) const {
        int best = 0;
        ELEMTYPEREAL bestIncr = 0, bestArea = 0;
        for (int i = 0; i < node->count; ++i) {
            ELEMTYPEREAL area = Area(node->branch[i].rect);
            ELEMTYPEREAL incr = Area(Combine(r, node->branch[i].rect)) - area;
            if (i == 0 || incr < bestIncr || (incr == bestIncr && area < bestArea)) {
                best = i;
                bestIncr = incr;
                bestArea = area;
            }
        }
        return best;
    }

    // Quadratic split of a full node plus one branch.
    void SplitNode(Node* node, const Branch& b, Node** newNode) {
        constexpr int kTotal = MAXNODES + 1;
        constexpr int kMax = kTotal - MINNODES;
        Branch buf[kTotal];
        for (int i = 0; i < MAXNODES; ++i) buf[i] = node->branch[i];
        buf[MAXNODES] = b;
        int part[kTotal];
        ELEMTYPEREAL area[kTotal];
        for (int i = 0; i < kTotal; ++i) {
            part[i] = -1;
            area[i] = Area(buf[i].rect);
        }
        Rect cover[2];
        ELEMTYPEREAL gArea[2] = {0, 0};
        int gCount[2] = {0, 0};
        auto assign = [&](int i, int g) {
            part[i] = g;
            cover[g] = gCount[g] == 0 ? buf[i].rect : Combine(buf[i].rect, cover[g]);
            gArea[g] = Area(cover[g]);
            ++gCount[g];
        };
        // Seeds: the pair that would waste the most area together.
        int s0 = 0, s1 = 1;
        ELEMTYPEREAL worst = std::numeric_limits<ELEMTYPEREAL>::lowest();
        for (int i = 0; i < kTotal - 1; ++i)
            for (int j = i + 1; j < kTotal; ++j) {
                ELEMTYPEREAL waste = Area(Combine(buf[i].rect, buf[j].rect)) - area[i] - area[j];
                if (waste > worst) {
                    worst = waste;
                    s0 = i;
                    s1 = j;
                }
            }
        assign(s0, 0);
        assign(s1, 1);
        while (gCount[0] + gCount[1] < kTotal && gCount[0] < kMax && gCount[1] < kMax) {
            ELEMTYPEREAL biggest = -1;
            int chosen = -1, better = 0;
            for (int i = 0; i < kTotal; ++i) {
                if (part[i] >= 0) continue;
                ELEMTYPEREAL g0 = Area(Combine(buf[i].rect, cover[0])) - gArea[0];
                ELEMTYPEREAL g1 = Area(Combine(buf[i].rect, cover[1])) - gArea[1];
                ELEMTYPEREAL diff = g1 - g0;
                int group = 0;
                if (diff < 0) {
                    group = 1;
                    diff = -diff;
                }
                if (chosen < 0 || diff > biggest) {
                    biggest = diff;
                    chosen = i;
                    better = group;
                } else if (diff == biggest && gCount[group] < gCount[better]) {
                    chosen = i;
                    better = group;
                }
            }
            assign(chosen, better);
        }
        if (gCount[0] + gCount[1] < kTotal) {
            int g = gCount[0] >= kMax ? 1 : 0;
            for (int i = 0; i < kTotal; ++i)
                if (part[i] < 0) assign(i, g);
        }
        Node* other = AllocNode();
        other->level = node->level;
        node->count = 0;
        for (int i = 0; i < kTotal; ++i) {
            Node* dst = part[i] == 0 ? node : other;
            dst->branch[dst->count++] = buf[i];
            Adopt(dst, dst->count - 1);
        }
        *newNode = other;
    }

    // The branch of an inner node that holds `child`.
    Branch CoverBranch(Node* child) const {
        Branch b;
        b.rect = NodeCover(child);
        b.child = child;
        b.data = DATATYPE();
        b.kinds = NodeKinds(child);
        return b;
    }
    // An inner branch brought back to its child's cover and kinds.
    void Refit(Branch& b) const {
        b.rect = NodeCover(b.child);
        b.kinds = NodeKinds(b.child);
    }

    // Branch i of node has just been placed there: its child's parent, or its entry's leaf.
    void Adopt(Node* node, int i) {
        if (node->level > 0) node->branch[i].child->parent = node;
        else RTree_NoteLeaf(node->branch[i].data, m_serial, node);
    }

    // An inner root left with one branch gives way to its child.
    void CollapseRoot(Node** root) {
        if ((*root)->count == 1 && !(*root)->IsLeaf()) {
            Node* old = *root;
            *root = old->branch[0].child;
            (*root)->parent = nullptr;
            FreeNode(old);
        }
    }

    // Remove for an entry noted with its leaf in this tree: the leaf and the path above it get what
    // RemoveRec gives them, bottom up, and the rest is Remove's. False (nothing changed) when the
    // entry has no note here or its leaf does not hold it.
    bool RemoveNoted(DATATYPE data) {
        Node* node = static_cast<Node*>(RTree_NotedLeaf(data, m_serial));
        if (!node || !node->IsLeaf()) return false;
        int at = -1;
        for (int i = 0; i < node->count && at < 0; ++i)
            if (node->branch[i].data == data) at = i;
        if (at < 0) return false;
        RTree_NoteLeaf(data, m_serial, nullptr);
        node->branch[at] = node->branch[--node->count];
        std::vector<Node*> reinsert;
        for (Node* parent = node->parent; parent; node = parent, parent = node->parent) {
            int i = 0;
            while (parent->branch[i].child != node) ++i;
            if (node->count >= MINNODES) {
                Refit(parent->branch[i]);
            } else {
                reinsert.push_back(node);
                parent->branch[i] = parent->branch[--parent->count];
            }
        }
        for (size_t i = reinsert.size(); i-- > 0;) {
            Node* n = reinsert[i];
            for (int k = 0; k < n->count; ++k) Insert(n->branch[k], &m_root, n->level);
            FreeNode(n);
        }
        CollapseRoot(&m_root);
        return true;
    }

    bool RemoveRec(const Rect& r, DATATYPE data, Node* node, std::vector<Node*>& reinsert) {
        if (node->IsLeaf()) {
            for (int i = 0; i < node->count; ++i)
                if (node->branch[i].data == data) {
                    RTree_NoteLeaf(data, m_serial, nullptr);
                    node->branch[i] = node->branch[--node->count];
                    return true;
                }
            return false;
        }
        for (int i = 0; i < node->count; ++i) {
            if (!Overlap(r, node->branch[i].rect)) continue;
            Node* child = node->branch[i].child;
            if (!RemoveRec(r, data, child, reinsert)) continue;
            if (child->count >= MINNODES) {
                Refit(node->branch[i]);
            } else {
                reinsert.push_back(child);
                node->branch[i] = node->branch[--node->count];
            }
            return true;
        }
        return false;
    }

    template <class F>
    static void ForEachRec(const Node* n, F& f) {
        if (n->IsLeaf()) {
            for (int i = 0; i < n->count; ++i) f(n->branch[i].data);
            return;
        }
        for (int i = 0; i < n->count; ++i) ForEachRec(n->branch[i].child, f);
    }

    int CountRec(const Node* n) const {
        if (n->IsLeaf()) return n->count;
        int c = 0;
        for (int i = 0; i < n->count; ++i) c += CountRec(n->branch[i].child);
        return c;
    }

    static bool Contains(const Rect& outer, const Rect& inner) {
        return outer.min[0] <= inner.min[0] && outer.min[1] <= inner.min[1] &&
               outer.max[0] >= inner.max[0] && outer.max[1] >= inner.max[1];
    }

    bool CheckRec(const Node* n, bool isRoot, std::string* why) const {
        if (n->level < 0) return *why = "node with a negative level", false;
        if (isRoot && n->parent) return *why = "root with a parent", false;
        if (n->count < 0 || n->count > MAXNODES) return *why = "branch count out of range", false;
        if (!isRoot && n->count < MINNODES) return *why = "node below the minimum fill", false;
        if (n->IsLeaf()) return true;
        for (int i = 0; i < n->count; ++i) {
            const Node* c = n->branch[i].child;
            if (!c) return *why = "inner branch without child", false;
            if (c->level != n->level - 1) return *why = "child level is not parent level - 1", false;
            if (c->parent != n) return *why = "child whose parent is another node", false;
            if (c->count > 0 && !Contains(n->branch[i].rect, NodeCover(c)))
                return *why = "branch rectangle does not contain its child", false;
            if ((NodeKinds(c) & ~n->branch[i].kinds) != 0) return *why = "branch kinds miss some of its child's", false;
            if (!CheckRec(c, false, why)) return false;
        }
        return true;
    }

    bool m_busy = false;
    uint32_t m_serial = 0;
    int m_perBlock;
    std::vector<Node*> m_blocks;
    int m_usedInNewest = 0;
    Node* m_free = nullptr;
    Node* m_root = nullptr;
};
