// The runner's growable pointer arrays: an int64 length and a block of element pointers from the
// memory manager (null when empty). Clearing an element goes through a virtual operation so that
// the owning variants delete (`cOwningArrayDelete`) or free (`cOwningArrayFree`) what they hold;
// the plain `cArray` only forgets it.
#pragma once
#include "runner/platform/MemoryManager.h"
#include <cstdint>

template <typename T>
class cArray {
public:
    cArray() = default;
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;
    virtual ~cArray() { KZ_FREE(m_pArray); }

    // Clears element i; false when i is not below the length or there is no block.
    virtual bool ClearElement(int64_t i)
    {
        if (i < 0 || i >= m_length || !m_pArray) return false;
        m_pArray[i] = nullptr;
        return true;
    }

    int64_t Length() const { return m_length; }
    T* Data() { return m_pArray; }
    T& operator[](int64_t i) { return m_pArray[i]; }
    const T& operator[](int64_t i) const { return m_pArray[i]; }
    // Element i, or null when out of range.
    T Get(int64_t i) const { return i >= 0 && i < m_length ? m_pArray[i] : nullptr; }

    // Nothing when n equals the length. Elements from n on are cleared through ClearElement; n > 0
    // resizes the block (new elements null); n <= 0 frees it. False when the block could not grow
    // (the array is then unchanged apart from the cleared tail, which only happens on shrinking).
    bool SetLength(int64_t n)
    {
        if (n < 0) n = 0;
        if (n == m_length) return true;
        for (int64_t i = n; i < m_length; ++i) ClearElement(i);
        if (n == 0) {
            KZ_FREE(m_pArray);
            m_pArray = nullptr;
            m_length = 0;
            return true;
        }
        if (uint64_t(n) > UINT64_MAX / sizeof(T)) return false;
        auto* grown = static_cast<T*>(KZ_REALLOC(m_pArray, uint64_t(n) * sizeof(T)));
        if (!grown) return false;
        m_pArray = grown;
        for (int64_t i = m_length; i < n; ++i) m_pArray[i] = nullptr;
        m_length = n;
        return true;
    }

    // Clears every element through ClearElement, frees the block, length 0.
    void Clear()
    {
        for (int64_t i = 0; i < m_length; ++i) ClearElement(i);
        KZ_FREE(m_pArray);
        m_pArray = nullptr;
        m_length = 0;
    }

protected:
    int64_t m_length = 0;
    T* m_pArray = nullptr;
};

// Deletes an element when it is cleared and when the array is destroyed.
template <typename T>
class cOwningArrayDelete : public cArray<T*> {
public:
    ~cOwningArrayDelete() override { this->Clear(); }
    bool ClearElement(int64_t i) override
    {
        if (i < 0 || i >= this->m_length || !this->m_pArray) return false;
        delete this->m_pArray[i];
        this->m_pArray[i] = nullptr;
        return true;
    }
};

// Frees an element with the memory manager when it is cleared and when the array is destroyed.
template <typename T>
class cOwningArrayFree : public cArray<T> {
public:
    ~cOwningArrayFree() override { this->Clear(); }
    bool ClearElement(int64_t i) override
    {
        if (i < 0 || i >= this->m_length || !this->m_pArray) return false;
        KZ_FREE((void*)this->m_pArray[i]);
        this->m_pArray[i] = nullptr;
        return true;
    }
};
