// The spatial tree against a brute-force list under random insertion, movement and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "runner/support/RTree.h"

namespace {

struct Item {
    int id = 0;
    bool inTree = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // current box
    float tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;  // box the tree knows
    uint64_t kinds = ~uint64_t(0);
};
uint64_t RTree_Kinds(Item* it) { return it->kinds; }
using Tree = RTree<Item*, float, float, 6, 2>;

bool Collect(Item* it, void* ctx) {
    static_cast<std::vector<int>*>(ctx)->push_back(it->id);
    return true;
}

std::vector<int> TreeSearch(Tree& t, float x1, float y1, float x2, float y2) {
    std::vector<int> out;
    float mn[2] = {x1, y1}, mx[2] = {x2, y2};
    int n = t.Search(mn, mx, Collect, &out);
    EXPECT_EQ(n, (int)out.size());
    std::sort(out.begin(), out.end());
    return out;
}

// Unsorted: the order the walk met them in.
std::vector<int> KindSearch(Tree& t, const Tree::Rect& r, uint64_t kinds) {
    std::vector<int> out;
    int n = 0;
    t.SearchKinds(t.Root(), r, kinds, n, Collect, &out);
    EXPECT_EQ(n, (int)out.size());
    return out;
}

std::vector<int> Brute(const std::vector<Item>& items, float x1, float y1, float x2, float y2) {
    std::vector<int> out;
    for (const Item& it : items)
        if (it.inTree && !(it.tx1 > x2 || x1 > it.tx2 || it.ty1 > y2 || y1 > it.ty2)) out.push_back(it.id);
    return out;
}

TEST(RTree, TouchingEdgesAreFound) {
    Tree t;
    Item a;
    a.id = 1;
    float mn[2] = {0, 0}, mx[2] = {10, 10};
    t.InsertBox(mn, mx, &a);
    EXPECT_EQ(TreeSearch(t, 10, 10, 20, 20), std::vector<int>{1});
    EXPECT_EQ(TreeSearch(t, -5, 10, 0, 12), std::vector<int>{1});
    EXPECT_TRUE(TreeSearch(t, 10.001f, 0, 20, 5).empty());
}

// A query with a NaN side meets nothing, however far its other sides reach; infinite ones are
// ordinary bounds.
TEST(RTree, NaNQueriesFindNothing) {
    Tree t;
    Item a;
    a.id = 1;
    float mn[2] = {0, 0}, mx[2] = {10, 10};
    t.InsertBox(mn, mx, &a);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(TreeSearch(t, nan, 0, 20, 20).empty());
    EXPECT_TRUE(TreeSearch(t, -20, -20, nan, 20).empty());
    EXPECT_TRUE(TreeSearch(t, -20, nan, 20, 20).empty());
    EXPECT_TRUE(TreeSearch(t, -20, -20, 20, nan).empty());
    EXPECT_TRUE(TreeSearch(t, nan, nan, nan, nan).empty());
    EXPECT_EQ(TreeSearch(t, -inf, -inf, inf, inf), std::vector<int>{1});
}

TEST(RTree, SevenEntriesSplitTheRootOnce) {
    Tree t;
    Item items[7];
    for (int i = 0; i < 6; ++i) {
        items[i].id = i;
        t.InsertRect(Tree::MakeRect(i * 20.f, 0, i * 20.f + 10, 10), &items[i]);
    }
    EXPECT_EQ(t.Root()->level, 0);
    items[6].id = 6;
    t.InsertRect(Tree::MakeRect(200, 0, 210, 10), &items[6]);
    ASSERT_EQ(t.Root()->level, 1);
    ASSERT_EQ(t.Root()->count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t.Root()->branch[i].child->level, 0);
        EXPECT_GE(t.Root()->branch[i].child->count, 2);
    }
    std::string why;
    EXPECT_TRUE(t.CheckInvariants(&why)) << why;
    EXPECT_EQ(t.Count(), 7);
}

TEST(RTree, RemovalAfterTheBoxChangedUsesTheRootCover) {
    Tree t;
    std::vector<Item> items(40);
    for (int i = 0; i < 40; ++i) {
        items[i].id = i;
        t.InsertRect(Tree::MakeRect(i * 10.f, 0, i * 10.f + 5, 5), &items[i]);
    }
    // The entry's box moved far away; the stale rectangle given misses the leaf.
    Tree::Rect wrong = Tree::MakeRect(-1000, -1000, -990, -990);
    EXPECT_TRUE(t.Remove(wrong, &items[17], t.RootSlot()));  // not found under that rectangle
    EXPECT_TRUE(t.RemoveAnywhere(wrong, &items[17]));
    EXPECT_EQ(t.Count(), 39);
    EXPECT_FALSE(t.RemoveAnywhere(wrong, &items[17]));
    std::string why;
    EXPECT_TRUE(t.CheckInvariants(&why)) << why;
    EXPECT_TRUE(TreeSearch(t, 170, 0, 175, 5).empty());
}

struct BusyProbe {
    Tree* tree;
    Item* mover;
    int refused = 0;
};
bool MoveDuringSearch(Item* it, void* ctx) {
    auto* p = static_cast<BusyProbe*>(ctx);
    (void)it;
    Tree::Rect old = Tree::MakeRect(p->mover->tx1, p->mover->ty1, p->mover->tx2, p->mover->ty2);
    if (!p->tree->UpdateEntry(p->mover, &old, Tree::MakeRect(5000, 5000, 5001, 5001))) ++p->refused;
    return true;
}

TEST(RTree, BoxChangesDuringASearchLeaveTheTreeIntact) {
    Tree t;
    std::vector<Item> items(100);
    for (int i = 0; i < 100; ++i) {
        Item& it = items[i];
        it.id = i;
        it.inTree = true;
        it.tx1 = (float)(i % 10) * 10;
        it.ty1 = (float)(i / 10) * 10;
        it.tx2 = it.tx1 + 8;
        it.ty2 = it.ty1 + 8;
        t.InsertRect(Tree::MakeRect(it.tx1, it.ty1, it.tx2, it.ty2), &it);
    }
    BusyProbe p{&t, &items[55]};
    float mn[2] = {-1, -1}, mx[2] = {200, 200};
    int n = t.Search(mn, mx, MoveDuringSearch, &p);
    EXPECT_EQ(n, 100);
    EXPECT_EQ(p.refused, 100);
    EXPECT_FALSE(t.IsBusy());
    EXPECT_EQ(TreeSearch(t, 0, 0, 200, 200), Brute(items, 0, 0, 200, 200));
    // Once the walk is over the move is accepted.
    Tree::Rect old = Tree::MakeRect(items[55].tx1, items[55].ty1, items[55].tx2, items[55].ty2);
    EXPECT_TRUE(t.UpdateEntry(&items[55], &old, Tree::MakeRect(5000, 5000, 5001, 5001)));
    EXPECT_EQ(TreeSearch(t, 4999, 4999, 5002, 5002), std::vector<int>{55});
}

bool StopAtThird(Item*, void* ctx) { return ++*static_cast<int*>(ctx) < 3; }

TEST(RTree, ACallbackStopsTheSearch) {
    Tree t;
    std::vector<Item> items(20);
    for (int i = 0; i < 20; ++i) t.InsertRect(Tree::MakeRect(0, 0, 1, 1), &items[i]);
    int calls = 0;
    float mn[2] = {0, 0}, mx[2] = {1, 1};
    EXPECT_EQ(t.Search(mn, mx, StopAtThird, &calls), 3);
    EXPECT_EQ(calls, 3);
}

// Random insert / move (sometimes with a stale rectangle) / remove against the brute-force list.
TEST(RTree, RandomOperationsMatchBruteForce) {
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-500, 500), size(0, 40);
        std::uniform_int_distribution<int> op(0, 9);
        Tree t(64);  // small blocks so that several fill up
        std::vector<Item> items(600);
        for (int i = 0; i < (int)items.size(); ++i) {
            items[i].id = i;
            items[i].kinds = uint64_t(1) << (i % 3 * 20);  // three kinds
        }
        auto randomBox = [&](Item& it) {
            it.x1 = pos(rng);
            it.y1 = pos(rng);
            it.x2 = it.x1 + size(rng);
            it.y2 = it.y1 + size(rng);
        };
        auto toTree = [&](Item& it) {
            it.tx1 = it.x1, it.ty1 = it.y1, it.tx2 = it.x2, it.ty2 = it.y2;
        };
        std::uniform_int_distribution<int> pick(0, (int)items.size() - 1);
        for (int step = 0; step < 6000; ++step) {
            Item& it = items[pick(rng)];
            int o = op(rng);
            if (!it.inTree) {
                randomBox(it);
                toTree(it);
                t.InsertRect(Tree::MakeRect(it.x1, it.y1, it.x2, it.y2), &it);
                it.inTree = true;
            } else if (o < 6) {
                // Move: the box changes first; half the time the tree is told the old box, otherwise
                // it is told the new one (the entry must then be found through the root cover).
                Tree::Rect old = Tree::MakeRect(it.tx1, it.ty1, it.tx2, it.ty2);
                randomBox(it);
                Tree::Rect told = (o & 1) ? old : Tree::MakeRect(it.x1, it.y1, it.x2, it.y2);
                ASSERT_TRUE(t.UpdateEntry(&it, &told, Tree::MakeRect(it.x1, it.y1, it.x2, it.y2)));
                toTree(it);
            } else {
                Tree::Rect last = Tree::MakeRect(it.tx1, it.ty1, it.tx2, it.ty2);
                ASSERT_TRUE(t.RemoveAnywhere(last, &it));
                it.inTree = false;
            }
            if (step % 97 == 0) {
                std::string why;
                ASSERT_TRUE(t.CheckInvariants(&why)) << "seed " << seed << " step " << step << ": " << why;
                int live = 0;
                for (const Item& x : items) live += x.inTree;
                ASSERT_EQ(t.Count(), live);
            }
            if (step % 13 == 0) {
                float qx = pos(rng), qy = pos(rng), qw = size(rng) * 4, qh = size(rng) * 4;
                ASSERT_EQ(TreeSearch(t, qx, qy, qx + qw, qy + qh), Brute(items, qx, qy, qx + qw, qy + qh))
                    << "seed " << seed << " step " << step;
                // A search for some kinds meets the entries of those kinds in the plain walk's order.
                const Tree::Rect r = Tree::MakeRect(qx, qy, qx + qw, qy + qh);
                const std::vector<int> all = KindSearch(t, r, ~uint64_t(0));
                for (uint64_t kinds : {uint64_t(1), uint64_t(1) << 40, (uint64_t(1) << 20) | 1, uint64_t(2)}) {
                    std::vector<int> expected;
                    for (int id : all)
                        if (items[id].kinds & kinds) expected.push_back(id);
                    ASSERT_EQ(KindSearch(t, r, kinds), expected) << "seed " << seed << " step " << step;
                }
            }
        }
        // Empty the tree completely: it must end as an empty leaf root.
        for (Item& it : items)
            if (it.inTree) {
                ASSERT_TRUE(t.RemoveAnywhere(Tree::MakeRect(it.tx1, it.ty1, it.tx2, it.ty2), &it));
                it.inTree = false;
            }
        EXPECT_EQ(t.Count(), 0);
        EXPECT_EQ(t.Root()->level, 0);
        EXPECT_TRUE(t.CheckInvariants());
    }
}

// An entry type that carries its leaf (the hooks of RTree.h), and the shape of a tree as a search
// meets it: per node in walk order its level and rectangles, and per leaf its entries in order.
struct NotedItem {
    int id = 0;
    void* leaf = nullptr;
    uint32_t tree = 0;
};
void RTree_NoteLeaf(NotedItem* it, uint32_t tree, void* leaf) {
    it->tree = tree;
    it->leaf = leaf;
}
void* RTree_NotedLeaf(NotedItem* it, uint32_t tree) { return it->tree == tree ? it->leaf : nullptr; }
using NotedTree = RTree<NotedItem*, float, float, 6, 2>;

template <class T>
void ShapeOf(const typename T::Node* n, std::vector<float>& out) {
    out.push_back(float(n->level));
    out.push_back(float(n->count));
    for (int i = 0; i < n->count; ++i) {
        const auto& r = n->branch[i].rect;
        out.insert(out.end(), {r.min[0], r.min[1], r.max[0], r.max[1]});
        if (n->level > 0) ShapeOf<T>(n->branch[i].child, out);
        else out.push_back(float(n->branch[i].data->id));
    }
}

// A removal that starts from the noted leaf leaves the tree exactly as the search for the entry did:
// the same random moves (told the old box or a wrong one) and removals on a tree of plain entries
// and one of noted entries give the same shape after every step, which is the order collision
// events follow.
TEST(RTree, RemovalFromTheNotedLeafLeavesTheShapeOfASearchedRemoval) {
    for (uint32_t seed : {3u, 99u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-300, 300), size(0, 60);
        std::uniform_int_distribution<int> op(0, 9);
        Tree plain(32);
        NotedTree noted(32);
        std::vector<Item> a(300);
        std::vector<NotedItem> b(300);
        for (int i = 0; i < 300; ++i) a[i].id = b[i].id = i;
        std::uniform_int_distribution<int> pick(0, 299);
        for (int step = 0; step < 4000; ++step) {
            const int k = pick(rng), o = op(rng);
            const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
            const Tree::Rect now = Tree::MakeRect(x, y, x + w, y + h);
            const Tree::Rect old = Tree::MakeRect(a[k].tx1, a[k].ty1, a[k].tx2, a[k].ty2);
            const Tree::Rect told = (o & 1) ? old : Tree::MakeRect(-900, -900, -899, -899);
            const NotedTree::Rect nowB = NotedTree::MakeRect(x, y, x + w, y + h);
            const NotedTree::Rect toldB = NotedTree::MakeRect(told.min[0], told.min[1], told.max[0], told.max[1]);
            if (!a[k].inTree) {
                plain.InsertRect(now, &a[k]);
                noted.InsertRect(nowB, &b[k]);
                a[k].inTree = true;
            } else if (o < 7) {
                ASSERT_TRUE(plain.UpdateEntry(&a[k], &told, now));
                ASSERT_TRUE(noted.UpdateEntry(&b[k], &toldB, nowB));
            } else {
                ASSERT_TRUE(plain.RemoveAnywhere(told, &a[k]));
                ASSERT_TRUE(noted.RemoveAnywhere(toldB, &b[k]));
                EXPECT_EQ(b[k].leaf, nullptr);
                a[k].inTree = false;
                continue;
            }
            a[k].tx1 = now.min[0], a[k].ty1 = now.min[1], a[k].tx2 = now.max[0], a[k].ty2 = now.max[1];
            std::vector<float> shapeA, shapeB;
            ShapeOf<Tree>(plain.Root(), shapeA);
            ShapeOf<NotedTree>(noted.Root(), shapeB);
            ASSERT_EQ(shapeA, shapeB) << "seed " << seed << " step " << step;
            if (step % 50 == 0) {
                std::string why;
                ASSERT_TRUE(noted.CheckInvariants(&why)) << why;
                for (const NotedItem& it : b) {
                    ASSERT_EQ(it.leaf != nullptr, a[it.id].inTree) << "entry " << it.id;
                    if (!it.leaf) continue;
                    const auto* leaf = static_cast<const NotedTree::Node*>(it.leaf);
                    bool holds = false;
                    for (int i = 0; i < leaf->count; ++i) holds = holds || leaf->branch[i].data == &it;
                    ASSERT_TRUE(holds) << "entry " << it.id << " is not in its noted leaf";
                }
            }
        }
        // A second tree does not take the notes of the first for its own.
        NotedTree other;
        EXPECT_FALSE(other.RemoveAnywhere(NotedTree::MakeRect(-1e6f, -1e6f, 1e6f, 1e6f), &b[pick(rng)]));
        noted.RemoveAll();
        for (const NotedItem& it : b) EXPECT_EQ(it.leaf, nullptr);
    }
}

TEST(RTree, FreedNodesAreReused) {
    Tree t(16);
    std::vector<Item> items(200);
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 200; ++i) t.InsertRect(Tree::MakeRect(i * 3.f, 0, i * 3.f + 2, 2), &items[i]);
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(t.RemoveAnywhere(Tree::MakeRect(i * 3.f, 0, i * 3.f + 2, 2), &items[i]));
    }
    int blocksAfterFiveRounds = t.BlockCount();
    for (int i = 0; i < 200; ++i) t.InsertRect(Tree::MakeRect(i * 3.f, 0, i * 3.f + 2, 2), &items[i]);
    EXPECT_EQ(t.BlockCount(), blocksAfterFiveRounds);
}

}  // namespace
