// The node pool of the objects' instance lists (ObjectInstanceNodes.h).
#include "runner/object/ObjectInstanceNodes.h"

#include <cstdlib>

namespace {
using Node = CInstanceNodeList::Node;

int64_t s_live = 0;

#ifdef KZ_PLAIN_MALLOC
Node* TakeNode() { return new Node; }
void GiveNode(Node* n) { delete n; }
bool ReleaseBlocks() { return s_live == 0; }
#else
// Blocks of kBlockNodes nodes, chained through their first word; the free nodes of all blocks are
// chained through their next field. A fresh block is cut from its end as nodes are needed.
constexpr int32_t kBlockNodes = 1024;
struct Block {
    Block* older;
    Node nodes[kBlockNodes];
};
Block* s_blocks = nullptr;
int32_t s_cut = kBlockNodes;  // nodes of the newest block already handed out
Node* s_free = nullptr;

Node* TakeNode()
{
    if (Node* n = s_free) {
        s_free = n->next;
        return n;
    }
    if (s_cut == kBlockNodes) {
        Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (!b) std::abort();
        b->older = s_blocks;
        s_blocks = b;
        s_cut = 0;
    }
    return &s_blocks->nodes[s_cut++];
}

void GiveNode(Node* n)
{
    n->next = s_free;
    s_free = n;
}

bool ReleaseBlocks()
{
    if (s_live != 0) return false;
    for (Block* b = s_blocks; b;) {
        Block* older = b->older;
        std::free(b);
        b = older;
    }
    s_blocks = nullptr;
    s_cut = kBlockNodes;
    s_free = nullptr;
    return true;
}
#endif
}  // namespace

void CInstanceNodeList::Append(CInstance* instance)
{
    Node* n = TakeNode();
    n->next = nullptr;
    n->previous = tail;
    n->value = instance;
    if (tail) tail->next = n;
    else head = n;
    tail = n;
    ++count;
    ++s_live;
}

bool CInstanceNodeList::Remove(CInstance* instance)
{
    for (Node* n = head; n; n = n->next) {
        if (n->value != instance) continue;
        if (n->previous) n->previous->next = n->next;
        else head = n->next;
        if (n->next) n->next->previous = n->previous;
        else tail = n->previous;
        GiveNode(n);
        --count;
        --s_live;
        return true;
    }
    return false;
}

void CInstanceNodeList::Clear()
{
    for (Node* n = head; n;) {
        Node* next = n->next;
        GiveNode(n);
        --s_live;
        n = next;
    }
    head = tail = nullptr;
    count = 0;
}

int64_t ObjectInstanceNodes_Live() { return s_live; }
bool ObjectInstanceNodes_Release() { return ReleaseBlocks(); }
