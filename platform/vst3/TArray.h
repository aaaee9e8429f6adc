// A growable array in place of the SDK's; it grows by a fixed step and never shrinks.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace Steinberg
{
template <typename T> class TArray
{
public:
    explicit TArray(int growBy = 10) : step(growBy > 0 ? growBy : 10) {}
    ~TArray() { delete[] items; }
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;

    // Main thread only: may allocate. Answers false when memory runs out.
    bool add(const T& item)
    {
        if (used == capacity && !reserve(capacity + step)) return false;
        items[used++] = item;
        return true;
    }
    // Never allocates: answers false when full.
    bool addIfRoom(const T& item)
    {
        if (used == capacity) return false;
        items[used++] = item;
        return true;
    }
    bool reserve(int n)
    {
        if (n <= capacity) return true;
        T* grown = new (std::nothrow) T[n];
        if (grown == nullptr) return false;
        for (int i = 0; i < used; ++i)
            grown[i] = std::move(items[i]);
        delete[] items;
        items = grown;
        capacity = n;
        return true;
    }
    bool removeAt(int index)
    {
        if (index < 0 || index >= used) return false;
        for (int i = index; i + 1 < used; ++i)
            items[i] = std::move(items[i + 1]);
        --used;
        return true;
    }
    bool remove(const T& item)
    {
        for (int i = 0; i < used; ++i)
            if (items[i] == item) return removeAt(i);
        return false;
    }
    void removeAll() { used = 0; }
    int total() const { return used; }
    int getCapacity() const { return capacity; }
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T* data() { return items; }

private:
    T* items = nullptr;
    int used = 0;
    int capacity = 0;
    int step;
};
} // namespace Steinberg
