// log/engine/heightindex.h — block heights with fast sums: the top of any block and the block at any height,
// in logarithmic time, for logs of millions of lines that grow at the end.
#pragma once

#include <cstddef>
#include <vector>

class HeightIndex
{
public:
    int size() const { return int(_height.size()); }
    double height(int i) const { return _height[size_t(i)]; }
    double total() const { return _total; }
    // Sum of the heights of the blocks before block i.
    double top(int i) const;
    // The block that holds height y (the last one when y is past the end), or -1 when empty.
    int find(double y) const;
    void set(int i, double h);
    void append(double h);
    void truncate(int n);
    // Puts count heights at i in place of the removed ones; rebuilds the sums when not at the end.
    void replace(int i, int removed, const std::vector<double> &heights);
    void clear();

private:
    void rebuild();

    std::vector<double> _height;
    std::vector<double> _tree; // Fenwick tree, 1-based, over _height
    double _total = 0;
};
