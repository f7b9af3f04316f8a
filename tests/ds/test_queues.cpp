// Queues, stacks and priority queues from their edge lists: queue compaction, empty answers, the
// removal that moves the last pair, copies, and the variadic push and enqueue.
#include "tests/ds/DSFixture.h"

#include "runner/ds/DS_Queues.h"

using namespace dstest;

namespace {

// Most checks go through the script built-ins by handle, as a game would, and read results back as
// numbers, strings or kinds. Where the outcome lies in the storage itself, such as head, tail or
// the slot a pair sits in, a test builds the container directly or uses Get to reach the one
// behind a handle. Calls within a test build on each other: each expectation depends on the
// removals before it, so reordering them changes the expected values.
class DSQueues : public DSTest {};

TEST_F(DSQueues, QueueHeadTailAndCompaction)
{
    const RValue q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, 1, 2, 3});
    EXPECT_EQ(Num(Call("ds_queue_dequeue", {q})), 1.0);
    EXPECT_EQ(Num(Call("ds_queue_dequeue", {q})), 2.0);
    EXPECT_EQ(Num(Call("ds_queue_size", {q})), 1.0);
    // One value is left, so both ends name it. The tail built-in gives the last value, while the
    // tail field checked further down is the index one past it.
    EXPECT_EQ(Num(Call("ds_queue_head", {q})), 3.0);
    EXPECT_EQ(Num(Call("ds_queue_tail", {q})), 3.0);

    // The seventeenth dequeue takes head past 16 just as the last value leaves, so the queue must
    // still read as empty when there is nothing left to move down.
    CDS_Queue queue;
    for (int i = 0; i < 17; ++i) {
        const RValue v = Real(i);
        queue.Enqueue(&v);
    }
    RValue out;
    for (int i = 0; i < 17; ++i) queue.Dequeue(&out);
    EXPECT_TRUE(queue.Empty());

    CDS_Queue longer;
    for (int i = 0; i < 40; ++i) {
        const RValue v = Real(i);
        longer.Enqueue(&v);
    }
    for (int i = 0; i < 20; ++i) longer.Dequeue(&out);
    EXPECT_EQ(longer.head, 20); // 20 > 16 but not > 40 / 2: no compaction yet
    // This dequeue makes head 21, which is above both 16 and 40 / 2. The 19 values left (21 to 39)
    // move down to slot 0, giving head 0 and tail 19, while out still receives 20, the value from
    // before the move.
    longer.Dequeue(&out);
    EXPECT_EQ(out.val, 20.0);
    EXPECT_EQ(longer.head, 0);
    EXPECT_EQ(longer.tail, 19);
    EXPECT_EQ(longer.Head()->val, 21.0);
    EXPECT_EQ(longer.items[19].kind, uint32_t(VALUE_REAL)); // vacated slots are real 0
    EXPECT_EQ(longer.items[19].val, 0.0);
}

TEST_F(DSQueues, EmptyContainersAnswerUndefined)
{
    const RValue q = Call("ds_queue_create", {});
    const RValue s = Call("ds_stack_create", {});
    const RValue p = Call("ds_priority_create", {});
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_EQ(Call(name, {q}).Kind(), uint32_t(VALUE_UNDEFINED)) << name;
    for (const char* name : {"ds_stack_pop", "ds_stack_top"})
        EXPECT_EQ(Call(name, {s}).Kind(), uint32_t(VALUE_UNDEFINED)) << name;
    for (const char* name : {"ds_priority_delete_max", "ds_priority_delete_min", "ds_priority_find_max", "ds_priority_find_min"})
        EXPECT_EQ(Call(name, {p}).Kind(), uint32_t(VALUE_UNDEFINED)) << name;
    // The container itself answers real 0 for delete-max of an empty queue.
    CDS_Priority empty;
    // Starting from a text shows that DeleteMax really writes its result: the text would survive a
    // call that left out alone.
    RValue out = Text("x");
    empty.DeleteMax(&out);
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(out.val, 0.0);
    Call("ds_stack_push", {s}); // only the handle: nothing
    EXPECT_EQ(Num(Call("ds_stack_empty", {s})), 1.0);
}

TEST_F(DSQueues, StackIsLastInFirstOut)
{
    const RValue s = Call("ds_stack_create", {});
    // Arguments are pushed left to right, so 3 ends on top.
    Call("ds_stack_push", {s, 1, "two", 3});
    EXPECT_EQ(Num(Call("ds_stack_size", {s})), 3.0);
    EXPECT_EQ(Num(Call("ds_stack_pop", {s})), 3.0);
    EXPECT_EQ(Str(Call("ds_stack_top", {s})), "two");
    const RValue copy = Call("ds_stack_create", {});
    // The destination comes first. Clearing the source afterwards shows that the copy keeps its
    // own items.
    Call("ds_stack_copy", {copy, s});
    Call("ds_stack_clear", {s});
    EXPECT_EQ(Num(Call("ds_stack_size", {s})), 0.0);
    EXPECT_EQ(Str(Call("ds_stack_pop", {copy})), "two");
    EXPECT_EQ(Num(Call("ds_stack_pop", {copy})), 1.0);
}

TEST_F(DSQueues, PriorityRemovalsMoveTheLastPair)
{
    const RValue p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, "a", 5});
    Call("ds_priority_add", {p, "b", 9});
    Call("ds_priority_add", {p, "c", 9});
    EXPECT_EQ(Str(Call("ds_priority_find_max", {p})), "b"); // ties keep the earlier pair
    EXPECT_EQ(Str(Call("ds_priority_delete_max", {p})), "b");
    const CDS_Priority* pq = Get(g_DSPriorities, p);
    EXPECT_EQ(Str(pq->values[1]), "c"); // the last pair moved into b's place
    EXPECT_EQ(Str(Call("ds_priority_find_max", {p})), "c");

    // The pairs are w 3, x 1, y 2, z 1. The minimum is tied between x and z, and the earlier x
    // goes; z then moves from slot 3 to slot 1 with its priority, leaving w, z, y.
    CDS_Priority q;
    const char* names[] = {"w", "x", "y", "z"};
    const double priorities[] = {3, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const RValue v = Text(names[i]), pr = Real(priorities[i]);
        q.Add(&v, &pr);
    }
    RValue out;
    q.DeleteMin(&out);
    EXPECT_EQ(Str(out), "x");
    EXPECT_EQ(Str(q.values[1]), "z");
    EXPECT_EQ(q.priorities[1].val, 1.0);
    EXPECT_EQ(q.count, 3);

    // Changing the priority of a value that is not queued must not add it.
    const RValue absent = Text("nope"), nine = Real(9);
    q.ChangePriority(&absent, &nine);
    EXPECT_EQ(q.FindPriority(&absent), nullptr);
    const RValue w = Text("w");
    q.ChangePriority(&w, &nine);
    EXPECT_EQ(q.FindPriority(&w)->val, 9.0);
    // Removing w from slot 0 brings the last pair, y, into its place, so the order becomes y, z.
    q.DeleteValue(&w);
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(Str(q.values[0]), "y");
}

TEST_F(DSQueues, CopiesKeepHeadTailAndCapacity)
{
    const RValue q = Call("ds_queue_create", {});
    for (int i = 0; i < 5; ++i) Call("ds_queue_enqueue", {q, i});
    // Leaves head at 1 and tail at 5, so a copy that closed the gap at the front would fail the
    // head check.
    Call("ds_queue_dequeue", {q});
    const RValue c = Call("ds_queue_create", {});
    Call("ds_queue_copy", {c, q});
    const CDS_Queue* a = Get(g_DSQueues, q);
    const CDS_Queue* b = Get(g_DSQueues, c);
    EXPECT_EQ(b->head, a->head);
    EXPECT_EQ(b->tail, a->tail);
    EXPECT_EQ(b->capacity, a->capacity);
    EXPECT_EQ(Num(Call("ds_queue_dequeue", {c})), 1.0);
    Call("ds_queue_clear", {q});
    EXPECT_EQ(Num(Call("ds_queue_size", {q})), 0.0);
    // A cleared queue must stay usable, with the next value enqueued as its head.
    Call("ds_queue_enqueue", {q, "again"});
    EXPECT_EQ(Str(Call("ds_queue_head", {q})), "again");

    const RValue p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, "v", 2});
    const RValue p2 = Call("ds_priority_create", {});
    Call("ds_priority_copy", {p2, p});
    EXPECT_EQ(Num(Call("ds_priority_find_priority", {p2, "v"})), 2.0);
    EXPECT_EQ(Num(Call("ds_priority_size", {p2})), 1.0);
}

} // namespace
