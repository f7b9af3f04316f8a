// The three small containers: CDS_Queue (first in, first out), CDS_Stack (last in, first out) and
// CDS_Priority (values with priorities, taken out by the highest or lowest one).
//
// They share the list's storage discipline: arrays of values grown by 16 slots, zero-filled (real
// 0), a lazily made collector proxy. A slot outside the live range never holds a reference:
// vacated slots are real 0, cleared slots undefined.
//
// Priorities are any values ordered by RValue_Compare with the data-structure epsilon; pairs stay
// in arrival order except that a removal moves the last pair into the removed pair's place, so
// "first" means first in the current array order, and ties keep the earlier pair.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class DS_GCProxy;

class CDS_Queue {
public:
    int32_t tail = 0;     // the slot after the last value
    int32_t head = 0;     // the first value
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue* value);
    // The value at the head moves to out (undefined when empty); the live values move to the front
    // once more than 16 and more than half of the slots lie before the head.
    void Dequeue(RValue* out);
    RValue* Head() const { return tail > head ? &items[head] : nullptr; }
    RValue* Tail() const { return tail > head ? &items[tail - 1] : nullptr; }
    int32_t Size() const { return tail - head; }
    bool Empty() const { return tail == head; }
    // Every slot undefined, sizes 0; the storage block is kept for reuse.
    void Clear();
    // Same head, tail and capacity as the source; null clears; onto itself changes nothing.
    void Assign(const CDS_Queue* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
};

class CDS_Stack {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue* value);
    // The top value moves to out (undefined when empty).
    void Pop(RValue* out);
    RValue* Top() const { return count > 0 ? &items[count - 1] : nullptr; }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    // Releases the values and frees the storage.
    void Clear();
    void Assign(const CDS_Stack* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
};

class CDS_Priority {
public:
    int32_t count = 0;
    int32_t valueCapacity = 0;
    RValue* values = nullptr;
    int32_t priorityCapacity = 0;
    RValue* priorities = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue* value, const RValue* priority);
    void ChangePriority(const RValue* value, const RValue* priority);
    RValue* FindPriority(const RValue* value) const;
    void DeleteValue(const RValue* value);
    RValue* FindMax() const;
    RValue* FindMin() const;
    // out = real 0 when empty; else the best pair's value, and the last pair moves into its place.
    void DeleteMax(RValue* out);
    void DeleteMin(RValue* out);
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    void Clear();
    void Assign(const CDS_Priority* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t BestIndex(int sign) const;
    int32_t IndexOfValue(const RValue* value) const;
    void RemoveAt(int32_t index, RValue* out);
};
