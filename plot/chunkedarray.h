// plot/chunkedarray.h — an array that only grows, in blocks of a fixed size: growing never copies
// what it holds nor asks for twice its room, so a long history costs its points and no more.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <typename T, int BlockShift = 16> class ChunkedArray
{
public:
    static constexpr int64_t BLOCK = int64_t(1) << BlockShift;

    void push_back(T value)
    {
        if ((_size & (BLOCK - 1)) == 0)
            _blocks.emplace_back(new T[BLOCK]);
        _blocks.back()[_size & (BLOCK - 1)] = value;
        ++_size;
    }
    const T &operator[](int64_t i) const { return _blocks[size_t(i >> BlockShift)][i & (BLOCK - 1)]; }
    T &back() { return (*this)[_size - 1]; }
    T &operator[](int64_t i) { return _blocks[size_t(i >> BlockShift)][i & (BLOCK - 1)]; }
    int64_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    void clear()
    {
        _blocks.clear();
        _blocks.shrink_to_fit();
        _size = 0;
    }
    // The bytes held for the values, blocks and their list.
    int64_t bytes() const
    {
        return int64_t(_blocks.size()) * BLOCK * int64_t(sizeof(T)) +
               int64_t(_blocks.capacity() * sizeof(std::unique_ptr<T[]>));
    }

private:
    std::vector<std::unique_ptr<T[]>> _blocks;
    int64_t _size = 0;
};
