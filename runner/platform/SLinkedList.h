// SLinkedList: the runner's doubly linked list {head, tail, count} of nodes {next, previous, value}.
// Appending allocates a node at the tail; removal takes the first node holding a value.
#pragma once
#include <cstdint>

template <class T>
struct SLinkedList {
    struct Node {
        Node* next;
        Node* previous;
        T value;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

    SLinkedList() = default;
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;
    ~SLinkedList() { Clear(); }

    void Append(const T& value) {
        Node* n = new Node{nullptr, tail, value};
        if (tail) tail->next = n;
        else head = n;
        tail = n;
        ++count;
    }
    // Unlinks and frees the first node holding `value`; false when there is none.
    bool Remove(const T& value) {
        for (Node* n = head; n; n = n->next) {
            if (!(n->value == value)) continue;
            if (n->previous) n->previous->next = n->next;
            else head = n->next;
            if (n->next) n->next->previous = n->previous;
            else tail = n->previous;
            delete n;
            --count;
            return true;
        }
        return false;
    }
    void Clear() {
        for (Node* n = head; n;) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        head = tail = nullptr;
        count = 0;
    }
};
