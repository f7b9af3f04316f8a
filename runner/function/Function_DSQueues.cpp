// The stack, queue and priority-queue built-ins (ds_stack_*, ds_queue_*, ds_priority_*): handle
// checks and results over the containers of runner/ds. None of them takes the data-structure lock.
#include "runner/function/Function_DS.h"

#include "runner/ds/DS_Queues.h"
#include "runner/function/DSArgs.h"

using namespace ds_args;

namespace {

// Turns script calls on stacks, queues and priority queues into calls on their container objects,
// each kind with its own table and reference tag. The three families follow one pattern: resolve
// argument 0, call the container, and write the answer to r, or leave r alone when the handle
// names nothing. Removing calls let the container write straight into r, while peeking calls pass
// the stored item through ReturnItem. Three row tables and three registration functions at the end
// keep the families separate.
CDS_Stack* StackArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsStack, g_DSStacks); }
CDS_Queue* QueueArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsQueue, g_DSQueues); }
CDS_Priority* PriorityArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsPriority, g_DSPriorities); }

// ---- stacks -------------------------------------------------------------------------------------

DS_BUILTIN(F_ds_stack_create, 0) { ReturnNew(r, g_DSStacks, kRefTagDsStack, new CDS_Stack()); }
// The tag and the table must belong together, as the same Destroy helper serves stacks, queues,
// priority queues and grids.
DS_BUILTIN(F_ds_stack_destroy, 1) { Destroy(a, kRefTagDsStack, g_DSStacks); }
DS_BUILTIN(F_ds_stack_clear, 1)
{
    if (CDS_Stack* s = StackArg(a, 0)) s->Clear();
}
DS_BUILTIN(F_ds_stack_copy, 2)
{
    CDS_Stack* to = StackArg(a, 0);
    CDS_Stack* from = StackArg(a, 1);
    // The contents are replaced only when both handles resolve; a bad source does not empty the
    // destination.
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_stack_size, 1)
{
    if (CDS_Stack* s = StackArg(a, 0)) ReturnReal(r, s->Size());
}
DS_BUILTIN(F_ds_stack_empty, 1)
{
    // The answer is a real 1 or 0, not a bool, as in the other families.
    if (CDS_Stack* s = StackArg(a, 0)) ReturnReal(r, s->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_stack_push, 1)
{
    // Values are pushed from left to right, so the last argument ends on top: after (stack, 1, 2,
    // 3) the pops give 3, 2, 1. A call with only the handle pushes nothing.
    if (CDS_Stack* s = StackArg(a, 0))
        for (int32_t i = 1; i < argc; ++i) s->Push(&a[i]);
}
DS_BUILTIN(F_ds_stack_pop, 1)
{
    // Pop writes into r directly, so the answer for an empty stack is the container's own.
    if (CDS_Stack* s = StackArg(a, 0)) s->Pop(&r);
}
DS_BUILTIN(F_ds_stack_top, 1)
{
    // Only looks at the item: it stays on the stack, and the script gets it through ReturnItem.
    if (CDS_Stack* s = StackArg(a, 0)) ReturnItem(r, s->Top());
}
DS_BUILTIN(F_ds_stack_write, 1)
{
    if (CDS_Stack* s = StackArg(a, 0)) ReturnText(r, s->WriteToString());
}
DS_BUILTIN(F_ds_stack_read, 2)
{
    // The row counts two arguments; argc goes along so that an optional legacy flag after them can
    // be recognised.
    if (CDS_Stack* s = StackArg(a, 0)) s->ReadFromString(KZGS(a, 1), LegacyArg(argc, a));
}

// ---- queues -------------------------------------------------------------------------------------

DS_BUILTIN(F_ds_queue_create, 0) { ReturnNew(r, g_DSQueues, kRefTagDsQueue, new CDS_Queue()); }
DS_BUILTIN(F_ds_queue_destroy, 1) { Destroy(a, kRefTagDsQueue, g_DSQueues); }
DS_BUILTIN(F_ds_queue_clear, 1)
{
    if (CDS_Queue* q = QueueArg(a, 0)) q->Clear();
}
DS_BUILTIN(F_ds_queue_copy, 2)
{
    CDS_Queue* to = QueueArg(a, 0);
    CDS_Queue* from = QueueArg(a, 1);
    // As with stacks, both handles must resolve before the destination is changed.
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_queue_size, 1)
{
    if (CDS_Queue* q = QueueArg(a, 0)) ReturnReal(r, q->Size());
}
DS_BUILTIN(F_ds_queue_empty, 1)
{
    if (CDS_Queue* q = QueueArg(a, 0)) ReturnReal(r, q->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_queue_enqueue, 1)
{
    // Left to right again, but here the first value comes out first: after (queue, 1, 2, 3) the
    // head is 1 and the tail is 3.
    if (CDS_Queue* q = QueueArg(a, 0))
        for (int32_t i = 1; i < argc; ++i) q->Enqueue(&a[i]);
}
DS_BUILTIN(F_ds_queue_dequeue, 1)
{
    // Takes the item at the head and writes it into r itself; what an empty queue gives is decided
    // in Dequeue.
    if (CDS_Queue* q = QueueArg(a, 0)) q->Dequeue(&r);
}
DS_BUILTIN(F_ds_queue_head, 1)
{
    if (CDS_Queue* q = QueueArg(a, 0)) ReturnItem(r, q->Head());
}
DS_BUILTIN(F_ds_queue_tail, 1)
{
    // The tail is the item enqueued last, and looking at it does not remove it.
    if (CDS_Queue* q = QueueArg(a, 0)) ReturnItem(r, q->Tail());
}
DS_BUILTIN(F_ds_queue_write, 1)
{
    if (CDS_Queue* q = QueueArg(a, 0)) ReturnText(r, q->WriteToString());
}
DS_BUILTIN(F_ds_queue_read, 2)
{
    if (CDS_Queue* q = QueueArg(a, 0)) q->ReadFromString(KZGS(a, 1), LegacyArg(argc, a));
}

// ---- priority queues ----------------------------------------------------------------------------

DS_BUILTIN(F_ds_priority_create, 0) { ReturnNew(r, g_DSPriorities, kRefTagDsPriority, new CDS_Priority()); }
DS_BUILTIN(F_ds_priority_destroy, 1) { Destroy(a, kRefTagDsPriority, g_DSPriorities); }
DS_BUILTIN(F_ds_priority_clear, 1)
{
    if (CDS_Priority* p = PriorityArg(a, 0)) p->Clear();
}
DS_BUILTIN(F_ds_priority_copy, 2)
{
    CDS_Priority* to = PriorityArg(a, 0);
    CDS_Priority* from = PriorityArg(a, 1);
    // Values and priorities are copied together by the container, under the same rule that both
    // handles must resolve.
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_priority_size, 1)
{
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnReal(r, p->Size());
}
DS_BUILTIN(F_ds_priority_empty, 1)
{
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnReal(r, p->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_priority_add, 3)
{
    // The value comes first and its priority second; swapping the two would still run, but would
    // order the queue by the values.
    if (CDS_Priority* p = PriorityArg(a, 0)) p->Add(&a[1], &a[2]);
}
DS_BUILTIN(F_ds_priority_change_priority, 3)
{
    // The entry is found by its value in argument 1, and argument 2 is the new priority.
    if (CDS_Priority* p = PriorityArg(a, 0)) p->ChangePriority(&a[1], &a[2]);
}
DS_BUILTIN(F_ds_priority_find_priority, 2)
{
    // Looks up by value and answers the priority, the reverse of the minimum and maximum calls,
    // which go by priority and answer a value.
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnItem(r, p->FindPriority(&a[1]));
}
DS_BUILTIN(F_ds_priority_delete_value, 2)
{
    // Nothing is written to r, so the script cannot tell from the result whether the value was
    // there.
    if (CDS_Priority* p = PriorityArg(a, 0)) p->DeleteValue(&a[1]);
}
// The script forms answer undefined for an empty queue (the container's own answer is real 0).
DS_BUILTIN(F_ds_priority_delete_min, 1)
{
    CDS_Priority* p = PriorityArg(a, 0);
    // The empty test keeps DeleteMin from writing its 0 into r, which therefore stays as it was on
    // entry.
    if (p && !p->Empty()) p->DeleteMin(&r);
}
DS_BUILTIN(F_ds_priority_find_min, 1)
{
    // Needs no empty test, unlike the deleting form: the answer goes through ReturnItem and not
    // straight into r.
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnItem(r, p->FindMin());
}
DS_BUILTIN(F_ds_priority_delete_max, 1)
{
    CDS_Priority* p = PriorityArg(a, 0);
    // Same guard as for the minimum: DeleteMax is not called on an empty queue, so its 0 does not
    // reach the script.
    if (p && !p->Empty()) p->DeleteMax(&r);
}
DS_BUILTIN(F_ds_priority_find_max, 1)
{
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnItem(r, p->FindMax());
}
DS_BUILTIN(F_ds_priority_write, 1)
{
    if (CDS_Priority* p = PriorityArg(a, 0)) ReturnText(r, p->WriteToString());
}
DS_BUILTIN(F_ds_priority_read, 2)
{
    // The flag is read here directly instead of through LegacyArg. The order of the && matters:
    // argument 2 is touched only when argc shows that it was passed, and otherwise the flag is
    // false.
    if (CDS_Priority* p = PriorityArg(a, 0)) p->ReadFromString(KZGS(a, 1), argc > 2 && KZGB(a, 2));
}

// Push has -1 for its variable number of values; the other counts include the handle, so
// ds_stack_copy has 2.
const Row kStackRows[] = {
    {"ds_stack_create", F_ds_stack_create, 0}, {"ds_stack_destroy", F_ds_stack_destroy, 1},
    {"ds_stack_clear", F_ds_stack_clear, 1},   {"ds_stack_copy", F_ds_stack_copy, 2},
    {"ds_stack_size", F_ds_stack_size, 1},     {"ds_stack_empty", F_ds_stack_empty, 1},
    {"ds_stack_push", F_ds_stack_push, -1},    {"ds_stack_pop", F_ds_stack_pop, 1},
    {"ds_stack_top", F_ds_stack_top, 1},       {"ds_stack_write", F_ds_stack_write, 1},
    {"ds_stack_read", F_ds_stack_read, 2},
};

// Enqueue is the variable one here. A new routine needs its row in this table, as registration
// reads nothing else.
const Row kQueueRows[] = {
    {"ds_queue_create", F_ds_queue_create, 0},   {"ds_queue_destroy", F_ds_queue_destroy, 1},
    {"ds_queue_clear", F_ds_queue_clear, 1},     {"ds_queue_copy", F_ds_queue_copy, 2},
    {"ds_queue_size", F_ds_queue_size, 1},       {"ds_queue_empty", F_ds_queue_empty, 1},
    {"ds_queue_enqueue", F_ds_queue_enqueue, -1}, {"ds_queue_dequeue", F_ds_queue_dequeue, 1},
    {"ds_queue_head", F_ds_queue_head, 1},       {"ds_queue_tail", F_ds_queue_tail, 1},
    {"ds_queue_write", F_ds_queue_write, 1},     {"ds_queue_read", F_ds_queue_read, 2},
};

// No variable counts here: ds_priority_add takes exactly one value with its priority, giving 3
// with the handle.
const Row kPriorityRows[] = {
    {"ds_priority_create", F_ds_priority_create, 0},
    {"ds_priority_destroy", F_ds_priority_destroy, 1},
    {"ds_priority_clear", F_ds_priority_clear, 1},
    {"ds_priority_copy", F_ds_priority_copy, 2},
    {"ds_priority_size", F_ds_priority_size, 1},
    {"ds_priority_empty", F_ds_priority_empty, 1},
    {"ds_priority_add", F_ds_priority_add, 3},
    {"ds_priority_change_priority", F_ds_priority_change_priority, 3},
    {"ds_priority_find_priority", F_ds_priority_find_priority, 2},
    {"ds_priority_delete_value", F_ds_priority_delete_value, 2},
    {"ds_priority_delete_min", F_ds_priority_delete_min, 1},
    {"ds_priority_find_min", F_ds_priority_find_min, 1},
    {"ds_priority_delete_max", F_ds_priority_delete_max, 1},
    {"ds_priority_find_max", F_ds_priority_find_max, 1},
    {"ds_priority_write", F_ds_priority_write, 1},
    {"ds_priority_read", F_ds_priority_read, 2},
};

} // namespace

void DS_RegisterStackFunctions() { RegisterRows(kStackRows); }
void DS_RegisterQueueFunctions() { RegisterRows(kQueueRows); }
// Separate from the two above because the families are registered in a fixed order, in which lists
// and maps come between queues and priority queues.
void DS_RegisterPriorityFunctions() { RegisterRows(kPriorityRows); }
